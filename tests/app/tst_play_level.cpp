// File > "Play Level" through the real window, with a small shell script as
// the emulator: it records the arguments it was given and copies the ROM it
// was started on, so the test sees exactly what an emulator would get.

#include "support/ChecksumOracle.h"
#include "support/FileSupport.h"
#include "support/TestSupport.h"

#include "model/core/Setting.h"
#include "app/PlayLevel.h"
#include "model/core/RomLayout.h"
#include "model/patch/CartridgeChecksums.h"
#include "model/play/EmulatorCommand.h"
#include "views/gameboy/GameBoyCoreLoader.h"
#include "views/canvas/LevelCanvas.h"
#include "views/canvas/TileSelector.h"
#include "views/level/LevelPanel.h"
#include "views/widgets/PictureBox.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>

using namespace mossgrove;
using namespace mossgrove::test;

namespace {

// A stand-in emulator in a folder whose name has a space. Each run leaves its
// arguments in args.txt and the ROM it got (its last argument, when that is a
// file) in played.gb.
class FakeEmulator {
public:
    FakeEmulator() : folder_(dir_.filePath(QStringLiteral("emu dir"))) {
        QDir().mkpath(folder_);
        script_ = QDir(folder_).filePath(QStringLiteral("run emu.sh"));
        QFile file(script_);
        if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write the emulator script");
        file.write(QStringLiteral("#!/bin/sh\n"
                                  "out='%1'\n"
                                  "printf '%s\\n' \"$@\" > \"$out/args.part\"\n"
                                  "for last; do :; done\n"
                                  "if [ -f \"$last\" ]; then\n"
                                  "  cp \"$last\" \"$out/played.part\" && mv \"$out/played.part\" \"$out/played.gb\"\n"
                                  "fi\n"
                                  "mv \"$out/args.part\" \"$out/args.txt\"\n")
                       .arg(folder_)
                       .toUtf8());
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The script as the first word of a command line.
    QString Quoted() const { return QLatin1Char('"') + script_ + QLatin1Char('"'); }
    QString Script() const { return script_; }
    QString ArgsFile() const { return QDir(folder_).filePath(QStringLiteral("args.txt")); }
    QString PlayedFile() const { return QDir(folder_).filePath(QStringLiteral("played.gb")); }
    bool Ran() const { return QFile::exists(ArgsFile()); }
    QStringList Arguments() const {
        return QString::fromUtf8(ReadAll(ArgsFile())).split(u'\n', Qt::SkipEmptyParts);
    }
    void Forget() const {
        QFile::remove(ArgsFile());
        QFile::remove(PlayedFile());
    }

private:
    QTemporaryDir dir_;
    QString folder_;
    QString script_;
};

struct Window {
    EditorHarness h;
    QTemporaryDir copies;

    Window() {
        Player().SetCopyFolder(copies.path());
        h.editor->show();
        if (!QTest::qWaitForWindowActive(h.editor.get())) qFatal("window not active");
        h.Open();
        Read(1);  // the panel is empty until a level is read
    }
    MainEditor& editor() { return *h.editor; }
    PlayLevel& Player() { return h.editor->Player(); }
    QString CopyPath() const { return QDir(copies.path()).filePath(QStringLiteral("rom-play.gb")); }
    void Read(int level) {
        editor().Level().HScroll1->setValue(level);
        QTest::mouseClick(editor().Level().CMDlvlread, Qt::LeftButton);
    }
    void Type(QLineEdit* box, const QString& text) {
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }
    // F5, with Yes to playing in the emulator instead of the Game Boy view, which is not installed here.
    void PressF5() {
        h.dialogs.yesNoAnswers.push_back(true);
        QTest::keyClick(h.editor.get(), Qt::Key_F5);
        h.dialogs.yesNoAnswers.clear();  // unasked when the level could not be built
    }
};

void WaitForRun(const FakeEmulator& emulator) { QTRY_VERIFY_WITH_TIMEOUT(emulator.Ran(), 15000); }

}  // namespace

class PlayLevelTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void playsTheLevelAsEdited();
    void badFieldStartsNothing();
    void levelThatCannotBeFinishedStillPlaysAndSaysWhy();
    void playsTheLevelOnTheCanvasNotTheSelector();
    void emulatorChosenInTheDialog();
    void emulatorFoundOnThePath();
    void noEmulatorSaysHowToSetOne();
    void emulatorThatDoesNotStart();
    void nothingToPlay_data();
    void nothingToPlay();
    void gameBoyViewNotInstalled();
    void pluginLookedForNextToTheProgramFirst();

private:
    QByteArray path_;
};

