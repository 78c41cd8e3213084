// Metatile usage and the tile art through the window's menus: View > "Find
// Metatile..." and its double-click reading the level, Edit > "Replace
// Metatile..." with its count before the write, a pixel painted in Edit >
// "Tile Art...", saved, seen in the palette, on the canvas and in the
// previews, then undone, and the tiles exported and imported through the File
// menu. (The usage note and the art window on their own: tst_tile_art.)

#include "app/TileArtActions.h"
#include "model/backup/BackupStore.h"
#include "model/tileart/MetatileUsage.h"
#include "model/tileart/TilesPng.h"
#include "support/TestSupport.h"
#include "views/tileart/MetatileUsage.h"
#include "views/canvas/LevelCanvas.h"
#include "views/canvas/TileSelector.h"
#include "views/level/LevelPanel.h"
#include "views/metatile/MetatileEditor.h"
#include "views/tileart/FindMetatileWindow.h"
#include "views/tileart/ReplaceMetatileDialog.h"
#include "views/tileart/TileArtCanvas.h"
#include "views/tileart/TileArtWindow.h"
#include "views/widgets/PictureBox.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolTip>
#include <QtTest>
#include <set>

using namespace mossgrove;
using namespace mossgrove::test;

namespace {

// Expected colours for shades 0 to 3, indexed by shade; the pictures are checked against them, and
// the exported PNG's colour table must hold exactly these four in this order.
const QRgb kColour[4] = {qRgb(252, 232, 140), qRgb(220, 180, 92), qRgb(152, 124, 60), qRgb(76, 60, 28)};

// Start of a tile's 16-byte pattern: tiles up to 128 count upward from the base and tiles above
// 128 count back from it, so tile 7 starts at 0x9000 + 112, tile 128 at 0x9000 + 2048 and tile 129
// at 0x9000 - 2032.
int PatternAt(int tile) { return 0x9000 + 16 * (tile <= 128 ? tile : tile - 256); }
// Shade 0 to 3 of pixel (x, y): row y is two bytes, and bit 7 - x of the second byte gives the
// value's high bit while the same bit of the first gives its low bit; for x = 5 both bytes are
// shifted right by 2.
int PixelIn(const QByteArray& rom, int tile, int x, int y) {
    const auto low = std::uint8_t(rom[PatternAt(tile) + 2 * y]), high = std::uint8_t(rom[PatternAt(tile) + 2 * y + 1]);
    return ((high >> (7 - x)) & 1) << 1 | ((low >> (7 - x)) & 1);
}

// An editor with backups in a private folder and the demo ROM open.
struct Opened {
    // Backups are enabled before Open so the opened ROM is handled with them; backups is declared
    // before h, so its folder exists here and is removed only after the editor is destroyed.
    Opened() {
        h.editor->Model().EnableBackups(std::make_unique<BackupStore>(backups.path()));
        h.Open();
    }
    MainEditor& editor() { return *h.editor; }
    // Reads a level as the user does, through the level selector and the Read button, so the step
    // lands on the undo stack.
    void Read(int level) {
        editor().Level().HScroll1->setValue(level);
        editor().Level().CMDlvlread->click();
    }
    // Makes a metatile the current one; the find list, the replace dialog's From and the tile art
    // all follow this value.
    void Select(int metatile) { editor().Tiles().ManualTileNo->setValue(metatile); }

    QTemporaryDir backups;
    EditorHarness h;
};

}  // namespace

// Each slot builds its own Opened, so every test starts from a freshly opened copy of the demo
// ROM.
class TileArtActionsTest : public QObject {
    Q_OBJECT
private slots:
    void findListsEveryCellAndADoubleClickReadsItsLevel();
    void replaceCountsFirstThenWritesAllLevelsAsOneStep();
    void pixelPaintedSavedSeenEverywhereAndUndone();
    void tilesExportedAndImportedThroughTheFileMenu();
};

