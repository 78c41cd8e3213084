// Another program changes, replaces or deletes the open ROM file: the status
// line says so, the graphics follow the file, and the level in memory stays
// until the user reads it again. Mossgrove's own writes do not count.

#include "support/FileSupport.h"
#include "support/TestSupport.h"

#include "model/core/RomLayout.h"
#include "model/core/RomWatcher.h"
#include "views/canvas/TileSelector.h"
#include "views/level/LevelPanel.h"
#include "views/metatile/MetatileEditor.h"
#include "views/widgets/PictureBox.h"

#include <QAction>
#include <QFile>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <cstdio>

using namespace mossgrove;
using namespace mossgrove::test;

namespace {

const QString kChanged = QStringLiteral("ROM file changed by another program: graphics reloaded, level kept.");
const QString kReplaced = QStringLiteral("ROM file replaced by another program: editing the new file, level kept.");
const QString kReplacedByOther = QStringLiteral("ROM file replaced by one Mossgrove cannot edit: closed, level kept.");
const QString kRemoved = QStringLiteral("ROM file deleted or moved by another program: closed, level kept.");

// Palette cells of metatiles 0 (floor) and 1 (teleporter).
const QPoint kFloorCell(0, 0);
const QPoint kTeleporterCell(18, 0);

// The demo ROM with metatile 0 drawn like metatile 1, and level 1's map all walls.
QByteArray ChangedRom() {
    QByteArray bytes = DemoRomBytes();
    for (int k = 0; k < kMetatileEntrySize; ++k) bytes[MetatileOffset(0) + k] = bytes[MetatileOffset(1) + k];
    for (int i = 0; i < kLevelMapSize; ++i) bytes[LevelMapOffset(kLevelMapTable, 1) + i] = 2;
    return bytes;
}

// Puts `bytes` at `path` the way saving programs do: a new file renamed over the old.
void ReplaceFile(const QString& path, const QByteArray& bytes) {
    const QString incoming = path + QStringLiteral(".incoming");
    QVERIFY(WriteAll(incoming, bytes));
    QCOMPARE(std::rename(QFile::encodeName(incoming).constData(), QFile::encodeName(path).constData()), 0);
}

struct Window {
    EditorHarness h;

    Window() {
        h.editor->show();
        if (!QTest::qWaitForWindowExposed(h.editor.get())) qFatal("window not exposed");
        h.Open();
        Read(1);
    }
    MainEditor& editor() { return *h.editor; }
    QImage Palette() { return editor().Tiles().PicTileBox->Image(); }
    bool FloorLooksLikeTeleporter() { return SameCell(Palette(), kFloorCell, Palette(), kTeleporterCell); }
    LevelMap Map() { return editor().Model().Document().Map(); }
    void Read(int level) {
        editor().Level().HScroll1->setValue(level);
        QTest::mouseClick(editor().Level().CMDlvlread, Qt::LeftButton);
    }
    void Write(int level) {
        editor().Level().HScroll1->setValue(level);
        QTest::mouseClick(editor().Level().CMDlvlwrite, Qt::LeftButton);
    }
    // Long enough for a notification to arrive and be looked at.
    static void Settle() { QTest::qWait(RomWatcher::kSettleMs * 4); }
};

}  // namespace

class OutsideChangesTest : public QObject {
    Q_OBJECT
private slots:
    void changeReloadsGraphicsAndKeepsTheLevel();
    void ownWritesAndSameBytesDoNotCount();
    void replaceFollowsTheFileAtThePath();
    void replaceByAnotherFileClosesTheRom();
    void deleteClosesTheRom();
    void deleteThenCreateIsAReplace();
};

void OutsideChangesTest::changeReloadsGraphicsAndKeepsTheLevel() {
    Window w;
    const LevelMap level1 = w.Map();
    QVERIFY(!w.FloorLooksLikeTeleporter());

    w.h.rom.Write(ChangedRom());  // the same file, rewritten in place
    QTRY_COMPARE(w.editor().Status(), kChanged);
    QTRY_VERIFY(w.FloorLooksLikeTeleporter());
    QVERIFY(w.editor().ActivityLog().contains(kChanged));
    QCOMPARE(w.Map(), level1);
    QVERIFY(w.editor().Rom().IsOpen());

    // Reading the level again is the user's choice, and gives the file's version.
    w.Read(1);
    QCOMPARE(w.Map()[0], std::uint8_t{2});
    QCOMPARE(w.Map()[kLevelMapSize - 1], std::uint8_t{2});
}