// These play as an editor without the Game Boy view installed does: F5 offers
// the outside emulator, and Yes starts it. The view is tested on its own.
void PlayLevelTest::initTestCase() { qputenv(gameboy::kPluginVariable, "/nonexistent/mossgrove_gameboy.so"); }

void PlayLevelTest::init() {
    qunsetenv(play::kEmulatorVariable);
    path_ = qgetenv("PATH");
}

void PlayLevelTest::cleanup() {
    qunsetenv(play::kEmulatorVariable);
    qputenv("PATH", path_);
}

// Level 5 with a painted cell and a typed field, neither written: F5 gives the
// emulator a copy whose level 1 is that level, with both checksums right and
// every other byte the ROM's. The ROM file is not touched.
void PlayLevelTest::playsTheLevelAsEdited() {
    FakeEmulator emulator;
    qputenv(play::kEmulatorVariable, (emulator.Quoted() + QStringLiteral(" --fast %f")).toUtf8());
    Window w;
    w.Read(5);
    QTest::mouseClick(w.editor().Tiles().PicTileBox, Qt::LeftButton, {}, QPoint(2 * 18 + 5, 5));  // metatile 2
    QTest::mouseClick(w.editor().Canvas().PicEditor, Qt::LeftButton, {}, QPoint(4 * 16 + 8, 3 * 16 + 8));
    QCOMPARE(w.editor().Model().Document().Map()[CellIndex(4, 3)], std::uint8_t{2});
    w.Type(w.editor().Level().BallXSetting, QStringLiteral("7"));

    w.PressF5();
    WaitForRun(emulator);
    QCOMPARE(emulator.Arguments(), (QStringList{QStringLiteral("--fast"), w.CopyPath()}));
    QCOMPARE(w.editor().Status(), QStringLiteral("Playing the level as level 1 in run emu.sh."));

    const QByteArray rom = w.h.rom.Bytes();
    QCOMPARE(rom, w.h.rom.Original());
    const QByteArray played = ReadAll(emulator.PlayedFile());
    QCOMPARE(played.size(), rom.size());
    const RomOffset map1 = LevelMapOffset(kLevelMapTable, 1);
    const RomOffset header1 = LevelHeaderOffset(kLevelHeaderTable, 1);
    QByteArray level5Map = rom.mid(LevelMapOffset(kLevelMapTable, 5), kLevelMapSize);
    level5Map[CellIndex(4, 3)] = 2;
    QCOMPARE(played.mid(map1, kLevelMapSize), level5Map);
    QByteArray level5Header = rom.mid(LevelHeaderOffset(kLevelHeaderTable, 5), kLevelHeaderSize);
    level5Header[Ball1X] = 7;
    QCOMPARE(played.mid(header1, kLevelHeaderSize), level5Header);
    const HandChecksums checks = HandComputed(played);
    QCOMPARE(checks.storedHeader, checks.computedHeader);
    QCOMPARE(checks.storedGlobal, checks.computedGlobal);
    for (qsizetype i = 0; i < rom.size(); ++i) {
        const bool inSlot = (i >= map1 && i < map1 + kLevelMapSize) || (i >= header1 && i < header1 + kLevelHeaderSize) ||
                            (i >= patch::kHeaderChecksumOffset && i < patch::kCartridgeHeaderEnd);
        if (!inSlot && played[i] != rom[i]) QFAIL(qPrintable(QStringLiteral("byte 0x%1 differs").arg(i, 0, 16)));
    }
    QVERIFY(w.h.dialogs.messages.empty());

    // Played again, the copy is replaced with the level as it is now.
    emulator.Forget();
    w.Type(w.editor().Level().BallXSetting, QStringLiteral("8"));
    w.h.dialogs.yesNoAnswers.push_back(true);
    w.editor().Action(QStringLiteral("mnuPlayLevel"))->trigger();
    WaitForRun(emulator);
    QCOMPARE(static_cast<std::uint8_t>(ReadAll(emulator.PlayedFile())[header1 + Ball1X]), std::uint8_t{8});
    QCOMPARE(QDir(w.copies.path()).entryList(QDir::Files), QStringList{QStringLiteral("rom-play.gb")});
}

