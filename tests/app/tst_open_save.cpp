// The file chooser: its properties, the Filter text and its stored form, and
// what confirming or cancelling the dialog leaves behind.

#include "support/TestSupport.h"
#include "app/OpenSave.h"

#include <QAction>
#include <QDir>
#include <QTest>

using namespace mossgrove;
using namespace mossgrove::test;

namespace {

// '#' stands for a NUL in the expected stored forms below.
QString Stored(QString text) { return text.replace(u'#', QChar(u'\0')); }

// Tells the open dialog from the save dialog.
class KindDialogs : public ScriptedDialogs {
public:
    // Each override appends its kind before the scripted answer is taken, so this list holds one
    // entry per dialog shown, in the order the dialogs were shown.
    QStringList kinds;
    std::optional<FileChoice> ChooseOpenFile(QWidget* parent, const FileRequest& request) override {
        kinds << QStringLiteral("open");
        return ScriptedDialogs::ChooseOpenFile(parent, request);
    }
    std::optional<FileChoice> ChooseSaveFile(QWidget* parent, const FileRequest& request) override {
        kinds << QStringLiteral("save");
        return ScriptedDialogs::ChooseOpenFile(parent, request);
    }
};

}  // namespace

class OpenSaveTest : public QObject {
    Q_OBJECT

private slots:
    // Each slot named with a `_data` suffix fills the rows that the slot of the same name reads
    // back column by column through QFETCH, so a test runs once per row.
    void initialValues();
    void filterRoundTrip_data();
    void filterRoundTrip();
    void confirmedChoice_data();
    void confirmedChoice();
    void cancelChangesNothing_data();
    void cancelChangesNothing();
    void cancelKeepsThePreviousChoice();
    void cancelErrorThrows_data();
    void cancelErrorThrows();
    void request_data();
    void request();
    void startFolder_data();
    void startFolder();
    void editorReopensWhereTheLastChoiceEnded();
};

// A fresh chooser must already hold these values before any dialog is shown, because later tests
// compare against them as the values that stay put.
void OpenSaveTest::initialValues() {
    ScriptedDialogs dialogs;
    const OpenSave chooser(dialogs);
    QCOMPARE(chooser.CancelError, false);
    QCOMPARE(chooser.DefaultExt, QString());
    QCOMPARE(chooser.DialogTitle, QString());
    QCOMPARE(chooser.FileName, QString());
    QCOMPARE(chooser.FileTitle, QString());
    QCOMPARE(chooser.Filter(), QStringLiteral("All Files (*.*)|*.*"));
    // The stored form uses a NUL wherever the readable form has '|' and ends with two NULs; the
    // '#' characters are turned into NULs by Stored.
    QCOMPARE(chooser.FilterStorage(), Stored(QStringLiteral("All Files (*.*)#*.*##")));
    QCOMPARE(chooser.FilterIndex, std::int16_t{1});
    QCOMPARE(chooser.Flags, std::int32_t{0});
    // The start folder test shows that this default is not passed to the dialog as it is: the
    // request gets the home folder instead.
    QCOMPARE(chooser.InitDir, QStringLiteral("C:\\"));
    QCOMPARE(chooser.MaxFileSize, std::int16_t{260});
    QCOMPARE(chooser.hWnd, std::int32_t{0});
    QCOMPARE(chooser.FileExt, std::int16_t{0});
}

// Each row gives the text passed to SetFilter, the text Filter() then returns, and the stored form
// written with '#' for NUL.
void OpenSaveTest::filterRoundTrip_data() {
    QTest::addColumn<QString>("set");
    QTest::addColumn<QString>("readBack");
    QTest::addColumn<QString>("stored");
    QTest::newRow("all files") << "All Files (*.*)|*.*" << "All Files (*.*)|*.*" << "All Files (*.*)#*.*##";
    QTest::newRow("two pairs") << "ROM (*.gb)|*.gb|All (*.*)|*.*" << "ROM (*.gb)|*.gb|All (*.*)|*.*"
                               << "ROM (*.gb)#*.gb#All (*.*)#*.*##";
    // The rows fit this rule: bars become NULs, and NULs are added until the end has two. Reading
    // back removes two trailing NULs and turns the rest into bars. For example, "Text|*.txt|"
    // becomes "Text#*.txt#", gets one more NUL to make "Text#*.txt##", and reads back as
    // "Text|*.txt".
    QTest::newRow("one trailing bar") << "Text|*.txt|" << "Text|*.txt" << "Text#*.txt##";
    QTest::newRow("two trailing bars") << "Text|*.txt||" << "Text|*.txt" << "Text#*.txt##";
    // Only two trailing separators are dropped on reading.
    QTest::newRow("three trailing bars") << "Text|*.txt|||" << "Text|*.txt|" << "Text#*.txt###";
    // With no bar at all, only the padding applies, so "Text" is stored as "Text##", and the empty
    // string is stored as just "##".
    QTest::newRow("no separator") << "Text" << "Text" << "Text##";
    QTest::newRow("empty") << "" << "" << "##";
}