void OutsideChangesTest::ownWritesAndSameBytesDoNotCount() {
    Window w;
    w.Write(2);
    QTest::mouseClick(w.editor().Metatiles().CMDSaveTSA, Qt::LeftButton);
    w.h.rom.Write(w.h.rom.Bytes());  // rewritten with the same bytes
    const QString marker = QStringLiteral("marker");
    w.editor().SetStatus(marker);
    Window::Settle();
    QCOMPARE(w.editor().Status(), marker);
    QVERIFY(!w.editor().ActivityLog().contains(QStringLiteral("another program")));

    // After its own writes, a real change is still seen.
    w.h.rom.Write(ChangedRom());
    QTRY_COMPARE(w.editor().Status(), kChanged);

    // A closed ROM is not watched.
    w.editor().Action(QStringLiteral("mnuCloseROM"))->trigger();
    w.editor().SetStatus(marker);
    w.h.rom.Write(DemoRomBytes());
    Window::Settle();
    QCOMPARE(w.editor().Status(), marker);
}

// The descriptor would still reach the old file, which nobody sees any more; the
// file now at the path is opened instead, so the next write lands where the user looks.
void OutsideChangesTest::replaceFollowsTheFileAtThePath() {
    Window w;
    const LevelMap level1 = w.Map();
    ReplaceFile(w.h.rom.Path(), ChangedRom());
    QTRY_COMPARE(w.editor().Status(), kReplaced);
    QTRY_VERIFY(w.FloorLooksLikeTeleporter());
    QCOMPARE(w.Map(), level1);
    QCOMPARE(w.editor().Model().Session().OpenPath(), w.h.rom.Path());
    QVERIFY(w.editor().Level().CMDlvlwrite->isEnabled());

    w.Write(3);
    const QByteArray onDisk = w.h.rom.Bytes();
    QCOMPARE(onDisk.mid(LevelMapOffset(kLevelMapTable, 3), kLevelMapSize),
             QByteArray(reinterpret_cast<const char*>(level1.data()), kLevelMapSize));
    QCOMPARE(onDisk.mid(MetatileOffset(0), 4), ChangedRom().mid(MetatileOffset(0), 4));

    // The new file is watched in turn.
    ReplaceFile(w.h.rom.Path(), DemoRomBytes());
    QTRY_COMPARE(w.editor().Status(), kReplaced);
    QTRY_VERIFY(!w.FloorLooksLikeTeleporter());
    w.h.rom.Write(ChangedRom());
    QTRY_COMPARE(w.editor().Status(), kChanged);
}

void OutsideChangesTest::replaceByAnotherFileClosesTheRom() {
    Window w;
    const LevelMap level1 = w.Map();
    ReplaceFile(w.h.rom.Path(), QByteArray(0x10000, '\x11'));
    QTRY_COMPARE(w.editor().Status(), kReplacedByOther);
    QCOMPARE(w.h.dialogs.LastMessage(), kWrongRom);
    QVERIFY(!w.editor().Rom().IsOpen());
    QVERIFY(!w.editor().Level().CMDlvlwrite->isEnabled());
    QVERIFY(!w.editor().Action(QStringLiteral("mnuReloadGFX"))->isEnabled());
    QCOMPARE(w.Map(), level1);
}

void OutsideChangesTest::deleteClosesTheRom() {
    Window w;
    const LevelMap level1 = w.Map();
    QVERIFY(QFile::remove(w.h.rom.Path()));
    QTRY_COMPARE(w.editor().Status(), kRemoved);
    QVERIFY(!w.editor().Rom().IsOpen());
    QVERIFY(!w.editor().Level().CMDlvlwrite->isEnabled());
    QCOMPARE(w.Map(), level1);
    QVERIFY(w.h.dialogs.messages.empty());
}

// Some programs save by deleting the file and writing a new one.
void OutsideChangesTest::deleteThenCreateIsAReplace() {
    Window w;
    QVERIFY(QFile::remove(w.h.rom.Path()));
    w.h.rom.Write(ChangedRom());
    QTRY_COMPARE(w.editor().Status(), kReplaced);
    QTRY_VERIFY(w.FloorLooksLikeTeleporter());
    QVERIFY(w.editor().Rom().IsOpen());
}

QTEST_MAIN(OutsideChangesTest)
#include "tst_outside_changes.moc"
