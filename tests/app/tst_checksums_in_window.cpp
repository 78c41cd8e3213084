// The cartridge checksums through the real window: a wrong header checksum is
// noted when the ROM opens (after the open's own texts), and Edit > "Fix
// Checksums" rewrites just 0x14D..0x14F, after a backup, as a step undo reverts;
// when both are right it says so and writes nothing.

#include "support/FileSupport.h"
#include "ProtectTestSupport.h"

#include "support/ChecksumOracle.h"

using namespace mossgrove;
using namespace mossgrove::test;

namespace {

const QString kWrongHeaderStatus =
    QStringLiteral("Wrong header checksum: a Game Boy will not start it (Edit > Fix Checksums).");

// Takes the bytes by value, so the caller's array stays as it was. XOR with 0x01 flips the low
// bit, so the byte always changes: 0x3A becomes 0x3B, and 0x3B becomes 0x3A.
QByteArray Flipped(QByteArray bytes, qsizetype offset) {
    bytes[offset] = static_cast<char>(bytes[offset] ^ 0x01);
    return bytes;
}

// Gives upper-case hex after a dollar sign, padded on the left with zeros to `digits`: Hex(0x1F,
// 4) gives "$001F". A longer value is not cut, so Hex(0x1234, 2) gives "$1234".
QString Hex(unsigned value, int digits) {
    return QStringLiteral("$") + QString::number(value, 16).rightJustified(digits, u'0').toUpper();
}
QString Hex2(quint8 value) { return Hex(value, 2); }

}  // namespace

class ChecksumsInWindowTest : public QObject {
    Q_OBJECT
private slots:
    void wrongHeaderChecksumIsNotedAtOpen_data();
    void wrongHeaderChecksumIsNotedAtOpen();
    void fixChecksumsWritesThreeBytesAndUndoPutsThemBack_data();
    void fixChecksumsWritesThreeBytesAndUndoPutsThemBack();
};

// Each row holds a ROM image and whether the open must note a wrong header checksum. Only a
// spoiled header checksum byte, or a header byte that sum covers, is noted. A spoiled global
// checksum or level byte leaves the header sum right.
void ChecksumsInWindowTest::wrongHeaderChecksumIsNotedAtOpen_data() {
    QTest::addColumn<QByteArray>("rom");
    QTest::addColumn<bool>("noted");
    const QByteArray demo = DemoRomBytes();
    QTest::newRow("both right") << demo << false;
    QTest::newRow("header checksum byte") << Flipped(demo, 0x14D) << true;
    QTest::newRow("a header byte it covers") << Flipped(demo, 0x147) << true;
    QTest::newRow("only the global checksum") << Flipped(demo, 0x14E) << false;
    QTest::newRow("a level byte, global only") << Flipped(demo, 0x60AD) << false;
}

void ChecksumsInWindowTest::wrongHeaderChecksumIsNotedAtOpen() {
    QFETCH(QByteArray, rom);
    QFETCH(bool, noted);
    EditorHarness h;
    MainEditor& editor = *h.editor;
    // The file is written before the open, so the open reads the spoiled bytes. Statuses are
    // recorded from before the open, so both the loaded status and any note after it are caught.
    h.rom.Write(rom);
    const QStringList* statuses = RecordStatus(editor);
    h.Open();

    QVERIFY(editor.Rom().IsOpen());
    // The note reaches the user only through the status line and the activity log, not through a
    // message dialog.
    QVERIFY(h.dialogs.messages.empty());
    // The expected log line is built from a separate hand computation of the stored and expected
    // header checksums.
    const HandChecksums report = HandComputed(rom);
    const QString entry = QStringLiteral("Wrong header checksum: %1 stored, %2 expected; a Game Boy will not start this ROM. \r\n")
                              .arg(Hex2(report.storedHeader), Hex2(report.computedHeader));
    if (!noted) {
        // The open's texts as they always were.
        QCOMPARE(editor.Status(), kLoadedStatus);
        QVERIFY(!editor.ActivityLog().contains(QStringLiteral("header checksum")));
        QCOMPARE(statuses->last(), kLoadedStatus);
        return;
    }
    QCOMPARE(editor.Status(), kWrongHeaderStatus);
    // The loaded status must come just before the note. With fewer than two statuses, the empty
    // string makes the comparison fail instead of indexing out of range.
    QCOMPARE(statuses->size() >= 2 ? (*statuses)[statuses->size() - 2] : QString(), kLoadedStatus);
    // The entry must appear exactly once, be the last thing logged, and come after the "Opened rom
    // " line.
    QCOMPARE(editor.ActivityLog().count(entry), 1);
    QVERIFY(editor.ActivityLog().endsWith(entry));
    QVERIFY(editor.ActivityLog().indexOf(QStringLiteral("Opened rom ")) < editor.ActivityLog().indexOf(entry));
    // Noting reads only.
    QCOMPARE(h.rom.Bytes(), rom);
}