void OpenSaveTest::filterRoundTrip() {
    QFETCH(QString, set);
    QFETCH(QString, readBack);
    QFETCH(QString, stored);
    ScriptedDialogs dialogs;
    OpenSave chooser(dialogs);
    chooser.SetFilter(set);
    QCOMPARE(chooser.Filter(), readBack);
    QCOMPARE(chooser.FilterStorage(), Stored(stored));
    // The rule must hold for every row, including the empty filter and the three-bar row, whose
    // stored form ends with three NULs.
    QVERIFY(chooser.FilterStorage().endsWith(Stored(QStringLiteral("##"))));
}

// Every property a confirmed dialog sets, from the answers a dialog can give.
void OpenSaveTest::confirmedChoice_data() {
    // Each row pairs what the scripted dialog answers (the first four columns) with the properties
    // expected after confirming (the rest).
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("answeredFilter");     // null: the filter offered stays selected
    QTest::addColumn<QString>("answeredDirectory");  // null: the chosen file's folder
    QTest::addColumn<int>("answeredFlags");          // -1: the dialog reports none
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("fileTitle");
    QTest::addColumn<int>("fileExt");  // 0-based position just after the last dot of the name, 0 for none
    QTest::addColumn<QString>("initDir");
    QTest::addColumn<int>("filterIndex");
    QTest::addColumn<int>("flags");

    // These are the Qt forms of the two pairs in the filter set below: ';' between patterns
    // becomes a space, and "*.*" becomes "*".
    const QString gameBoy = QStringLiteral("Game Boy ROMs (*.gb *.gbc)");
    const QString all = QStringLiteral("All Files (*)");
    // The chooser starts on filter 1, with Flags 4 and DefaultExt "gb" (set below).
    QTest::newRow("plain") << "/home/user/roms/snoopy.gb" << QString() << QString() << -1
                           << "/home/user/roms/snoopy.gb" << "snoopy.gb" << 23 << "/home/user/roms" << 1 << 4;
    // The answer is trimmed before it is used. For "/tmp/my roms/game.gbc", the dot sits at index
    // 17, so FileExt is 18, and the folder keeps its inner space.
    QTest::newRow("spaces around and inside") << "  /tmp/my roms/game.gbc  " << QString() << QString() << -1
                                              << "/tmp/my roms/game.gbc" << "game.gbc" << 18 << "/tmp/my roms" << 1
                                              << 4;
    // Only the last dot counts: in "/tmp/archive.tar.gz", the dot before "gz" is at index 16, so
    // FileExt is 17. Answering the second Qt filter sets FilterIndex to 2.
    QTest::newRow("two dots") << "/tmp/archive.tar.gz" << all << QString() << -1 << "/tmp/archive.tar.gz"
                              << "archive.tar.gz" << 17 << "/tmp" << 2 << 4;
    // A dot in a folder name does not count as an extension, because only the file's own name is
    // searched for a dot, so FileExt is 0.
    QTest::newRow("dot only in a folder") << "/tmp/v1.2/rom" << all << QString() << -1 << "/tmp/v1.2/rom" << "rom"
                                          << 0 << "/tmp/v1.2" << 2 << 4;
    QTest::newRow("no extension") << "/tmp/rom" << gameBoy << QString() << -1 << "/tmp/rom" << "rom" << 0 << "/tmp"
                                  << 1 << 4;
    // A folder named by the dialog is trimmed before it becomes InitDir.
    QTest::newRow("dialog names its folder, with spaces") << "/srv/roms/a.gb" << all << "  /srv/roms  " << -1
                                                          << "/srv/roms/a.gb" << "a.gb" << 12 << "/srv/roms" << 2
                                                          << 4;
    // Flags the dialog reports replace the preset 4 outright.
    QTest::newRow("dialog reports flags") << "/srv/roms/a.gb" << gameBoy << "/srv/roms" << 0x80000 << "/srv/roms/a.gb"
                                          << "a.gb" << 12 << "/srv/roms" << 1 << 0x80000;
    // A reported 0 still replaces the preset 4; only the -1 row, where the dialog reports nothing,
    // keeps it.
    QTest::newRow("dialog reports zero flags") << "/srv/roms/a.gb" << gameBoy << "/srv/roms" << 0 << "/srv/roms/a.gb"
                                               << "a.gb" << 12 << "/srv/roms" << 1 << 0;
    // An answered filter that matches none of the chooser's Qt filters leaves FilterIndex at its
    // starting 1.
    QTest::newRow("filter the chooser does not know") << "/srv/roms/a.gb" << "Images (*.png)" << QString() << -1
                                                      << "/srv/roms/a.gb" << "a.gb" << 12 << "/srv/roms" << 1 << 4;
}