void TileArtActionsTest::findListsEveryCellAndADoubleClickReadsItsLevel() {
    Opened o;
    const QByteArray rom = o.h.rom.Bytes();
    // A metatile that level 5 uses, in a cell away from the first.
    int cell = 40;
    // Level maps are 72 bytes each, level n at 0x60AD + 72 * (n - 1), so 72 * 4 is level 5; cell
    // 40 is row 4, column 4 with nine cells per row.
    const int metatile = std::uint8_t(rom[0x60AD + 72 * 4 + cell]);
    o.Select(metatile);
    o.editor().Action(QStringLiteral("mnuFindMetatile"))->trigger();
    FindMetatileWindow* find = o.editor().TileArt().FindWindow();
    QVERIFY(find && find->isVisible());
    // The expected totals are counted straight from the ROM bytes rather than taken from the
    // window.
    const auto [cells, levels] = UsageIn(rom, metatile);
    QCOMPARE(find->List->count(), cells);
    QVERIFY(find->Summary->text().contains(QStringLiteral("%1 cells of %2 levels").arg(cells).arg(levels)));
    QListWidgetItem* wanted = nullptr;
    // Every listed item must point, through its level and cell roles, at a ROM byte that really
    // holds the metatile; the loop also picks out the level 5, cell 40 entry.
    for (int i = 0; i < find->List->count(); ++i) {
        QListWidgetItem* item = find->List->item(i);
        const int level = item->data(FindMetatileWindow::kLevelRole).toInt();
        const int at = item->data(FindMetatileWindow::kCellRole).toInt();
        QCOMPARE(std::uint8_t(rom[0x60AD + 72 * (level - 1) + at]), std::uint8_t(metatile));
        if (level == 5 && at == cell) wanted = item;
    }
    QVERIFY(wanted);
    // Row and column come from the cell index with nine columns: 40 gives "Level 5, row 4, column
    // 4".
    QCOMPARE(wanted->text(), QStringLiteral("Level 5, row %1, column %2").arg(cell / 9).arg(cell % 9));

    QSignalSpy chosen(&o.editor().TileArt(), &TileArtActions::cellChosen);
    // Scrolled into view first, since the centre of an item lying outside the viewport could not
    // be clicked.
    find->List->scrollToItem(wanted);
    const QPoint at = find->List->visualItemRect(wanted).center();
    QTest::mouseClick(find->List->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(find->List->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // The double-click moves the level selector and reads that level as an undoable step, so the
    // document's map matches level 5 as stored.
    QCOMPARE(o.editor().Level().HScroll1->value(), 5);
    QCOMPARE(o.editor().Model().UndoStack().undoText(), QStringLiteral("Read Level #5"));
    QCOMPARE(o.editor().Model().Document().Map(), ReadLevelMap(o.editor().Rom(), kLevelMapTable, 5));
    QCOMPARE(chosen.count(), 1);
    // The signal carries the level and then the cell index.
    QCOMPARE(chosen.at(0).at(0).toInt(), 5);
    QCOMPARE(chosen.at(0).at(1).toInt(), cell);
    // The canvas's cell cursor is on the chosen cell.
    QCOMPARE(o.editor().Canvas().CursorCell(), QPoint(cell % 9, cell / 9));

    // Another current metatile: the list follows.
    o.Select((metatile + 1) % 256);
    // The modulo wraps 255 to 0; the list is rebuilt for the new current metatile without
    // reopening the window.
    QCOMPARE(find->List->count(), UsageIn(rom, (metatile + 1) % 256).first);
}

void TileArtActionsTest::replaceCountsFirstThenWritesAllLevelsAsOneStep() {
    Opened o;
    const QByteArray rom = o.h.rom.Bytes();
    // Level 10 is index 9 in the 72-byte map table; cell 30 there gives a metatile that is surely
    // in use.
    const int from = std::uint8_t(rom[0x60AD + 72 * 9 + 30]);  // used by level 10
    // Adding 3 modulo 256 always yields a different metatile, so the replacement changes bytes.
    const int to = (from + 3) % 256;
    const auto [cells, levels] = UsageIn(rom, from);
    o.Select(from);
    o.editor().TileArt().ReplaceAction()->trigger();
    ReplaceMetatileDialog* dialog = o.editor().TileArt().ReplaceDialog();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->From->value(), from);
    // From starts at the current metatile and To at the same value, so Replace stays off until To
    // differs.
    QVERIFY(!dialog->ReplaceButton->isEnabled());  // from == to
    dialog->To->setValue(to);
    dialog->InAllLevels->setChecked(true);
    QCOMPARE(dialog->Count->text(), QStringLiteral("%1 cells in %2 levels will change, in one write into the ROM.")
                                        .arg(cells)
                                        .arg(levels));
    // The dialog only counts; nothing reaches the ROM before Replace is pressed.
    QCOMPARE(o.h.rom.Bytes(), rom);  // nothing written while the dialog counts
    const int steps = o.editor().Model().UndoStack().count();
    QTest::mouseClick(dialog->ReplaceButton, Qt::LeftButton);
    // Waits until the dialog is gone or hidden, as the write may close it after the click returns.
    QTRY_VERIFY(!o.editor().TileArt().ReplaceDialog() || !o.editor().TileArt().ReplaceDialog()->isVisible());
    const QByteArray after = o.h.rom.Bytes();
    int changed = 0;
    // Every byte that differs must lie in the 86 levels of 72-byte maps and now hold the new
    // metatile; with changed equal to cells, each use was replaced and nothing else touched.
    for (qsizetype i = 0; i < rom.size(); ++i) {
        if (rom[i] == after[i]) continue;
        ++changed;
        QVERIFY(i >= 0x60AD && i < 0x60AD + 86 * 72);
        QCOMPARE(std::uint8_t(after[i]), std::uint8_t(to));
    }
    QCOMPARE(changed, cells);
    // All levels written make exactly one step, so a single undo restores the whole ROM.
    QCOMPARE(o.editor().Model().UndoStack().count(), steps + 1);
    o.editor().Model().Undo();
    QCOMPARE(o.h.rom.Bytes(), rom);

    // In the level in memory: the level changes, the ROM does not.
    o.Read(10);
    o.editor().TileArt().ReplaceAction()->trigger();
    dialog = o.editor().TileArt().ReplaceDialog();
    dialog->To->setValue(to);
    const LevelMap read = o.editor().Model().Document().Map();
    const int here = int(std::count(read.begin(), read.end(), from));
    // Singular for one cell: a count of 1 reads "1 cell of the level in memory will change."
    QCOMPARE(dialog->Count->text(), QStringLiteral("%1 %2 of the level in memory will change.")
                                        .arg(here)
                                        .arg(here == 1 ? "cell" : "cells"));
    QTest::mouseClick(dialog->ReplaceButton, Qt::LeftButton);
    // Cells that held From now hold To and every other cell keeps its read value.
    for (std::size_t i = 0; i < read.size(); ++i)
        QCOMPARE(o.editor().Model().Document().Map()[i], read[i] == from ? std::uint8_t(to) : read[i]);
    // The ROM still equals the opened bytes, since the level in memory is not written here.
    QCOMPARE(o.h.rom.Bytes(), rom);
    QCOMPARE(o.editor().Model().UndoStack().undoText(), QStringLiteral("Replace Metatile"));
}

void TileArtActionsTest::pixelPaintedSavedSeenEverywhereAndUndone() {
    Opened o;
    o.editor().show();
    QVERIFY(QTest::qWaitForWindowExposed(&o.editor()));
    const QByteArray rom = o.h.rom.Bytes();
    // A palette metatile (so it is in the palette) that level 1 uses, on the canvas.
    o.Read(1);
    const LevelMap map = o.editor().Model().Document().Map();
    int cell = 0;
    while (map[std::size_t(cell)] >= 56) ++cell;
    const int metatile = map[std::size_t(cell)];
    o.Select(metatile);
    // Opens the metatile in its editor so its preview picture is drawn and can be checked below.
    o.editor().Metatiles().CMDTsaEdit->click();
    // Each metatile's tile numbers are four bytes with the top-left first; for metatile 9 the
    // entry at 32 is read instead.
    const int tile = std::uint8_t(rom[0x3CFE + 4 * (metatile == 9 ? 32 : metatile)]);  // its top-left quarter
    const int x = 5, y = 2;
    const int old = PixelIn(rom, tile, x, y);
    // Adding 2 modulo 4 always differs from the old shade: 0 gives 2, 3 gives 1.
    const int value = (old + 2) % 4;

    o.editor().Action(QStringLiteral("mnuTileArt"))->trigger();
    TileArtWindow* art = o.editor().TileArt().ArtWindow();
    QVERIFY(art && art->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(art));
    // The art window opens on the top-left tile of the current metatile.
    QCOMPARE(art->ShownTiles().front(), tile);
    QVERIFY(art->Canvas->width() >= 16 * 16);  // 16 screen pixels per game pixel, 16 game pixels
    QVERIFY(art->Usage->text().contains(QStringLiteral("Pattern %1: used by").arg(tile)));
    // Key 1 picks shade 0, so for value 2 the key pressed is 3.
    QTest::keyClick(art->Canvas, Qt::Key(Qt::Key_1 + value));
    QCOMPARE(art->Shade(), value);
    QTest::mouseClick(art->Canvas, Qt::LeftButton, Qt::NoModifier, TileArtCanvas::CentreOf({x, y}));
    QCOMPARE(art->Canvas->Picture().pixel(x, y), kColour[value]);
    // Drawing only changes the window's picture; the ROM waits for Save.
    QCOMPARE(o.h.rom.Bytes(), rom);  // drawing writes nothing
    QVERIFY(art->SaveButton->isEnabled());
    QVERIFY(art->Usage->text().contains(QStringLiteral("changed, not saved")));

    QTest::mouseClick(art->SaveButton, Qt::LeftButton);
    const QByteArray after = o.h.rom.Bytes();
    QCOMPARE(PixelIn(after, tile, x, y), value);
    // Only the two bytes of row y of that pattern may change: for y = 2 these are PatternAt(tile)
    // + 4 and + 5.
    for (qsizetype i = 0; i < rom.size(); ++i)
        if (rom[i] != after[i]) QVERIFY(i == PatternAt(tile) + 2 * y || i == PatternAt(tile) + 2 * y + 1);
    QVERIFY(!art->SaveButton->isEnabled());
    QCOMPARE(o.editor().Model().UndoStack().undoText(), QStringLiteral("Save Pattern"));

    // Checks the one pixel in every view: the palette at 18 pixels per metatile with 7 per row,
    // the canvas at 16 per cell with 9 per row, the preview at twice the size, and the art canvas;
    // metatile 10 puts it at palette pixel (59, 20).
    const auto shows = [&](int shade) {
        const QRgb colour = kColour[shade];
        const QImage& palette = o.editor().Tiles().PicTileBox->Image();
        const QImage& canvas = o.editor().Canvas().PicEditor->Image();
        const QImage& preview = o.editor().Metatiles().PicTSAEdit->Image();
        return palette.pixel(18 * (metatile % 7) + x, 18 * (metatile / 7) + y) == colour &&
               canvas.pixel(16 * (cell % 9) + x, 16 * (cell / 9) + y) == colour &&
               preview.pixel(2 * x, 2 * y) == colour && art->Canvas->Picture().pixel(x, y) == colour;
    };
    QVERIFY(shows(value));

    // Undo writes the old bytes back and every view must redraw with the old shade.
    o.editor().Model().Undo();  // what Edit > "Undo" runs
    QCOMPARE(o.h.rom.Bytes(), rom);
    const QImage& palette = o.editor().Tiles().PicTileBox->Image();
    QCOMPARE(palette.pixel(18 * (metatile % 7) + x, 18 * (metatile / 7) + y), kColour[old]);
    QCOMPARE(o.editor().Canvas().PicEditor->Image().pixel(16 * (cell % 9) + x, 16 * (cell / 9) + y), kColour[old]);
    QCOMPARE(art->Canvas->Picture().pixel(x, y), kColour[old]);
    QCOMPARE(o.editor().Metatiles().PicTSAEdit->Image().pixel(2 * x, 2 * y), kColour[old]);
    // Redo rewrites the saved pixel and the same four views must show it again.
    o.editor().Model().Redo();
    QVERIFY(shows(value));
}

void TileArtActionsTest::tilesExportedAndImportedThroughTheFileMenu() {
    Opened o;
    const QByteArray rom = o.h.rom.Bytes();
    const QString png = o.h.rom.Folder() + QStringLiteral("/tiles.png");
    // The harness answers the next file dialog with this path instead of asking.
    o.h.dialogs.fileAnswers.push_back(png);
    o.editor().TileArt().ExportTilesAction()->trigger();
    QCOMPARE(o.h.dialogs.fileRequests.back().defaultSuffix, QStringLiteral("png"));
    QImage image(png);
    // 16 by 16 tiles of 8 by 8 pixels, so all 256 tiles, stored as indices into the four colours.
    QCOMPARE(image.size(), QSize(128, 128));
    QCOMPARE(image.format(), QImage::Format_Indexed8);
    QCOMPARE(image.colorTable(), (QList<QRgb>{kColour[0], kColour[1], kColour[2], kColour[3]}));
    // Tile t sits at column t % 16 and row t / 16; tiles 128 and 129 lie on both sides of
    // PatternAt's split, and tile 129 starts at pixel (8, 64).
    for (int tile : {0, 1, 128, 129, 255})
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                QCOMPARE(image.pixelIndex(tile % 16 * 8 + x, tile / 16 * 8 + y), PixelIn(rom, tile, x, y));

    // Unchanged: nothing written, no step.
    const int steps = o.editor().Model().UndoStack().count();
    // Importing the very picture just exported changes no pattern, so neither a write nor a step
    // is made.
    o.h.dialogs.fileAnswers.push_back(png);
    o.editor().TileArt().ImportTilesAction()->trigger();
    QCOMPARE(o.h.rom.Bytes(), rom);
    QCOMPARE(o.editor().Model().UndoStack().count(), steps);

    // One pixel of tile 7 changed: its row is written, as one step "Import Tiles".
    const int old = image.pixelIndex(7 * 8 + 1, 4);
    image.setPixel(7 * 8 + 1, 4, uint(3 - old));
    QVERIFY(image.save(png));
    o.h.dialogs.fileAnswers.push_back(png);
    o.editor().TileArt().ImportTilesAction()->trigger();
    const QByteArray after = o.h.rom.Bytes();
    QCOMPARE(PixelIn(after, 7, 1, 4), 3 - old);
    for (qsizetype i = 0; i < rom.size(); ++i)
        if (rom[i] != after[i]) QVERIFY(i == PatternAt(7) + 8 || i == PatternAt(7) + 9);
    QCOMPARE(o.editor().Model().UndoStack().undoText(), QStringLiteral("Import Tiles"));
    QVERIFY(o.editor().Status().contains(QStringLiteral("1 pattern changed")));

    // A refused picture: the first wrong pixel is named and nothing is written.
    QImage wrong = image.convertToFormat(QImage::Format_RGB32);
    wrong.setPixel(9, 10, qRgb(1, 2, 3));
    QVERIFY(wrong.save(png));
    const std::size_t messages = o.h.dialogs.messages.size();
    o.h.dialogs.fileAnswers.push_back(png);
    o.editor().TileArt().ImportTilesAction()->trigger();
    // The ROM is still as the accepted import left it.
    QCOMPARE(o.h.rom.Bytes(), after);
    QCOMPARE(o.h.dialogs.messages.size(), messages + 1);
    QVERIFY2(o.h.dialogs.LastMessage().contains(QStringLiteral("pixel (9, 10)")), qPrintable(o.h.dialogs.LastMessage()));
    QVERIFY(o.h.dialogs.LastMessage().contains(QStringLiteral("Nothing was written")));

    // The refused import made no step, so one undo removes the "Import Tiles" step and restores
    // the opened bytes.
    o.editor().Model().Undo();
    QCOMPARE(o.h.rom.Bytes(), rom);
}

QTEST_MAIN(TileArtActionsTest)
#include "tst_tile_art_actions.moc"
