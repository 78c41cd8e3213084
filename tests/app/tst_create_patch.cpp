// File > "Create Patch..." through the real window: where it stands and when it
// is enabled, the two choosers (the original starts at the ROM's oldest backup),
// IPS and BPS patches that the appliers turn from the original into the ROM on
// disk, and originals refused with a message and no patch file.

#include "ProtectTestSupport.h"

#include "app/Mnemonics.h"
#include "model/patch/Bps.h"
#include "model/patch/Ips.h"

#include <QMenu>

using namespace mossgrove;
using namespace mossgrove::test;

namespace {

// The two filters the save chooser offers; a row answers with one of them as the chosen filter,
// and the request is expected to list them as BPS then IPS joined by ";;".
const QString kBpsFilter = QStringLiteral("BPS patch (*.bps)");
const QString kIpsFilter = QStringLiteral("IPS patch (*.ips)");

// Gives each action's text with its mnemonic marker removed, and a null string for a separator, so
// an index here is the same index into the menu's actions().
QStringList MenuItems(MainEditor& editor, const char* menu) {
    QStringList items;
    for (QAction* item : editor.Menu(QLatin1String(menu))->actions())
        items << (item->isSeparator() ? QString() : WithoutMnemonic(item->text()));
    return items;
}

// Lists every entry, hidden and system ones included, sorted by name, so any stray file beside the
// patch makes a comparison with a single name fail.
QStringList Entries(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

}  // namespace

class CreatePatchTest : public QObject {
    Q_OBJECT
private slots:
    void menuPlaceAndEnabling();
    void patchTurnsTheOriginalIntoTheRomOnDisk_data();
    void patchTurnsTheOriginalIntoTheRomOnDisk();
    void withoutBackupsTheChooserStartsAtTheRom();
    void badOriginalGivesAMessageAndNoFile_data();
    void badOriginalGivesAMessageAndNoFile();
    void cancelledChooserDoesNothing_data();
    void cancelledChooserDoesNothing();
};

void CreatePatchTest::menuPlaceAndEnabling() {
    EditorHarness h;
    MainEditor& editor = *h.editor;
    QAction* createPatch = Protect(editor).CreatePatchAction();
    QAction* fixChecksums = Protect(editor).FixChecksumsAction();

    // File: "Close ROM", the separator, "Create Patch...", "Backups...", the tiles PNG items, "Exit".
    const QStringList file = MenuItems(editor, "menuFile");
    // indexOf gives -1 when the item is missing, which the guard on the next line then reports
    // with the whole menu joined by "|".
    const qsizetype at = file.indexOf(QStringLiteral("Create Patch..."));
    QVERIFY2(at >= 2 && at + 2 < file.size(), qPrintable(file.join(u'|')));
    QCOMPARE(file[at - 2], QStringLiteral("Close ROM"));
    // A null entry is the separator, since MenuItems turns separators into null strings.
    QVERIFY(file[at - 1].isNull());
    QCOMPARE(file[at + 1], QStringLiteral("Backups..."));
    QCOMPARE(file[at + 2], QStringLiteral("Export Tiles..."));
    QCOMPARE(file[at + 3], QStringLiteral("Import Tiles..."));
    QCOMPARE(file[at + 4], QStringLiteral("Exit"));
    // Checks that the item found by its text is the very action Protect returns, not another one
    // with the same text.
    QCOMPARE(editor.Menu(QStringLiteral("menuFile"))->actions()[at], createPatch);
    // Edit: after the design's items.
    const QStringList edit = MenuItems(editor, "menuEdit");
    QVERIFY2(edit.indexOf(QStringLiteral("Fix Checksums")) > edit.indexOf(QStringLiteral("Advanced View")),
             qPrintable(edit.join(u'|')));

    // Enabled only while a ROM is open.
    const auto enabled = [&] { return std::pair(createPatch->isEnabled(), fixChecksums->isEnabled()); };
    QCOMPARE(enabled(), std::pair(false, false));
    // A copy of the demo ROM with one byte changed, which the editor refuses with the message
    // checked next; a refused open must leave both items disabled.
    TempRom otherGame(WithByte(DemoRomBytes(), 0x134, 'X'));
    h.Open(otherGame.Path());
    QCOMPARE(h.dialogs.LastMessage(), QStringLiteral("That's not the Snoopy's Magic Show rom!"));
    QCOMPARE(enabled(), std::pair(false, false));
    h.Open();
    QCOMPARE(enabled(), std::pair(true, true));
    editor.Action(QStringLiteral("mnuCloseROM"))->trigger();
    QCOMPARE(enabled(), std::pair(false, false));
    // Disabled items do nothing, not even ask.
    const std::size_t asked = h.dialogs.fileRequests.size();
    createPatch->trigger();
    QCOMPARE(h.dialogs.fileRequests.size(), asked);
}

void CreatePatchTest::patchTurnsTheOriginalIntoTheRomOnDisk_data() {
    QTest::addColumn<QString>("typed");   // the name given in the save chooser
    QTest::addColumn<QString>("filter");  // the filter chosen there
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("ips");

    // An .ips or .bps name decides the format whatever filter is chosen; a name without one gets
    // the filter's extension; any other extension is kept and the filter's is added, so "hack.v2"
    // becomes "hack.v2.ips".
    QTest::newRow("ips by its extension") << "hack.ips" << kBpsFilter << "hack.ips" << true;
    QTest::newRow("bps by its extension") << "hack.bps" << kIpsFilter << "hack.bps" << false;
    QTest::newRow("no extension, IPS filter") << "hack" << kIpsFilter << "hack.ips" << true;
    QTest::newRow("no extension, BPS filter") << "hack" << kBpsFilter << "hack.bps" << false;
    QTest::newRow("other extension, IPS filter") << "hack.v2" << kIpsFilter << "hack.v2.ips" << true;
}

void CreatePatchTest::patchTurnsTheOriginalIntoTheRomOnDisk() {
    QFETCH(QString, typed);
    QFETCH(QString, filter);
    QFETCH(QString, written);
    QFETCH(bool, ips);

    EditorHarness h;
    MainEditor& editor = *h.editor;
    QTemporaryDir data;
    QTemporaryDir out;
    BackupStore* store = EnableBackups(editor, data.path());
    h.Open();
    // The level write and tile save change the file on disk, so the patch has work to do; the
    // check below confirms the bytes differ from the original.
    EditAndWriteLevel(h, 3);
    EditAndSaveTile(h);
    QVERIFY(h.dialogs.messages.empty());
    const QByteArray onDisk = h.rom.Bytes();
    QVERIFY(onDisk != h.rom.Original());
    const QString oldest = store->Oldest(h.rom.Path());
    QVERIFY(!oldest.isEmpty());

    const std::size_t asked = h.dialogs.fileRequests.size();
    // Answers are taken in the order the choosers are asked: the original first, then the patch's
    // name, filter and folder.
    h.dialogs.fileAnswers.push_back(oldest);
    h.dialogs.fileAnswers.push_back(FileAnswer(out.filePath(typed), filter, out.path()));
    Protect(editor).CreatePatchAction()->trigger();
    QVERIFY2(h.dialogs.messages.empty(), qPrintable(h.dialogs.LastMessage()));

    // The original's chooser starts in the backup folder on the oldest backup.
    QCOMPARE(h.dialogs.fileRequests.size(), asked + 2);
    // The first request is the original's chooser and the second the save chooser, counted from
    // the requests made before the trigger.
    const FileRequest& original = h.dialogs.fileRequests[asked];
    QCOMPARE(original.startDirectory, QFileInfo(oldest).absolutePath());
    QCOMPARE(original.presetName, oldest);
    const FileRequest& save = h.dialogs.fileRequests[asked + 1];
    QCOMPARE(save.filters, kBpsFilter + QStringLiteral(";;") + kIpsFilter);
    QCOMPARE(save.title, QStringLiteral("Create Patch..."));

    // Only the patch is created, and it turns the original into the file on disk.
    QCOMPARE(Entries(out.path()), QStringList{written});
    const QByteArray patch = ReadAll(out.filePath(written));
    QVERIFY(patch.startsWith(ips ? "PATCH" : "BPS1"));
    // Applying the patch to the untouched original must give exactly the bytes on disk, and the
    // ROM itself stays as it was.
    QCOMPARE(ips ? patch::ApplyIps(h.rom.Original(), patch) : patch::ApplyBps(h.rom.Original(), patch), onDisk);
    QCOMPARE(h.rom.Bytes(), onDisk);
    QCOMPARE(store->Backups(h.rom.Path()).size(), 1);

    const QString path = QDir::toNativeSeparators(out.filePath(written));
    // The log line names the patch path, its format, its size in bytes and the original it was
    // made from, all paths in native separators.
    QVERIFY(editor.ActivityLog().contains(QStringLiteral("Patch created: %1 (%2, %3 bytes) from %4. ")
                                               .arg(path, ips ? QStringLiteral("IPS") : QStringLiteral("BPS"))
                                               .arg(patch.size())
                                               .arg(QDir::toNativeSeparators(oldest))));
    QCOMPARE(editor.Status(), QStringLiteral("Patch created: %1").arg(path));
}

// No backup store is enabled here, so the original's chooser has no oldest backup to start on.
void CreatePatchTest::withoutBackupsTheChooserStartsAtTheRom() {
    EditorHarness h;
    QTemporaryDir out;
    h.Open();
    EditAndWriteLevel(h, 12);
    // Any copy of the unchanged game serves as the original.
    TempRom original(DemoRomBytes(), QStringLiteral("clean.gb"));
    const std::size_t asked = h.dialogs.fileRequests.size();
    h.dialogs.fileAnswers.push_back(original.Path());
    h.dialogs.fileAnswers.push_back(FileAnswer(out.filePath(QStringLiteral("level12.bps"))));
    Protect(*h.editor).CreatePatchAction()->trigger();
    QVERIFY2(h.dialogs.messages.empty(), qPrintable(h.dialogs.LastMessage()));
    // Without backups the chooser starts in the ROM's own folder, and no name is filled in.
    QCOMPARE(h.dialogs.fileRequests[asked].startDirectory, QFileInfo(h.rom.Path()).absolutePath());
    QVERIFY(h.dialogs.fileRequests[asked].presetName.isEmpty());
    QCOMPARE(patch::ApplyBps(original.Bytes(), ReadAll(out.filePath(QStringLiteral("level12.bps")))), h.rom.Bytes());
}

void CreatePatchTest::badOriginalGivesAMessageAndNoFile_data() {
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("expected");  // a part of the message besides the original's name

    const QByteArray demo = DemoRomBytes();
    // A copy with one byte changed, which makes it another game for both formats.
    const QByteArray otherGame = WithByte(demo, 0x139, 'X');
    QByteArray huge = demo;
    // Pads the demo to kIpsMaxFileSize + 1 bytes in total, one byte over the IPS limit; only the
    // IPS row uses it.
    huge.append(QByteArray(patch::kIpsMaxFileSize + 1 - demo.size(), '\0'));
    QTest::newRow("another game, BPS") << otherGame << kBpsFilter << "not the Snoopy's Magic Show ROM";
    QTest::newRow("another game, IPS") << otherGame << kIpsFilter << "not the Snoopy's Magic Show ROM";
    QTest::newRow("over 16 MiB for IPS") << huge << kIpsFilter << "16 MiB";
}

void CreatePatchTest::badOriginalGivesAMessageAndNoFile() {
    QFETCH(QByteArray, original);
    QFETCH(QString, filter);
    QFETCH(QString, expected);

    EditorHarness h;
    MainEditor& editor = *h.editor;
    QTemporaryDir out;
    h.Open();
    EditAndWriteLevel(h, 3);
    TempRom bad(original, QStringLiteral("original.gb"));
    const QByteArray onDisk = h.rom.Bytes();
    h.dialogs.fileAnswers.push_back(bad.Path());
    h.dialogs.fileAnswers.push_back(FileAnswer(out.filePath(QStringLiteral("hack")), filter, out.path()));
    Protect(editor).CreatePatchAction()->trigger();

    // Exactly one error box, which names the refused file, the reason and that no patch was made.
    QCOMPARE(h.dialogs.messages.size(), std::size_t{1});
    const ShownMessage& shown = h.dialogs.messages.front();
    QCOMPARE(shown.icon, MessageIcon::Error);
    QVERIFY2(shown.text.contains(QDir::toNativeSeparators(bad.Path())), qPrintable(shown.text));
    QVERIFY2(shown.text.contains(expected), qPrintable(shown.text));
    QVERIFY2(shown.text.contains(QStringLiteral("No patch was made")), qPrintable(shown.text));
    QCOMPARE(editor.Status(), QStringLiteral("No patch created."));
    QVERIFY(Entries(out.path()).isEmpty());
    QVERIFY(!editor.ActivityLog().contains(QStringLiteral("Patch created")));
    // Neither the ROM on disk nor the refused original is altered by the failed attempt.
    QCOMPARE(h.rom.Bytes(), onDisk);
    QCOMPARE(bad.Bytes(), original);
}

void CreatePatchTest::cancelledChooserDoesNothing_data() {
    QTest::addColumn<bool>("atOriginal");
    QTest::newRow("the original's chooser") << true;
    QTest::newRow("the patch's chooser") << false;
}

void CreatePatchTest::cancelledChooserDoesNothing() {
    QFETCH(bool, atOriginal);
    EditorHarness h;
    QTemporaryDir out;
    h.Open();
    EditAndWriteLevel(h, 3);
    const QString log = h.editor->ActivityLog();
    const QString status = h.editor->Status();
    // For the patch's chooser row, one answer is queued for the original first, so the cancel
    // falls on the save chooser.
    if (!atOriginal) h.dialogs.fileAnswers.push_back(TempRom().Path());
    h.dialogs.fileAnswers.push_back(FileAnswer());  // cancel
    // An answer queued after the cancel; the request count below shows no chooser was asked for
    // it, and the empty output folder shows never.bps was not written.
    h.dialogs.fileAnswers.push_back(FileAnswer(out.filePath(QStringLiteral("never.bps"))));
    const std::size_t asked = h.dialogs.fileRequests.size();
    Protect(*h.editor).CreatePatchAction()->trigger();
    // One request when the original's chooser is cancelled, two when the save chooser is.
    QCOMPARE(h.dialogs.fileRequests.size(), asked + (atOriginal ? 1 : 2));
    QVERIFY(h.dialogs.messages.empty());
    // A cancel adds nothing to the log and leaves the status text as it was.
    QCOMPARE(h.editor->ActivityLog(), log);
    QCOMPARE(h.editor->Status(), status);
    QVERIFY(Entries(out.path()).isEmpty());
}

QTEST_MAIN(CreatePatchTest)
#include "tst_create_patch.moc"