void OpenSaveTest::confirmedChoice() {
    QFETCH(QString, answer);
    QFETCH(QString, answeredFilter);
    QFETCH(QString, answeredDirectory);
    QFETCH(int, answeredFlags);
    QFETCH(QString, fileName);
    QFETCH(QString, fileTitle);
    QFETCH(int, fileExt);
    QFETCH(QString, initDir);
    QFETCH(int, filterIndex);
    QFETCH(int, flags);

    ScriptedDialogs dialogs;
    OpenSave chooser(dialogs);
    // Three trailing bars: a stored form that reading back does not reproduce, so a
    // confirm that rewrote Filter from its text would show.
    const QString filter = QStringLiteral("Game Boy ROMs (*.gb;*.gbc)|*.gb;*.gbc|All Files (*.*)|*.*|||");
    chooser.SetFilter(filter);
    // The stored form is captured here so that, after the confirm, the test can prove it came
    // through byte for byte.
    const QString storedFilter = chooser.FilterStorage();
    chooser.Flags = 4;
    chooser.DefaultExt = QStringLiteral("gb");
    chooser.DialogTitle = QStringLiteral("Open ROM...");
    // The last argument is the dialog's default suffix, "gbc", which differs from the preset "gb"
    // so that taking it shows.
    dialogs.fileAnswers.push_back(
        FileAnswer(answer, answeredFilter, answeredDirectory,
                   answeredFlags < 0 ? std::nullopt : std::optional<std::int32_t>(answeredFlags),
                   QStringLiteral("gbc")));
    chooser.ShowOpen();

    QCOMPARE(chooser.FileName, fileName);
    QCOMPARE(chooser.FileTitle, fileTitle);
    QCOMPARE(chooser.FileExt, std::int16_t(fileExt));
    // FileExt counts from 0, so the character just before it must be the dot; for "snoopy.gb",
    // FileExt is 23 and index 22 holds '.'.
    if (fileExt > 0) QCOMPARE(chooser.FileName.at(fileExt - 1), QChar(u'.'));
    QCOMPARE(chooser.InitDir, initDir);
    QCOMPARE(chooser.FilterIndex, std::int16_t(filterIndex));
    QCOMPARE(chooser.Flags, std::int32_t(flags));
    QCOMPARE(chooser.DefaultExt, QStringLiteral("gbc"));  // the dialog's default suffix
    QCOMPARE(chooser.FilterStorage(), storedFilter);
    // Reading back drops the two trailing NULs, so only one of the three bars set above stays
    // visible.
    QCOMPARE(chooser.Filter(), QStringLiteral("Game Boy ROMs (*.gb;*.gbc)|*.gb;*.gbc|All Files (*.*)|*.*|"));
    // Properties the dialog does not answer stay as they were.
    QCOMPARE(chooser.DialogTitle, QStringLiteral("Open ROM..."));
    QCOMPARE(chooser.CancelError, false);
    QCOMPARE(chooser.MaxFileSize, std::int16_t{260});
    QCOMPARE(chooser.hWnd, std::int32_t{0});

    // The next dialog starts where this one ended.
    chooser.ShowOpen();  // cancelled
    // No answer is scripted for this second dialog, so the scripted dialogs treat it as cancelled;
    // it still records its request.
    QCOMPARE(dialogs.fileRequests.size(), std::size_t{2});
    const FileRequest& next = dialogs.fileRequests.back();
    QCOMPARE(next.startDirectory, initDir);
    // The selected filter is the FilterIndex-th entry, counting from 1, of the Qt filters joined
    // by ";;".
    QCOMPARE(next.selectedFilter, chooser.QtFilters().split(QStringLiteral(";;")).at(filterIndex - 1));
    QCOMPARE(next.presetName, fileName);
    QCOMPARE(next.defaultSuffix, QStringLiteral("gbc"));
}