// The message Write To Level gives for the same field; nothing is written or started.
// Level 2 cannot be finished. While the level check shows, F5 and Shift+F5
// play it all the same and the status line says why; unshown, Play says what it always did.
void PlayLevelTest::levelThatCannotBeFinishedStillPlaysAndSaysWhy() {
    FakeEmulator emulator;
    qputenv(play::kEmulatorVariable, emulator.Quoted().toUtf8());
    Window w;
    w.Read(2);
    const QString playing = QStringLiteral("Playing the level as level 1 in run emu.sh.");
    w.PressF5();
    WaitForRun(emulator);
    QCOMPARE(w.editor().Status(), playing);

    w.editor().Action(QStringLiteral("mnuShowProblems"))->trigger();
    const QString why = QStringLiteral(
        " It cannot be finished: The Woodstock at (3, 1) can never be reached: solid walls close it in.");
    emulator.Forget();
    w.PressF5();
    WaitForRun(emulator);
    QCOMPARE(w.editor().Status(), playing + why);
    emulator.Forget();
    QTest::keyClick(w.h.editor.get(), Qt::Key_F5, Qt::ShiftModifier);
    WaitForRun(emulator);
    QCOMPARE(w.editor().Status(), playing + why);
    QCOMPARE(w.h.dialogs.messages.size(), 0u);

    // Two errors, neither written: the first, and how many more.
    w.editor().Model().SelectTile(0);
    QTest::mouseClick(w.editor().Canvas().PicEditor, Qt::LeftButton, {}, QPoint(7 * 16 + 8, 1 * 16 + 8));  // a Woodstock
    w.Type(w.editor().Level().SnoopyXPos, QStringLiteral("9"));
    emulator.Forget();
    w.editor().Action(QStringLiteral("mnuPlayInEmulator"))->trigger();
    WaitForRun(emulator);
    QCOMPARE(w.editor().Status(), playing + QStringLiteral(" It cannot be finished: The level has 3 Woodstocks; "
                                                           "Snoopy must collect 4. (and 1 more error)"));

    // A level that can be finished plays as before.
    w.Read(3);
    emulator.Forget();
    w.PressF5();
    WaitForRun(emulator);
    QCOMPARE(w.editor().Status(), playing);
}

void PlayLevelTest::badFieldStartsNothing() {
    FakeEmulator emulator;
    qputenv(play::kEmulatorVariable, emulator.Quoted().toUtf8());
    Window w;
    w.Read(5);
    w.Type(w.editor().Level().SnoopyYPos, QStringLiteral("abc"));
    w.PressF5();
    QCOMPARE(w.h.dialogs.messages.size(), std::size_t{1});
    const ShownMessage played = w.h.dialogs.messages.back();
    QCOMPARE(w.editor().Status(), QStringLiteral("Level not played."));
    QCOMPARE(QApplication::focusWidget(), w.editor().Level().SnoopyYPos);

    QTest::mouseClick(w.editor().Level().CMDlvlwrite, Qt::LeftButton);
    QCOMPARE(w.h.dialogs.messages.size(), std::size_t{2});
    const ShownMessage written = w.h.dialogs.messages.back();
    QCOMPARE(played.text, written.text);
    QCOMPARE(played.title, written.title);
    QCOMPARE(played.icon, written.icon);

    QTest::qWait(300);
    QVERIFY(!emulator.Ran());
    QVERIFY(!QFile::exists(w.CopyPath()));
    QCOMPARE(w.h.rom.Bytes(), w.h.rom.Original());
}

// The selector moved on without a read: the copy still plays the level on the canvas.
void PlayLevelTest::playsTheLevelOnTheCanvasNotTheSelector() {
    FakeEmulator emulator;
    qputenv(play::kEmulatorVariable, (emulator.Quoted() + QStringLiteral(" %f")).toUtf8());
    Window w;
    w.Read(5);
    w.editor().Level().HScroll1->setValue(9);
    w.PressF5();
    WaitForRun(emulator);
    const QByteArray rom = w.h.rom.Bytes();
    const QByteArray played = ReadAll(emulator.PlayedFile());
    QCOMPARE(played.mid(LevelMapOffset(kLevelMapTable, 1), kLevelMapSize),
             rom.mid(LevelMapOffset(kLevelMapTable, 5), kLevelMapSize));
    QCOMPARE(played.mid(LevelHeaderOffset(kLevelHeaderTable, 1), kLevelHeaderSize),
             rom.mid(LevelHeaderOffset(kLevelHeaderTable, 5), kLevelHeaderSize));
}