// Each row spoils one byte and sets whether backups are on. Whichever checksum the byte breaks,
// the fix may change only 0x14D..0x14F.
void ChecksumsInWindowTest::fixChecksumsWritesThreeBytesAndUndoPutsThemBack_data() {
    QTest::addColumn<qsizetype>("spoiled");
    QTest::addColumn<bool>("backups");
    QTest::newRow("header checksum, with backups") << qsizetype{0x14D} << true;
    QTest::newRow("header checksum, without backups") << qsizetype{0x14D} << false;
    QTest::newRow("global checksum, with backups") << qsizetype{0x14F} << true;
    QTest::newRow("a level byte, with backups") << qsizetype{0x60AD + 72} << true;
}

void ChecksumsInWindowTest::fixChecksumsWritesThreeBytesAndUndoPutsThemBack() {
    QFETCH(qsizetype, spoiled);
    QFETCH(bool, backups);
    EditorHarness h;
    MainEditor& editor = *h.editor;
    const QByteArray wrong = Flipped(DemoRomBytes(), spoiled);
    h.rom.Write(wrong);
    QTemporaryDir data;
    BackupStore* store = backups ? EnableBackups(editor, data.path()) : nullptr;
    h.Open();
    QAction* fix = Protect(editor).FixChecksumsAction();

    fix->trigger();
    QVERIFY2(h.dialogs.messages.empty(), qPrintable(h.dialogs.LastMessage()));
    const QByteArray fixed = h.rom.Bytes();
    // Every byte that differs between the fixed and spoiled images must lie in 0x14D..0x14F. A
    // failure prints the offset in hex.
    for (qsizetype i = 0; i < fixed.size(); ++i)
        if (fixed[i] != wrong[i]) QVERIFY2(i >= 0x14D && i <= 0x14F, qPrintable(QString::number(i, 16)));
    QCOMPARE(fixed, HandFixed(wrong));
    const HandChecksums now = HandComputed(fixed);
    QCOMPARE(now.storedHeader, now.computedHeader);
    QCOMPARE(now.storedGlobal, now.computedGlobal);
    QCOMPARE(editor.Status(), QStringLiteral("Checksums fixed."));
    const HandChecksums was = HandComputed(wrong);
    // The log gives each stored checksum before and after the fix: the header with two digits, the
    // global with four.
    QVERIFY(editor.ActivityLog().endsWith(QStringLiteral("Fixed checksums: header %1 -> %2, global %3 -> %4. \r\n")
                                              .arg(Hex2(was.storedHeader), Hex2(now.storedHeader),
                                                   Hex(was.storedGlobal, 4), Hex(now.storedGlobal, 4))));
    if (store) {
        // The backup came before the write and holds the file as it was.
        QCOMPARE(store->Backups(h.rom.Path()).size(), 1);
        QCOMPARE(ReadAll(store->Oldest(h.rom.Path())), wrong);
    }

    // Undo writes the three bytes back.
    QCOMPARE(editor.Model().UndoStack().undoText(), QStringLiteral("Fix Checksums"));
    editor.Model().Undo();
    QVERIFY2(h.dialogs.messages.empty(), qPrintable(h.dialogs.LastMessage()));
    QCOMPARE(h.rom.Bytes(), wrong);
    editor.Model().Redo();
    QCOMPARE(h.rom.Bytes(), fixed);

    // Right now: it says so, writes nothing and adds no step.
    const int steps = editor.Model().UndoStack().count();
    fix->trigger();
    QCOMPARE(editor.Status(), QStringLiteral("Checksums are right: nothing written."));
    QVERIFY(editor.ActivityLog().endsWith(QStringLiteral("Checksums are right: header %1, global %2. \r\n")
                                              .arg(Hex2(now.storedHeader), Hex(now.storedGlobal, 4))));
    QCOMPARE(h.rom.Bytes(), fixed);
    QCOMPARE(editor.Model().UndoStack().count(), steps);
    if (store) QCOMPARE(store->Backups(h.rom.Path()).size(), 1);
    QVERIFY(h.dialogs.messages.empty());
}

QTEST_MAIN(ChecksumsInWindowTest)
#include "tst_checksums_in_window.moc"