// A cancelled dialog, or one that answers a blank name, changes no property.
void OpenSaveTest::cancelChangesNothing_data() {
    QTest::addColumn<QString>("answer");  // null: cancel
    QTest::addColumn<bool>("save");
    QTest::newRow("open cancelled") << QString() << false;
    QTest::newRow("save cancelled") << QString() << true;
    // A name made only of spaces is trimmed to nothing and is treated like a cancel.
    QTest::newRow("blank name") << "   " << false;
}

void OpenSaveTest::cancelChangesNothing() {
    QFETCH(QString, answer);
    QFETCH(bool, save);
    ScriptedDialogs dialogs;
    OpenSave chooser(dialogs);
    chooser.SetFilter(QStringLiteral("ROM (*.gb)|*.gb|All (*.*)|*.*"));
    chooser.FilterIndex = 2;
    chooser.Flags = 0x1004;
    chooser.DefaultExt = QStringLiteral("gb");
    chooser.DialogTitle = QStringLiteral("Pick");
    chooser.FileName = QStringLiteral("/roms/last.gb");
    chooser.FileTitle = QStringLiteral("last.gb");
    chooser.FileExt = 11;
    chooser.InitDir = QStringLiteral("/roms");
    // Every property is turned into a string, so a single comparison checks that none of them
    // changed.
    const auto properties = [&chooser] {
        return QStringList{chooser.DefaultExt, chooser.DialogTitle, chooser.FileName, chooser.FileTitle,
                           chooser.FilterStorage(), QString::number(chooser.FilterIndex),
                           QString::number(chooser.Flags), chooser.InitDir, QString::number(chooser.MaxFileSize),
                           QString::number(chooser.hWnd), QString::number(chooser.FileExt),
                           QString::number(chooser.CancelError)};
    };
    const QStringList before = properties();
    // The answer names another filter, folder, suffix and flags; none of them may be taken.
    dialogs.fileAnswers.push_back(FileAnswer(answer, QStringLiteral("ROM (*.gb)"), QStringLiteral("/elsewhere"),
                                             std::int32_t{7}, QStringLiteral("gbc")));
    save ? chooser.ShowSave() : chooser.ShowOpen();
    // Exactly one dialog must have been shown, even when it is cancelled.
    QCOMPARE(dialogs.fileRequests.size(), std::size_t{1});
    QCOMPARE(properties(), before);
}

void OpenSaveTest::cancelKeepsThePreviousChoice() {
    KindDialogs dialogs;
    OpenSave chooser(dialogs);
    // A null string in the answer list stands for a cancel, so the first dialog confirms and the
    // second one is cancelled.
    dialogs.fileAnswers = {QStringLiteral("/roms/first.gb"), QString()};
    chooser.ShowOpen();
    QCOMPARE(chooser.FileName, QStringLiteral("/roms/first.gb"));
    chooser.ShowOpen();  // cancelled
    QCOMPARE(chooser.FileName, QStringLiteral("/roms/first.gb"));
    QCOMPARE(chooser.FileTitle, QStringLiteral("first.gb"));
    // For "/roms/first.gb", the dot is at index 11, so FileExt is 12, kept from the first choice.
    QCOMPARE(chooser.FileExt, std::int16_t{12});
    // The second dialog was offered the first choice.
    QCOMPARE(dialogs.fileRequests.size(), std::size_t{2});
    QCOMPARE(dialogs.fileRequests[1].presetName, QStringLiteral("/roms/first.gb"));

    // A blank answer counts as a cancel too, and so does the save dialog's.
    dialogs.fileAnswers = {QStringLiteral("   "), QString()};
    chooser.ShowOpen();
    chooser.ShowSave();
    QCOMPARE(chooser.FileName, QStringLiteral("/roms/first.gb"));
    // The first two entries come from the dialogs shown earlier in this test; the last two come
    // from the blank open and the cancelled save.
    QCOMPARE(dialogs.kinds, (QStringList{"open", "open", "open", "save"}));
}