// Edit > "Emulator..." stores a command, %f added at the end when absent; the
// environment variable wins over it; an empty command forgets it.
void PlayLevelTest::emulatorChosenInTheDialog() {
    FakeEmulator emulator;
    Window w;
    const auto choose = [&](const QString& command) {
        w.editor().Action(QStringLiteral("mnuEmulator"))->trigger();
        QDialog* dialog = w.Player().EmulatorDialog();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("EmulatorCommand"));
        QCOMPARE(box->text(), PlayLevel::StoredCommand());
        box->setText(command);
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QTRY_VERIFY(!w.Player().EmulatorDialog());
        w.h.editor->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), w.h.editor.get());
    };
    choose(QStringLiteral("  ") + emulator.Quoted() + QStringLiteral(" --from-setting  "));
    QCOMPARE(AppSettings().value(QStringLiteral("emulator")).toString(), emulator.Quoted() + QStringLiteral(" --from-setting"));

    w.PressF5();
    WaitForRun(emulator);
    QCOMPARE(emulator.Arguments(), (QStringList{QStringLiteral("--from-setting"), w.CopyPath()}));

    emulator.Forget();
    qputenv(play::kEmulatorVariable, (emulator.Quoted() + QStringLiteral(" --from-env=%f")).toUtf8());
    w.PressF5();
    WaitForRun(emulator);
    QCOMPARE(emulator.Arguments(), QStringList{QStringLiteral("--from-env=") + w.CopyPath()});

    choose(QString());
    QVERIFY(!AppSettings().contains(QStringLiteral("emulator")));
}

void PlayLevelTest::emulatorFoundOnThePath() {
    FakeEmulator emulator;
    QTemporaryDir bin;
    QVERIFY(QFile::link(emulator.Script(), bin.filePath(QStringLiteral("mgba"))));
    qputenv("PATH", (bin.path() + QStringLiteral(":") + QString::fromLocal8Bit(path_)).toLocal8Bit());
    Window w;
    w.PressF5();
    WaitForRun(emulator);
    QCOMPARE(emulator.Arguments(), QStringList{w.CopyPath()});
}

void PlayLevelTest::noEmulatorSaysHowToSetOne() {
    QTemporaryDir emptyBin;
    qputenv("PATH", emptyBin.path().toLocal8Bit());
    Window w;
    w.PressF5();
    QCOMPARE(w.h.dialogs.messages.size(), std::size_t{1});
    const QString text = w.h.dialogs.LastMessage();
    for (const char* hint : {"Edit > \"Emulator...\"", "MOSSGROVE_EMULATOR", "mgba-qt, mgba, sameboy"})
        QVERIFY2(text.contains(QLatin1String(hint)), qPrintable(text));
    QCOMPARE(w.editor().Status(), QStringLiteral("No emulator to play in."));
    QVERIFY(!QFile::exists(w.CopyPath()));
}

void PlayLevelTest::emulatorThatDoesNotStart() {
    QTemporaryDir nowhere;
    qputenv(play::kEmulatorVariable, nowhere.filePath(QStringLiteral("missing-emulator")).toUtf8());
    Window w;
    w.PressF5();
    QCOMPARE(w.h.dialogs.messages.size(), std::size_t{1});
    QVERIFY2(w.h.dialogs.LastMessage().contains(QStringLiteral("could not be started")), qPrintable(w.h.dialogs.LastMessage()));
    QCOMPARE(w.editor().Status(), QStringLiteral("The emulator did not start."));
}

// Without a ROM, Play Level, Play in Emulator and Close ROM are greyed out and
// their keys start nothing. With a ROM but no level read (or the read undone),
// F5 and Shift+F5 ask for a level instead of naming the first empty field.
void PlayLevelTest::nothingToPlay_data() {
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("readThenUndo");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QString>("message");  // empty: none
    const QString readFirst = QStringLiteral("Read a level first");
    QTest::newRow("no ROM, F5") << false << false << false << QString();
    QTest::newRow("no ROM, Shift+F5") << false << false << true << QString();
    QTest::newRow("no level read, F5") << true << false << false << readFirst;
    QTest::newRow("no level read, Shift+F5") << true << false << true << readFirst;
    QTest::newRow("the read undone, F5") << true << true << false << readFirst;
}

