// The backup before the first write, through the real window: one per opened
// ROM, taken before the first byte and holding the file as it was then, none
// while nothing is written, named in the log and the status line; when it
// cannot be made, the write does not happen and an error box says why and where.

#include "ProtectTestSupport.h"

#include <QDirIterator>
#include <QLineEdit>

#include <cerrno>
#include <cstring>

using namespace mossgrove;
using namespace mossgrove::test;

namespace {

enum class Command { WriteLevel, SaveTile, FixChecksums };
enum class Cause { FullDiskWriting, FullDiskSyncing, DataFolderIsAFile, RomFolderIsAFile };

void Run(EditorHarness& h, Command command) {
    switch (command) {
    case Command::WriteLevel: EditAndWriteLevel(h, 3); break;
    case Command::SaveTile: EditAndSaveTile(h); break;
    case Command::FixChecksums: Protect(*h.editor).FixChecksumsAction()->trigger(); break;
    }
}

// Every file under a folder, hidden ones included, relative to it.
QStringList FilesUnder(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

}  // namespace

Q_DECLARE_METATYPE(Command)
Q_DECLARE_METATYPE(Cause)

class BackupsInWindowTest : public QObject {
    Q_OBJECT
private slots:
    void oneBackupPerOpenedRomBeforeItsFirstWrite();
    void failedBackupStopsTheWrite_data();
    void failedBackupStopsTheWrite();
};

void BackupsInWindowTest::oneBackupPerOpenedRomBeforeItsFirstWrite() {
    EditorHarness h;
    MainEditor& editor = *h.editor;
    QTemporaryDir data;
    BackupStore* store = EnableBackups(editor, data.path());
    const QStringList* statuses = RecordStatus(editor);
    const QString romPath = h.rom.Path();
    h.Open();

    // Nothing written, so no backup: reads, a reload, a check that finds the
    // checksums right, and a write refused for a bad field.
    h.Find<QScrollBar>(QStringLiteral("HScroll1"))->setValue(3);
    Click(h, "CMDlvlread");
    editor.Action(QStringLiteral("mnuReloadGFX"))->trigger();
    h.Find<QScrollBar>(QStringLiteral("ManualTileNo"))->setValue(42);
    Click(h, "CMDTsaEdit");
    Protect(editor).FixChecksumsAction()->trigger();
    QCOMPARE(editor.Status(), QStringLiteral("Checksums are right: nothing written."));
    QLineEdit* snoopyX = h.Find<QLineEdit>(QStringLiteral("SnoopyXPos"));
    const QString goodX = snoopyX->text();
    snoopyX->setText(QStringLiteral("x"));
    Click(h, "CMDlvlwrite");
    QCOMPARE(h.dialogs.messages.size(), std::size_t{1});  // the field's own message
    snoopyX->setText(goodX);
    QCOMPARE(h.rom.Bytes(), h.rom.Original());
    QVERIFY(!QFileInfo::exists(data.filePath(QStringLiteral("backups"))));
    QVERIFY(!editor.ActivityLog().contains(QStringLiteral("Backup")));

    // The first write: the backup holds the file as it was just before it.
    const qsizetype statusesBefore = statuses->size();
    EditAndWriteLevel(h, 3);
    QCOMPARE(h.dialogs.messages.size(), std::size_t{1});
    QVERIFY(h.rom.Bytes() != h.rom.Original());
    QStringList backups = store->Backups(romPath);
    QCOMPARE(backups.size(), 1);
    QCOMPARE(ReadAll(backups[0]), h.rom.Original());
    // Filed under the ROM file's own folder: its name, then the key of its path.
    QCOMPARE(QFileInfo(backups[0]).absolutePath(), store->FolderFor(romPath));
    QVERIFY(QFileInfo(backups[0]).absolutePath().startsWith(QDir(data.path()).filePath(QStringLiteral("backups/rom.gb-"))));
    const QString logged = QStringLiteral("Backup made: %1. \r\n").arg(QDir::toNativeSeparators(backups[0]));
    QCOMPARE(editor.ActivityLog().count(logged), 1);
    // Its log entry comes before the write's byte entries.
    QVERIFY(editor.ActivityLog().indexOf(logged) < editor.ActivityLog().lastIndexOf(QStringLiteral("B1 ")));
    // The status line names it while the write runs; the write's own texts follow unchanged.
    const QStringList during = statuses->mid(statusesBefore);
    const qsizetype named = during.indexOf(QStringLiteral("Backup made: %1").arg(QDir::toNativeSeparators(backups[0])));
    QVERIFY2(named > 0, qPrintable(during.join(u'|')));
    QCOMPARE(during[named - 1], QStringLiteral("Writing level 3 to rom..."));
    QCOMPARE(editor.Status(), QStringLiteral("Finished."));

    // Later writes of the same session, an undo that writes included, take none.
    EditAndSaveTile(h);
    EditAndWriteLevel(h, 7, 20);
    editor.Model().Undo();
    QVERIFY(h.dialogs.messages.size() == 1);
    QCOMPARE(store->Backups(romPath).size(), 1);
    QCOMPARE(editor.ActivityLog().count(QStringLiteral("Backup made: ")), 1);

    // Opened again, the ROM gets a backup of its own before its next first write.
    const QByteArray endOfFirstSession = h.rom.Bytes();
    editor.Action(QStringLiteral("mnuCloseROM"))->trigger();
    h.Open();
    Click(h, "CMDlvlread");
    QCOMPARE(store->Backups(romPath).size(), 1);
    EditAndWriteLevel(h, 9);
    backups = store->Backups(romPath);
    QCOMPARE(backups.size(), 2);
    QCOMPARE(ReadAll(backups[0]), h.rom.Original());
    QCOMPARE(ReadAll(backups[1]), endOfFirstSession);
    QCOMPARE(editor.ActivityLog().count(QStringLiteral("Backup made: ")), 2);
    QCOMPARE(h.dialogs.messages.size(), std::size_t{1});
}

void BackupsInWindowTest::failedBackupStopsTheWrite_data() {
    QTest::addColumn<Command>("command");
    QTest::addColumn<Cause>("cause");
    const std::pair<const char*, Command> commands[] = {{"write level", Command::WriteLevel},
                                                        {"save tile", Command::SaveTile},
                                                        {"fix checksums", Command::FixChecksums}};
    const std::pair<const char*, Cause> causes[] = {{"disk full while copying", Cause::FullDiskWriting},
                                                    {"disk full while syncing", Cause::FullDiskSyncing},
                                                    {"data folder is a file", Cause::DataFolderIsAFile},
                                                    {"ROM's backup folder is a file", Cause::RomFolderIsAFile}};
    for (const auto& [commandName, command] : commands)
        for (const auto& [causeName, cause] : causes)
            QTest::addRow("%s, %s", commandName, causeName) << command << cause;
}

void BackupsInWindowTest::failedBackupStopsTheWrite() {
    QFETCH(Command, command);
    QFETCH(Cause, cause);
    EditorHarness h;
    MainEditor& editor = *h.editor;
    // A wrong global checksum gives Fix Checksums something to write; it is not noted at open.
    const QByteArray rom = WithByte(h.rom.Original(), 0x14F, static_cast<char>(h.rom.Original()[0x14F] ^ 0x40));
    h.rom.Write(rom);
    QTemporaryDir temp;
    const QString dataFolder = temp.filePath(QStringLiteral("data"));
    BackupStore* store = EnableBackups(editor, dataFolder);
    QString inTheWay;
    switch (cause) {
    case Cause::FullDiskWriting:
        store->setFaultHook([](BackupStep step) { return step == BackupStep::WriteTemp; });
        break;
    case Cause::FullDiskSyncing:
        store->setFaultHook([](BackupStep step) { return step == BackupStep::Sync; });
        break;
    case Cause::DataFolderIsAFile: inTheWay = dataFolder; break;
    case Cause::RomFolderIsAFile: inTheWay = store->FolderFor(h.rom.Path()); break;
    }
    if (!inTheWay.isEmpty()) {
        QVERIFY(QDir().mkpath(QFileInfo(inTheWay).absolutePath()));
        QFile blocker(inTheWay);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.write("not a folder");
    }
    h.Open();
    QCOMPARE(editor.Status(), QStringLiteral("Reloaded GFX from rom"));
    const QStringList filesBefore = FilesUnder(temp.path());
    const int stepsBefore = command == Command::WriteLevel ? 2 : 0;  // the read and the paint

    Run(h, command);
    QCOMPARE(h.dialogs.messages.size(), std::size_t{1});
    const ShownMessage& shown = h.dialogs.messages.front();
    QCOMPARE(shown.title, QStringLiteral("Error"));
    QCOMPARE(shown.icon, MessageIcon::Error);
    // Why and where: the ROM, the folder the copy was to go to, and the reason.
    QVERIFY2(shown.text.contains(QDir::toNativeSeparators(h.rom.Path())), qPrintable(shown.text));
    QVERIFY2(shown.text.contains(QDir::toNativeSeparators(store->FolderFor(h.rom.Path()))), qPrintable(shown.text));
    QVERIFY2(shown.text.contains(cause == Cause::FullDiskWriting || cause == Cause::FullDiskSyncing
                                     ? QString::fromLocal8Bit(std::strerror(ENOSPC))
                                     : QStringLiteral("folder cannot be created")),
             qPrintable(shown.text));
    QCOMPARE(editor.Status(), QStringLiteral("Backup failed: nothing written."));
    // Nothing changed: the ROM, the history, the data folder; no backup is named.
    QCOMPARE(h.rom.Bytes(), rom);
    QCOMPARE(editor.Model().UndoStack().count(), stepsBefore);
    QCOMPARE(FilesUnder(temp.path()), filesBefore);
    QVERIFY(!editor.ActivityLog().contains(QStringLiteral("Backup made")));
    QVERIFY(!editor.ActivityLog().contains(QStringLiteral("Fixed checksums")));

    // With the cause gone, the same command makes the backup and then writes.
    store->setFaultHook({});
    if (!inTheWay.isEmpty()) QVERIFY(QFile::remove(inTheWay));
    Run(h, command);
    QCOMPARE(h.dialogs.messages.size(), std::size_t{1});
    QVERIFY(h.rom.Bytes() != rom);
    QCOMPARE(store->Backups(h.rom.Path()).size(), 1);
    QCOMPARE(ReadAll(store->Oldest(h.rom.Path())), rom);
    QCOMPARE(editor.ActivityLog().count(QStringLiteral("Backup made: ")), 1);
}

QTEST_MAIN(BackupsInWindowTest)
#include "tst_backups_in_window.moc"