void OpenSaveTest::cancelErrorThrows_data() {
    QTest::addColumn<bool>("save");
    QTest::newRow("open") << false;
    QTest::newRow("save") << true;
}

// No answer is scripted, so the first dialog is cancelled; with CancelError set, Show must throw
// OpenSaveCancelled instead of returning.
void OpenSaveTest::cancelErrorThrows() {
    QFETCH(bool, save);
    ScriptedDialogs dialogs;
    OpenSave chooser(dialogs);
    chooser.CancelError = true;
    chooser.FileName = QStringLiteral("/roms/kept.gb");
    try {
        save ? chooser.ShowSave() : chooser.ShowOpen();
        QFAIL("a cancelled dialog with CancelError set did not raise");
    } catch (const OpenSaveCancelled& error) {
        // Besides catching the exception, the test pins its error number, its source and its
        // description, and checks that what() returns the description.
        QCOMPARE(OpenSaveCancelled::kNumber, 32755);
        QCOMPARE(QString::fromLatin1(OpenSaveCancelled::kSource), QStringLiteral("Run-time error"));
        QCOMPARE(QString::fromLatin1(OpenSaveCancelled::kDescription), QStringLiteral("Cancel was selected"));
        QCOMPARE(QString::fromLatin1(error.what()), QStringLiteral("Cancel was selected"));
    }
    // The throw happens without touching FileName, which keeps its earlier value.
    QCOMPARE(chooser.FileName, QStringLiteral("/roms/kept.gb"));

    // A confirmed dialog raises nothing.
    dialogs.fileAnswers.push_back(QStringLiteral("/roms/new.gb"));
    save ? chooser.ShowSave() : chooser.ShowOpen();
    QCOMPARE(chooser.FileName, QStringLiteral("/roms/new.gb"));
}

void OpenSaveTest::request_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("filterIndex");
    QTest::addColumn<QString>("qtFilters");
    QTest::addColumn<QString>("selected");
    QTest::newRow("all files") << "All Files (*.*)|*.*" << 1 << "All Files (*)" << "All Files (*)";
    // The description's bracketed patterns are rewritten in the Qt style as well, and FilterIndex
    // 2 selects the second ";;" entry.
    QTest::newRow("second of two") << "Game Boy ROMs (*.gb;*.gbc)|*.gb;*.gbc|All Files (*.*)|*.*" << 2
                                   << "Game Boy ROMs (*.gb *.gbc);;All Files (*)" << "All Files (*)";
    // A description without brackets gets its pattern list added in brackets, with the separator
    // "; " turned into a single space.
    QTest::newRow("no patterns in the description") << "Text|*.txt; *.md" << 1 << "Text (*.txt *.md)"
                                                    << "Text (*.txt *.md)";
    // Brackets that are part of the description are kept, and the patterns are still added after
    // them.
    QTest::newRow("brackets inside the description") << "Notes (old) files|*.txt" << 1
                                                     << "Notes (old) files (*.txt)" << "Notes (old) files (*.txt)";
    // An index beyond the number of pairs selects no filter, so the request holds an empty string.
    QTest::newRow("index past the end") << "All Files (*.*)|*.*" << 3 << "All Files (*)" << "";
    // A trailing description with no pattern after it produces no Qt entry.
    QTest::newRow("pattern without description dropped") << "Text|*.txt|Lonely" << 1 << "Text (*.txt)"
                                                          << "Text (*.txt)";
}