void PlayLevelTest::nothingToPlay() {
    QFETCH(bool, open);
    QFETCH(bool, readThenUndo);
    QFETCH(bool, shift);
    QFETCH(QString, message);
    FakeEmulator emulator;
    qputenv(play::kEmulatorVariable, emulator.Quoted().toUtf8());
    EditorHarness h;
    QTemporaryDir copies;
    h.editor->Player().SetCopyFolder(copies.path());
    h.editor->show();
    QVERIFY(QTest::qWaitForWindowActive(h.editor.get()));
    if (open) h.Open();
    if (readThenUndo) {
        QTest::mouseClick(h.editor->Level().CMDlvlread, Qt::LeftButton);
        QTest::keyClick(h.editor.get(), Qt::Key_Z, Qt::ControlModifier);
    }
    for (const char* name : {"mnuPlayLevel", "mnuPlayInEmulator", "mnuCloseROM"})
        QVERIFY2(h.editor->Action(QLatin1String(name))->isEnabled() == open, name);

    QTest::keyClick(h.editor.get(), Qt::Key_F5, shift ? Qt::ShiftModifier : Qt::NoModifier);
    if (message.isEmpty()) {
        QVERIFY(h.dialogs.messages.empty());
    } else {
        QCOMPARE(h.dialogs.messages.size(), std::size_t{1});
        QVERIFY2(h.dialogs.LastMessage().startsWith(message), qPrintable(h.dialogs.LastMessage()));
        QCOMPARE(h.editor->Status(), QStringLiteral("Level not played."));
    }
    QTest::qWait(300);
    QVERIFY(!emulator.Ran());
    QVERIFY(QDir(copies.path()).isEmpty());
    QCOMPARE(h.rom.Bytes(), h.rom.Original());
    // By default the copies go to the user's cache folder.
    h.editor->Player().SetCopyFolder(QString());
    QVERIFY(h.editor->Player().CopyFolder().startsWith(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)));
}

// Without the plugin (its package left out) F5 says the Game Boy view is not
// installed and offers the emulator: No plays nothing and writes no copy, Yes
// plays outside. Shift+F5 goes straight there, and View > "Game Boy" says why
// there is no window.
void PlayLevelTest::gameBoyViewNotInstalled() {
    FakeEmulator emulator;
    qputenv(play::kEmulatorVariable, emulator.Quoted().toUtf8());
    Window w;
    QVERIFY(!gameboy::PluginInstalled());

    QTest::keyClick(w.h.editor.get(), Qt::Key_F5);
    QCOMPARE(w.h.dialogs.questions.size(), std::size_t{1});
    const ShownMessage question = w.h.dialogs.questions.back();
    QCOMPARE(question.title, QStringLiteral("Play Level"));
    for (const char* part : {"The Game Boy view is not installed", "mossgrove-gameboy",
                             "File > \"Play in Emulator\" (Shift+F5)", "Play it in an emulator now?"})
        QVERIFY2(question.text.contains(QLatin1String(part)), qPrintable(question.text));
    QCOMPARE(w.editor().Status(), QStringLiteral("Level not played."));
    QVERIFY(!QFile::exists(w.CopyPath()));
    QVERIFY(w.h.dialogs.messages.empty());

    w.h.dialogs.yesNoAnswers.push_back(true);
    QTest::keyClick(w.h.editor.get(), Qt::Key_F5);
    WaitForRun(emulator);
    QCOMPARE(emulator.Arguments(), QStringList{w.CopyPath()});
    QCOMPARE(w.h.dialogs.questions.size(), std::size_t{2});

    emulator.Forget();
    QTest::keyClick(w.h.editor.get(), Qt::Key_F5, Qt::ShiftModifier);
    WaitForRun(emulator);
    QCOMPARE(w.h.dialogs.questions.size(), std::size_t{2});  // Shift+F5 asks nothing

    w.editor().Action(QStringLiteral("mnuGameBoy"))->trigger();
    QCOMPARE(w.h.dialogs.messages.size(), std::size_t{1});
    QCOMPARE(w.h.dialogs.messages.back().icon, MessageIcon::Information);
    QCOMPARE(w.h.dialogs.LastMessage(), gameboy::NotInstalledMessage());
    QVERIFY(!w.Player().GameBoy());
}

// On every system the plugin is looked for next to the program first (where
// Windows and macOS installs put it), under the system's name for a plugin.
void PlayLevelTest::pluginLookedForNextToTheProgramFirst() {
    const QByteArray chosen = qgetenv(gameboy::kPluginVariable);
    qunsetenv(gameboy::kPluginVariable);
    const QStringList candidates = gameboy::PluginCandidates();
    qputenv(gameboy::kPluginVariable, chosen);
    QVERIFY(candidates.size() >= 2);
    const QFileInfo first(candidates.first());
    QCOMPARE(first.absolutePath(), QCoreApplication::applicationDirPath());
    QCOMPARE(first.completeBaseName(), QStringLiteral("mossgrove_gameboy"));
    QVERIFY2(QLibrary::isLibrary(first.fileName()), qPrintable(first.fileName()));
    QCOMPARE(QStringList(candidates).removeDuplicates(), qsizetype{0});
}

QTEST_MAIN(PlayLevelTest)
#include "tst_play_level.moc"