void OpenSaveTest::request() {
    QFETCH(QString, filter);
    QFETCH(int, filterIndex);
    QFETCH(QString, qtFilters);
    QFETCH(QString, selected);
    ScriptedDialogs dialogs;
    OpenSave chooser(dialogs);
    chooser.SetFilter(filter);
    chooser.FilterIndex = static_cast<std::int16_t>(filterIndex);
    chooser.DialogTitle = QStringLiteral("Open ROM...");
    chooser.FileName = QStringLiteral("/roms/last.gb");
    chooser.DefaultExt = QStringLiteral("gb");
    // No answer is scripted, so the dialog is cancelled; only the request built from the preset
    // properties is checked.
    chooser.ShowOpen();
    QCOMPARE(dialogs.fileRequests.size(), std::size_t{1});
    const FileRequest& r = dialogs.fileRequests.front();
    QCOMPARE(r.filters, qtFilters);
    QCOMPARE(r.selectedFilter, selected);
    QCOMPARE(r.title, QStringLiteral("Open ROM..."));
    QCOMPARE(r.presetName, QStringLiteral("/roms/last.gb"));
    QCOMPARE(r.defaultSuffix, QStringLiteral("gb"));
}

void OpenSaveTest::startFolder_data() {
    QTest::addColumn<QString>("initDir");
    QTest::addColumn<QString>("startDirectory");
    // The preset drive root, like an empty InitDir, is replaced by the home folder when the dialog
    // is opened.
    QTest::newRow("drive root") << "C:\\" << QDir::homePath();
    QTest::newRow("empty") << "" << QDir::homePath();
    QTest::newRow("a real folder") << "/srv/roms" << "/srv/roms";
}

void OpenSaveTest::startFolder() {
    QFETCH(QString, initDir);
    QFETCH(QString, startDirectory);
    ScriptedDialogs dialogs;
    OpenSave chooser(dialogs);
    chooser.InitDir = initDir;
    chooser.ShowOpen();
    QCOMPARE(dialogs.fileRequests.front().startDirectory, startDirectory);
    // Only the request is changed; the property itself keeps the value that was set.
    QCOMPARE(chooser.InitDir, initDir);  // the property keeps what was set
}

// Through the window: File > "Open ROM..." offers the folder and the filter the
// previous choice ended on, also after Close ROM.
void OpenSaveTest::editorReopensWhereTheLastChoiceEnded() {
    EditorHarness h;
    QAction* open = h.editor->Action(QStringLiteral("mnuOpenROM"));
    // The answer picks the second filter and names the ROM's folder, so the next dialog should
    // start from both of them.
    h.dialogs.fileAnswers.push_back(FileAnswer(h.rom.Path(), QStringLiteral("All Files (*)"), h.rom.Folder()));
    open->trigger();
    QVERIFY(h.editor->Rom().IsOpen());
    h.editor->Action(QStringLiteral("mnuCloseROM"))->trigger();
    // No second answer is scripted, so this dialog is cancelled.
    open->trigger();  // cancelled: the chooser keeps the last name, so that file opens again

    QCOMPARE(h.dialogs.fileRequests.size(), std::size_t{2});
    const FileRequest& first = h.dialogs.fileRequests[0];
    // The first dialog is built from the default InitDir, which is replaced by the home folder.
    QCOMPARE(first.startDirectory, QDir::homePath());
    QCOMPARE(first.selectedFilter, QStringLiteral("Game Boy ROMs (*.gb *.gbc)"));
    const FileRequest& second = h.dialogs.fileRequests[1];
    QCOMPARE(second.startDirectory, h.rom.Folder());
    QCOMPARE(second.selectedFilter, QStringLiteral("All Files (*)"));
    QCOMPARE(second.presetName, h.rom.Path());
    const OpenSave& chooser = *h.editor->FileChooser();
    QCOMPARE(chooser.InitDir, h.rom.Folder());
    // The answered "All Files (*)" is the editor's second filter, hence index 2, which the second
    // request also selected.
    QCOMPARE(chooser.FilterIndex, std::int16_t{2});
    QVERIFY(h.editor->Rom().IsOpen());
}

// QTEST_MAIN supplies a main() that creates the application object and runs every private slot of
// OpenSaveTest.
QTEST_MAIN(OpenSaveTest)
#include "tst_open_save.moc"
