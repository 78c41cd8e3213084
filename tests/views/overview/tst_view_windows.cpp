// The View menu's overlays and windows through the real window: the grid and
// the tile numbers over an unchanged level picture, "Show Changes" outlining
// exactly the cells that differ from the original after writes and undos, the
// "Changes" list, and the level overview with its double-click.

#include "support/LevelBytes.h"
#include "support/LevelPicture.h"
#include "support/TestSupport.h"

#include "app/ViewActions.h"
#include "model/backup/BackupStore.h"
#include "model/changes/OriginalChanges.h"
#include "views/canvas/CanvasOverlays.h"
#include "views/level/LevelPanel.h"
#include "views/metatile/MetatileEditor.h"
#include "views/overview/ChangesWindow.h"
#include "views/overview/LevelOverviewWindow.h"
#include "views/widgets/PictureBox.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QUndoStack>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <bitset>
#include <map>
#include <set>

using namespace mossgrove;
using namespace mossgrove::test;

namespace {

using Cells = std::set<std::pair<int, int>>;  // (column, row)

// A double-click as the platform delivers it: press and release, then the double-click and release.
void DoubleClick(QListWidget* list, QListWidgetItem* item) {
    const QPoint at = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

QImage Grab(QWidget* widget) { return widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// The colour `overlay` gives a pixel of colour `under`, as the painter blends it.
QRgb Blended(QRgb under, QColor overlay) {
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(under);
    QPainter painter(&pixel);
    painter.fillRect(0, 0, 1, 1, overlay);
    painter.end();
    return pixel.pixel(0, 0);
}

// An editor with backups in a private folder, the demo ROM open and `level` read.
struct Opened {
    explicit Opened(int level = 3) {
        h.editor->Model().EnableBackups(std::make_unique<BackupStore>(backups.path()));
        h.Open();
        Read(level);
        canvas = h.Find<PictureBox>(QStringLiteral("PicEditor"));
    }
    MainEditor& editor() { return *h.editor; }
    void Read(int level) {
        h.Find<QScrollBar>(QStringLiteral("HScroll1"))->setValue(level);
        h.Find<QPushButton>(QStringLiteral("CMDlvlread"))->click();
    }
    void Write() { h.Find<QPushButton>(QStringLiteral("CMDlvlwrite"))->click(); }
    // View > Level Overview, once it is on the screen; null when it never came.
    LevelOverviewWindow* ShowOverview() {
        editor().Action(QStringLiteral("mnuLevelOverview"))->trigger();
        LevelOverviewWindow* overview = editor().View().Overview();
        return overview && QTest::qWaitForWindowExposed(overview) ? overview : nullptr;
    }
    // Paints a cell with a tile it does not hold, by a click at its middle.
    void Paint(int column, int row) {
        const int zoom = editor().View().Zoom();
        const int tile = (editor().Model().Document().Map()[CellIndex(column, row)] + 1) % 256;
        editor().Model().SelectTile(tile);
        QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(16 * column + 8, 16 * row + 8) * zoom);
    }
    // The cells whose outline shows on the screen: every pixel of the cell's edge in the outline colour.
    Cells OutlinedOnScreen() {
        const QImage shown = Grab(canvas);
        const int zoom = editor().View().Zoom();
        Cells cells;
        for (int row = 0; row < kLevelRows; ++row)
            for (int column = 0; column < kLevelColumns; ++column) {
                int edge = 0;
                for (int i = 0; i < 16 * zoom; ++i) {
                    const int x = 16 * zoom * column, y = 16 * zoom * row;
                    for (const QPoint p : {QPoint(x + i, y), QPoint(x + i, y + 16 * zoom - 1), QPoint(x, y + i),
                                           QPoint(x + 16 * zoom - 1, y + i)})
                        edge += shown.pixel(p) == kChangedCellColor.rgb();
                }
                if (edge == 4 * 16 * zoom)
                    cells.insert({column, row});
                else if (edge != 0)
                    cells.insert({-1, -1});  // partly outlined: matches no expectation
            }
        return cells;
    }

    QTemporaryDir backups;
    EditorHarness h;
    PictureBox* canvas = nullptr;
};

}  // namespace

class ViewWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void overlaysLeaveThePictureAlone_data();
    void overlaysLeaveThePictureAlone();
    void showChangesOutlinesExactlyTheChangedCells();
    void showChangesWithoutBackupsOutlinesNothing();
    void showChangesFollowsTheLevelOnTheCanvasNotTheSelector();
    void changesListFollowsWritesAndUndo();
    void changesListIgnoresAMovedSelector();
    void overviewShowsEveryLevelAndReadsOnDoubleClick();
    void overviewDragMovesALevelAndSwapWithSwapsTwo();
    void overviewSwapNotFinishedIsGivenUp_data();
    void overviewSwapNotFinishedIsGivenUp();
    void overviewDoubleClickNeverSwaps();
    void overviewByKeyboard();
    void overviewTellsReadersWhatItShows();
    void canvasLevelFollowsItsMoveOrSwap_data();
    void canvasLevelFollowsItsMoveOrSwap();
    void overviewPicturesFitTheWindow_data();
    void overviewPicturesFitTheWindow();
};

void ViewWindowsTest::overlaysLeaveThePictureAlone_data() {
    QTest::addColumn<int>("zoom");
    QTest::addRow("1x") << 1;
    QTest::addRow("2x") << 2;
}

void ViewWindowsTest::overlaysLeaveThePictureAlone() {
    QFETCH(int, zoom);
    Opened o;
    MainEditor& editor = o.editor();
    for (int i = 1; i < zoom; ++i) editor.Action(QStringLiteral("mnuZoomIn"))->trigger();
    QAction* grid = editor.Action(QStringLiteral("mnuGrid"));
    QAction* numbers = editor.Action(QStringLiteral("mnuTileNumbers"));
    QVERIFY(grid->isCheckable() && !grid->isChecked());
    QVERIFY(numbers->isCheckable() && !numbers->isChecked());

    const QImage picture = o.canvas->Image().copy();
    const QImage plain = Grab(o.canvas);
    const auto shownPixel = [&](int x, int y) { return plain.pixel(x * zoom, y * zoom); };

    grid->trigger();
    QImage shown = Grab(o.canvas);
    QCOMPARE(o.canvas->Image(), picture);
    for (int y = 0; y < 16 * zoom * kLevelRows; ++y)
        for (int x = 0; x < 16 * zoom * kLevelColumns; ++x) {
            const bool onLine = (x / zoom) % 16 == 0 || (y / zoom) % 16 == 0;
            const QRgb expected = onLine ? Blended(plain.pixel(x, y), kGridColor) : plain.pixel(x, y);
            if (shown.pixel(x, y) != expected) QFAIL(qPrintable(QStringLiteral("grid pixel %1,%2").arg(x).arg(y)));
        }
    grid->trigger();
    QCOMPARE(Grab(o.canvas), plain);

    numbers->trigger();
    shown = Grab(o.canvas);
    QCOMPARE(o.canvas->Image(), picture);
    for (int row = 0; row < kLevelRows; ++row)
        for (int column = 0; column < kLevelColumns; ++column) {
            // White number pixels inside the corner box, the picture everywhere else in the cell.
            int white = 0;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    const QPoint at((16 * column + x) * zoom, (16 * row + y) * zoom);
                    if (x < kTileNumberWidth && y < kTileNumberHeight)
                        white += shown.pixel(at) == kTileNumberText.rgb();
                    else
                        QCOMPARE(shown.pixel(at), shownPixel(16 * column + x, 16 * row + y));
                }
            QVERIFY2(white > 0, qPrintable(QStringLiteral("no number in cell %1,%2").arg(column).arg(row)));
        }
    // Cells holding different numbers show different digits.
    const LevelMap& map = editor.Model().Document().Map();
    const auto digits = [&](int index) {
        QImage box = shown.copy(QRect(QPoint(16 * (index % 9), 16 * (index / 9)) * zoom,
                                      QSize(kTileNumberWidth, kTileNumberHeight) * zoom));
        for (int y = 0; y < box.height(); ++y)
            for (int x = 0; x < box.width(); ++x)
                box.setPixel(x, y, box.pixel(x, y) == kTileNumberText.rgb() ? 0xFFFFFFFF : 0xFF000000);
        return box;
    };
    for (int a = 0; a < kLevelMapSize; ++a)
        for (int b = a + 1; b < kLevelMapSize; ++b)
            QCOMPARE(digits(a) == digits(b), map[a] == map[b]);
}

void ViewWindowsTest::showChangesOutlinesExactlyTheChangedCells() {
    Opened o;
    MainEditor& editor = o.editor();
    QAction* show = editor.Action(QStringLiteral("mnuShowChanges"));
    QVERIFY(show->isCheckable() && !show->isChecked());
    show->trigger();
    const QImage plainCanvas = o.canvas->Image().copy();
    QCOMPARE(o.OutlinedOnScreen(), Cells{});  // no backup yet: nothing differs

    o.Paint(2, 1);
    o.Paint(5, 6);
    QCOMPARE(o.OutlinedOnScreen(), Cells{});  // painted, not written: the file is as it was
    o.Write();
    QCOMPARE(o.OutlinedOnScreen(), (Cells{{2, 1}, {5, 6}}));
    const QImage written = o.canvas->Image().copy();
    QVERIFY(written != plainCanvas);

    o.Paint(0, 0);
    o.Write();
    QCOMPARE(o.OutlinedOnScreen(), (Cells{{0, 0}, {2, 1}, {5, 6}}));
    QCOMPARE(editor.View().Overlays().OutlinedCells().count(), std::size_t{3});

    // Undo of the second write: its cell is the original again.
    QCOMPARE(editor.Model().UndoStack().undoText(), QStringLiteral("Write To Level #3"));
    editor.Model().Undo();
    QCOMPARE(o.OutlinedOnScreen(), (Cells{{2, 1}, {5, 6}}));
    // Back past the first write: nothing differs.
    while (editor.Model().UndoStack().undoText() != QStringLiteral("Write To Level #3")) editor.Model().Undo();
    editor.Model().Undo();
    QCOMPARE(o.OutlinedOnScreen(), Cells{});
    editor.Model().Redo();
    QCOMPARE(o.OutlinedOnScreen(), (Cells{{2, 1}, {5, 6}}));

    // At 3x the outlines are three pixels wide, round the same cells.
    editor.Action(QStringLiteral("mnuZoomIn"))->trigger();
    editor.Action(QStringLiteral("mnuZoomIn"))->trigger();
    QCOMPARE(o.OutlinedOnScreen(), (Cells{{2, 1}, {5, 6}}));
    // Another level, read: its own changes (none).
    o.Read(4);
    QCOMPARE(o.OutlinedOnScreen(), Cells{});
    o.Read(3);
    show->trigger();
    QCOMPARE(o.OutlinedOnScreen(), Cells{});
    QVERIFY(!editor.View().Changes().Active());
}

void ViewWindowsTest::showChangesWithoutBackupsOutlinesNothing() {
    EditorHarness h;  // backups not enabled
    MainEditor& editor = *h.editor;
    h.Open();
    editor.Action(QStringLiteral("mnuShowChanges"))->trigger();
    h.Find<QPushButton>(QStringLiteral("CMDlvlread"))->click();
    editor.Model().SelectTile(200);
    auto* canvas = h.Find<PictureBox>(QStringLiteral("PicEditor"));
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    h.Find<QPushButton>(QStringLiteral("CMDlvlwrite"))->click();
    QVERIFY(h.rom.Bytes() != h.rom.Original());
    QCOMPARE(editor.View().Overlays().OutlinedCells().count(), std::size_t{0});
    QVERIFY(!editor.View().Changes().HasOriginal());
}

void ViewWindowsTest::showChangesFollowsTheLevelOnTheCanvasNotTheSelector() {
    Opened o(4);
    MainEditor& editor = o.editor();
    o.Paint(0, 0);
    o.Write();
    o.Read(3);
    o.Paint(1, 1);  // cell 10
    o.Write();
    editor.Action(QStringLiteral("mnuShowChanges"))->trigger();
    QCOMPARE(o.OutlinedOnScreen(), (Cells{{1, 1}}));

    // The selector moves to level 4 without a read: the canvas still holds level 3.
    o.h.Find<QScrollBar>(QStringLiteral("HScroll1"))->setValue(4);
    o.Paint(6, 6);
    editor.Model().Undo();
    QCOMPARE(editor.Model().Document().Source(), LevelSource::Of(3));
    QCOMPARE(o.OutlinedOnScreen(), (Cells{{1, 1}}));

    // Read, level 4 is on the canvas with its own change; undone, level 3 again.
    o.Read(4);
    QCOMPARE(editor.Model().Document().Source(), LevelSource::Of(4));
    QCOMPARE(o.OutlinedOnScreen(), (Cells{{0, 0}}));
    o.h.Find<QScrollBar>(QStringLiteral("HScroll1"))->setValue(7);
    editor.Model().Undo();
    QCOMPARE(editor.Model().Document().Source(), LevelSource::Of(3));
    QCOMPARE(o.OutlinedOnScreen(), (Cells{{1, 1}}));
    // A blank floor is no level: nothing of any level is outlined on it.
    editor.Model().BlankLevel();
    o.Paint(2, 2);
    editor.Model().Undo();
    QCOMPARE(editor.Model().Document().Source(), LevelSource::Blanked());
    QCOMPARE(o.OutlinedOnScreen(), Cells{});
}

void ViewWindowsTest::changesListFollowsWritesAndUndo() {
    Opened o;
    MainEditor& editor = o.editor();
    editor.Action(QStringLiteral("mnuChanges"))->trigger();
    ChangesWindow* window = editor.View().ChangesView();
    QVERIFY(window && window->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->windowTitle(), QStringLiteral("Changes"));
    QVERIFY(!window->isModal());
    const auto texts = [window] {
        QStringList list;
        for (int i = 0; i < window->List->count(); ++i) list << window->List->item(i)->text();
        return list;
    };
    QCOMPARE(texts(), QStringList{});
    QCOMPARE(window->Summary->text(), QStringLiteral("No backup of this ROM yet, so nothing differs from the original."));

    o.Paint(1, 1);
    o.Write();
    QCOMPARE(texts(), QStringList{QStringLiteral("Level 3")});

    // Metatile 5's entry through the metatile editor.
    MetatileEditor& metatiles = editor.Metatiles();
    editor.Model().SelectTile(5);
    metatiles.CMDTsaEdit->click();
    metatiles.HStsa[0]->setValue((metatiles.HStsa[0]->value() + 1) % 256);
    metatiles.CMDSaveTSA->click();
    QCOMPARE(texts(), (QStringList{QStringLiteral("Level 3"), QStringLiteral("Metatile entry 5")}));

    o.Read(7);
    o.Paint(4, 4);
    o.Write();
    QCOMPARE(texts(), (QStringList{QStringLiteral("Level 3"), QStringLiteral("Level 7"), QStringLiteral("Metatile entry 5")}));
    QVERIFY(window->Summary->text().contains(editor.Model().Backups()->Oldest(o.h.rom.Path())));

    editor.Model().Undo();  // the write of level 7
    QCOMPARE(texts(), (QStringList{QStringLiteral("Level 3"), QStringLiteral("Metatile entry 5")}));

    // A double-click on a level reads it, as one undoable Read.
    const int steps = editor.Model().UndoStack().index();
    window->List->doItemsLayout();
    DoubleClick(window->List, window->List->item(0));
    QCOMPARE(editor.Level().HScroll1->value(), 3);
    QCOMPARE(editor.Model().UndoStack().index(), steps + 1);
    QCOMPARE(editor.Model().UndoStack().undoText(), QStringLiteral("Read Level #3"));
    QCOMPARE(editor.Model().Document().Map(), ReadLevelMap(editor.Rom(), kLevelMapTable, 3));
    // The metatile entry is no level: a double-click there reads nothing.
    DoubleClick(window->List, window->List->item(1));
    QCOMPARE(editor.Model().UndoStack().index(), steps + 1);

    // Closed, the ROM has nothing to list.
    editor.mnuCloseROM_Click();
    QCOMPARE(texts(), QStringList{});
    QCOMPARE(window->Summary->text(), QStringLiteral("No ROM is open."));
    window->close();
    QVERIFY(!editor.View().ListedChanges().Active());
}

// The list names the levels the ROM changed; moving the selector changes
// neither it nor what a double-click reads.
void ViewWindowsTest::changesListIgnoresAMovedSelector() {
    Opened o;
    MainEditor& editor = o.editor();
    o.Paint(1, 1);
    o.Write();
    editor.Action(QStringLiteral("mnuChanges"))->trigger();
    ChangesWindow* window = editor.View().ChangesView();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->List->count(), 1);
    QCOMPARE(window->List->item(0)->text(), QStringLiteral("Level 3"));

    o.h.Find<QScrollBar>(QStringLiteral("HScroll1"))->setValue(4);
    QCOMPARE(window->List->count(), 1);
    QCOMPARE(window->List->item(0)->text(), QStringLiteral("Level 3"));
    o.Read(4);
    o.h.Find<QScrollBar>(QStringLiteral("HScroll1"))->setValue(9);
    window->List->doItemsLayout();
    DoubleClick(window->List, window->List->item(0));
    QCOMPARE(editor.Level().HScroll1->value(), 3);
    QCOMPARE(editor.Model().Document().Source(), LevelSource::Of(3));
    QCOMPARE(editor.Model().Document().Map(), ReadLevelMap(editor.Rom(), kLevelMapTable, 3));
}

void ViewWindowsTest::overviewShowsEveryLevelAndReadsOnDoubleClick() {
    Opened o(1);
    MainEditor& editor = o.editor();
    editor.Action(QStringLiteral("mnuLevelOverview"))->trigger();
    LevelOverviewWindow* overview = editor.View().Overview();
    QVERIFY(overview && overview->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(overview));
    QCOMPARE(overview->windowTitle(), QStringLiteral("Level Overview"));
    QCOMPARE(overview->List->count(), kLevelCount);
    QCOMPARE(overview->Pictures().size(), std::size_t{kLevelCount});
    for (int level = 1; level <= kLevelCount; ++level) {
        QCOMPARE(overview->List->item(level - 1)->text(), QString::number(level));
        QCOMPARE(overview->Pictures()[level - 1], HandDrawnLevel(o.h.rom.Bytes(), level));
    }

    const int steps = editor.Model().UndoStack().index();
    overview->List->doItemsLayout();
    QListWidgetItem* twelve = overview->List->item(11);
    overview->List->scrollToItem(twelve);
    DoubleClick(overview->List, twelve);
    QCOMPARE(editor.Level().HScroll1->value(), 12);
    QCOMPARE(editor.Level().CMDlvlread->text(), QStringLiteral("Read Level #12"));
    QCOMPARE(editor.Model().UndoStack().index(), steps + 1);
    QCOMPARE(editor.Model().UndoStack().undoText(), QStringLiteral("Read Level #12"));
    QCOMPARE(editor.Model().Document().Map(), ReadLevelMap(editor.Rom(), kLevelMapTable, 12));

    // Written, level 12's picture follows the file.
    const QImage before = overview->Pictures()[11];
    o.Paint(3, 3);
    QCOMPARE(overview->Pictures()[11], before);  // only painted so far
    o.Write();
    QVERIFY(overview->Pictures()[11] != before);
    QCOMPARE(overview->Pictures()[11], HandDrawnLevel(o.h.rom.Bytes(), 12));
    editor.Model().Undo();
    QCOMPARE(overview->Pictures()[11], before);

    // The pictures follow the zoom, pixel for pixel.
    const auto shown = [overview](int zoom) {
        return overview->List->item(0)->icon().pixmap(QSize(144, 128) * zoom).toImage().convertToFormat(QImage::Format_RGB32);
    };
    QCOMPARE(overview->List->iconSize(), QSize(144, 128));
    QCOMPARE(shown(1), overview->Pictures()[0]);
    editor.Action(QStringLiteral("mnuZoomIn"))->trigger();
    QCOMPARE(overview->List->iconSize(), QSize(288, 256));
    QCOMPARE(shown(2), overview->Pictures()[0].scaled(288, 256));
}

void ViewWindowsTest::overviewPicturesFitTheWindow_data() {
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<int>("scale");  // 0: the largest that fits, found from the list's size
    QTest::addRow("4x in a large window") << 4 << QSize(1400, 1100) << 4;
    QTest::addRow("2x never past the zoom") << 2 << QSize(1400, 1100) << 2;
    QTest::addRow("4x in the first window") << 4 << QSize() << 0;
    QTest::addRow("3x in a small window") << 3 << QSize(330, 300) << 1;
    QTest::addRow("1x in a tiny window") << 1 << QSize(120, 90) << 1;
}

void ViewWindowsTest::overviewPicturesFitTheWindow() {
    QFETCH(int, zoom);
    QFETCH(QSize, window);
    QFETCH(int, scale);
    Opened o(1);
    MainEditor& editor = o.editor();
    editor.View().SetZoom(zoom);
    LevelOverviewWindow* overview = o.ShowOverview();
    QVERIFY(overview);
    if (window.isValid()) overview->resize(window);
    QListWidget* list = overview->List;
    const QSize level(144, 128);

    const int shownScale = overview->PictureScale();
    QCOMPARE(list->iconSize(), level * shownScale);
    if (scale != 0) {
        QCOMPARE(shownScale, scale);
    } else {
        // A picture and its number fit the list beside a scroll bar; one step larger would not.
        QVERIFY(shownScale >= 1 && shownScale < zoom);
        const QSize room = list->contentsRect().size() -
                           QSize(list->style()->pixelMetric(QStyle::PM_ScrollBarExtent), overview->fontMetrics().height());
        QVERIFY(level.width() * shownScale < room.width() && level.height() * shownScale < room.height());
        QVERIFY(level.width() * (shownScale + 1) > room.width() || level.height() * (shownScale + 1) > room.height());
    }
    // Whole multiples, pixel for pixel.
    const QImage shown = list->item(0)->icon().pixmap(level * shownScale).toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown, overview->Pictures()[0].scaled(level * shownScale));
}

void ViewWindowsTest::overviewDragMovesALevelAndSwapWithSwapsTwo() {
    Opened o(1);
    MainEditor& editor = o.editor();
    LevelOverviewWindow* overview = o.ShowOverview();
    QVERIFY(overview);
    QListWidget* list = overview->List;
    list->doItemsLayout();
    const QByteArray original = o.h.rom.Bytes();
    const auto centre = [list](int level) { return list->visualItemRect(list->item(level - 1)).center(); };
    const int steps = editor.Model().UndoStack().count();

    // Level 2 dragged onto level 4: 3 and 4 move up one. While it is dragged a
    // line shows where it goes: after level 4, at its right edge.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, centre(2));
    QVERIFY(!overview->DropLine->isVisible());
    QTest::mouseMove(list->viewport(), centre(3));
    QVERIFY(overview->DropLine->isVisible());
    QCOMPARE(overview->DropLine->geometry().center().y(), centre(3).y());
    QTest::mouseMove(list->viewport(), centre(4));
    const QRect four = list->visualItemRect(list->item(3));
    QVERIFY(overview->DropLine->geometry().right() == four.right() && overview->DropLine->width() <= 4);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, centre(4));
    QVERIFY(!overview->DropLine->isVisible());
    const QByteArray moved = WithLevelsMoved(original, {{2, 3}, {3, 4}, {4, 2}});
    QCOMPARE(o.h.rom.Bytes(), moved);
    QCOMPARE(editor.Status(), QStringLiteral("Moved level 2 to 4."));
    QCOMPARE(list->currentRow(), 3);  // the moved level stays current
    QCOMPARE(editor.Model().UndoStack().count(), steps + 1);
    QCOMPARE(editor.Model().UndoStack().undoText(), QStringLiteral("Move Level #2 to #4"));
    const QImage fourth = overview->Pictures()[3];
    editor.Model().Undo();
    QCOMPARE(o.h.rom.Bytes(), original);
    QVERIFY(overview->Pictures()[3] != fourth);  // drawn again from the file
    editor.Model().Redo();
    QCOMPARE(overview->Pictures()[3], fourth);
    QCOMPARE(o.h.rom.Bytes(), moved);

    // A click without a drag moves nothing.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre(5));
    QCOMPARE(o.h.rom.Bytes(), moved);

    // "Swap with..." on level 1, then a click on level 6.
    list->setCurrentItem(list->item(0));
    overview->SwapWith->trigger();
    QVERIFY(overview->Summary->text().contains(QStringLiteral("swap level 1")));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre(6));
    // Once no second click follows (which would make it a double-click).
    QCOMPARE(o.h.rom.Bytes(), moved);
    QTRY_COMPARE(o.h.rom.Bytes(), WithLevelsMoved(moved, {{1, 6}, {6, 1}}));
    QCOMPARE(editor.Model().UndoStack().undoText(), QStringLiteral("Swap Levels #1 and #6"));
    QCOMPARE(overview->Summary->text(), QStringLiteral("Double-click a level to read it."));
    QCOMPARE(editor.Status(), QStringLiteral("Swapped levels 1 and 6."));
    // Esc gives up a swap.
    overview->SwapWith->trigger();
    QTest::keyClick(list, Qt::Key_Escape);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre(7));
    QTest::qWait(2 * QApplication::doubleClickInterval());
    QCOMPARE(o.h.rom.Bytes(), WithLevelsMoved(moved, {{1, 6}, {6, 1}}));
    QVERIFY(o.h.dialogs.messages.empty());
}

void ViewWindowsTest::overviewSwapNotFinishedIsGivenUp_data() {
    QTest::addColumn<QString>("cancel");
    QTest::addRow("Esc") << "Esc";
    QTest::addRow("window closed") << "close";
    QTest::addRow("ROM closed and opened again") << "reopen";
    QTest::addRow("a level written in the main window") << "write";
    QTest::addRow("another window takes the keyboard") << "focus";
}

// "Swap with..." on level 1, then something else instead of a second level:
// the swap is given up, and a later single click on level 4 only selects it.
void ViewWindowsTest::overviewSwapNotFinishedIsGivenUp() {
    QFETCH(QString, cancel);
    Opened o(3);
    MainEditor& editor = o.editor();
    editor.show();
    editor.Action(QStringLiteral("mnuLevelOverview"))->trigger();
    LevelOverviewWindow* overview = editor.View().Overview();
    QVERIFY(QTest::qWaitForWindowActive(overview));
    QListWidget* list = overview->List;
    list->setFocus();
    list->doItemsLayout();
    list->setCurrentItem(list->item(0));
    overview->SwapWith->trigger();
    QVERIFY(overview->SwapPending());

    if (cancel == "Esc") {
        QTest::keyClick(list, Qt::Key_Escape);
    } else if (cancel == "close") {
        overview->close();
        editor.Action(QStringLiteral("mnuLevelOverview"))->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(overview));
    } else if (cancel == "reopen") {
        editor.mnuCloseROM_Click();
        o.h.Open();
    } else if (cancel == "write") {
        o.Paint(2, 2);
        o.Write();
    } else {
        // A window of another program, say.
        QLineEdit other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
    }
    QVERIFY(!overview->SwapPending());
    QCOMPARE(overview->Summary->text(), QStringLiteral("Double-click a level to read it."));

    const QByteArray before = o.h.rom.Bytes();
    const int steps = editor.Model().UndoStack().count();
    list->doItemsLayout();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(3)).center());
    QTest::qWait(2 * QApplication::doubleClickInterval());
    QCOMPARE(o.h.rom.Bytes(), before);
    QCOMPARE(editor.Model().UndoStack().count(), steps);
    QCOMPARE(list->currentRow(), 3);
}

// While "Swap with..." waits, a double-click on a level reads it and gives the swap up.
void ViewWindowsTest::overviewDoubleClickNeverSwaps() {
    Opened o(3);
    MainEditor& editor = o.editor();
    LevelOverviewWindow* overview = o.ShowOverview();
    QVERIFY(overview);
    QListWidget* list = overview->List;
    list->doItemsLayout();
    const QByteArray before = o.h.rom.Bytes();
    list->setCurrentItem(list->item(0));
    overview->SwapWith->trigger();
    DoubleClick(list, list->item(3));
    QTest::qWait(2 * QApplication::doubleClickInterval());
    QCOMPARE(o.h.rom.Bytes(), before);
    QVERIFY(!overview->SwapPending());
    QCOMPARE(editor.Model().UndoStack().undoText(), QStringLiteral("Read Level #4"));
    QCOMPARE(editor.Model().Document().Source(), LevelSource::Of(4));
}

// Everything the mouse does, by the keyboard: Enter reads, Ctrl+Up/Down and
// Alt+arrows move the current level one place, Shift+F10 and the Menu key open
// the context menu, and Enter chooses the second level of a swap.
void ViewWindowsTest::overviewByKeyboard() {
    Opened o(9);
    MainEditor& editor = o.editor();
    editor.Action(QStringLiteral("mnuLevelOverview"))->trigger();
    LevelOverviewWindow* overview = editor.View().Overview();
    QVERIFY(QTest::qWaitForWindowActive(overview));
    QListWidget* list = overview->List;
    list->setFocus();
    const QByteArray original = o.h.rom.Bytes();
    QUndoStack& stack = editor.Model().UndoStack();

    list->setCurrentRow(4);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(editor.Model().Document().Source(), LevelSource::Of(5));
    QCOMPARE(stack.undoText(), QStringLiteral("Read Level #5"));
    QCOMPARE(editor.Level().HScroll1->value(), 5);

    // Level 2 one place on, then one more, then one back; each one step, and level 2 stays current.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int from, to;
    } moves[] = {{Qt::Key_Down, Qt::ControlModifier, 2, 3},
                 {Qt::Key_Right, Qt::AltModifier, 3, 4},
                 {Qt::Key_Up, Qt::AltModifier, 4, 3},
                 {Qt::Key_Left, Qt::AltModifier, 3, 2}};
    list->setCurrentRow(1);
    QByteArray expected = original;
    for (const auto& move : moves) {
        const int steps = stack.count();
        QTest::keyClick(list, move.key, move.modifiers);
        expected = WithLevelsMoved(expected, {{move.from, move.to}, {move.to, move.from}});
        QCOMPARE(o.h.rom.Bytes(), expected);
        QCOMPARE(stack.count(), steps + 1);
        QCOMPARE(stack.undoText(), QStringLiteral("Move Level #%1 to #%2").arg(move.from).arg(move.to));
        QCOMPARE(editor.Status(), QStringLiteral("Moved level %1 to %2.").arg(move.from).arg(move.to));
        QCOMPARE(list->currentRow(), move.to - 1);
    }
    QCOMPARE(o.h.rom.Bytes(), original);
    // Nothing before level 1.
    list->setCurrentRow(0);
    const int steps = stack.count();
    QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(stack.count(), steps);

    // The context menu by Shift+F10, and again by the Menu key; "Swap with..."
    // on level 1, the arrow keys to level 3 and Enter.
    for (const QKeyCombination key : {QKeyCombination(Qt::SHIFT, Qt::Key_F10), QKeyCombination(Qt::Key_Menu)}) {
        QTest::keyClick(list, key.key(), key.keyboardModifiers());
        QTRY_VERIFY(overview->ContextMenu->isVisible());
        QVERIFY(overview->ContextMenu->actions().contains(overview->SwapWith));
        overview->ContextMenu->hide();
    }
    QTest::keyClick(list, Qt::Key_Menu);
    QTRY_VERIFY(overview->ContextMenu->isVisible());
    overview->ContextMenu->setActiveAction(overview->SwapWith);
    QTest::keyClick(overview->ContextMenu, Qt::Key_Return);
    QTRY_VERIFY(overview->SwapPending());
    QTest::keyClick(list, Qt::Key_Right);
    QTest::keyClick(list, Qt::Key_Right);
    QCOMPARE(list->currentRow(), 2);
    QCOMPARE(o.h.rom.Bytes(), original);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(o.h.rom.Bytes(), WithLevelsMoved(original, {{1, 3}, {3, 1}}));
    QCOMPARE(stack.undoText(), QStringLiteral("Swap Levels #1 and #3"));
    QVERIFY(!overview->SwapPending());
    QCOMPARE(editor.Status(), QStringLiteral("Swapped levels 1 and 3."));
}

// A reader names the list and each level by what it is, also a level without a mark.
void ViewWindowsTest::overviewTellsReadersWhatItShows() {
    Opened o(1);
    MainEditor& editor = o.editor();
    LevelOverviewWindow* overview = o.ShowOverview();
    QVERIFY(overview);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(overview->List);
    QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Levels"));
    QAccessibleTableInterface* table = list->tableInterface();
    QVERIFY(table);
    QStringList names;
    for (int row = 0; row < table->rowCount(); ++row)
        for (int column = 0; column < table->columnCount(); ++column)
            if (QAccessibleInterface* cell = table->cellAt(row, column)) names << cell->text(QAccessible::Name);
    QCOMPARE(names.size(), kLevelCount);
    QCOMPARE(names[2], QStringLiteral("Level 3"));
    QCOMPARE(names[85], QStringLiteral("Level 86"));
    // The picture's caption stays the bare number.
    QCOMPARE(overview->List->item(2)->text(), QStringLiteral("3"));

    editor.Action(QStringLiteral("mnuChanges"))->trigger();
    ChangesWindow* changes = editor.View().ChangesView();
    QVERIFY(QTest::qWaitForWindowExposed(changes));
    QCOMPARE(QAccessible::queryAccessibleInterface(changes->List)->text(QAccessible::Name), QStringLiteral("Changes"));
}

void ViewWindowsTest::canvasLevelFollowsItsMoveOrSwap_data() {
    QTest::addColumn<bool>("swap");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("held");       // the level on the canvas before
    QTest::addColumn<int>("heldAfter");  // the number it is stored under after
    QTest::addRow("canvas level moved on") << false << 2 << 4 << 2 << 4;
    QTest::addRow("canvas level moved back") << false << 5 << 2 << 5 << 2;
    QTest::addRow("canvas level shifted by another's move") << false << 2 << 4 << 3 << 2;
    QTest::addRow("canvas level outside the move") << false << 2 << 4 << 7 << 7;
    QTest::addRow("canvas level swapped") << true << 2 << 5 << 5 << 2;
    QTest::addRow("canvas level outside the swap") << true << 2 << 5 << 3 << 3;
}

// Moving or swapping the level on the canvas takes the canvas, the selector and
// Read/Write along in the same step; a write then stores the canvas where its
// level now is, and Show Changes outlines that level's changes.
void ViewWindowsTest::canvasLevelFollowsItsMoveOrSwap() {
    QFETCH(bool, swap);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, held);
    QFETCH(int, heldAfter);
    Opened o(held);
    MainEditor& editor = o.editor();
    EditorModel& model = editor.Model();
    LevelPanel& panel = editor.Level();
    const QByteArray original = o.h.rom.Bytes();
    const LevelMap storedThere = ReadLevelMap(editor.Rom(), kLevelMapTable, heldAfter);
    o.Paint(1, 1);  // not written: it goes where the level goes
    const LevelMap painted = model.Document().Map();
    const int steps = model.UndoStack().count();
    const auto expectHeld = [&](int level) {
        QCOMPARE(model.Document().Source(), LevelSource::Of(level));
        QCOMPARE(panel.HScroll1->value(), level);
        QCOMPARE(panel.CMDlvlread->text(), QStringLiteral("Read Level #%1").arg(level));
        QCOMPARE(panel.CMDlvlwrite->text(), QStringLiteral("Write To Level #%1").arg(level));
        QCOMPARE(model.Document().Map(), painted);
    };

    QVERIFY((swap ? model.SwapLevels(a, b) : model.MoveLevel(a, b)).ok());
    const QByteArray reordered = o.h.rom.Bytes();
    QVERIFY(reordered != original);
    expectHeld(heldAfter);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(model.UndoStack().count(), steps + 1);
    model.Undo();
    QCOMPARE(o.h.rom.Bytes(), original);
    expectHeld(held);
    if (QTest::currentTestFailed()) return;
    model.Redo();
    QCOMPARE(o.h.rom.Bytes(), reordered);
    expectHeld(heldAfter);
    if (QTest::currentTestFailed()) return;

    // Show Changes: the cells where the level now stored there differs from the original's.
    editor.Action(QStringLiteral("mnuShowChanges"))->trigger();
    const LevelMap storedNow = ReadLevelMap(editor.Rom(), kLevelMapTable, heldAfter);
    std::bitset<kLevelMapSize> differing;
    for (std::size_t i = 0; i < differing.size(); ++i) differing[i] = storedThere[i] != storedNow[i];
    QCOMPARE(editor.View().Overlays().OutlinedCells(), differing);

    // Write stores the canvas over its own level and leaves every other as reordered.
    std::vector<LevelMap> maps;
    for (int level = 1; level <= kLevelCount; ++level) maps.push_back(ReadLevelMap(editor.Rom(), kLevelMapTable, level));
    o.Write();
    for (int level = 1; level <= kLevelCount; ++level)
        QCOMPARE(ReadLevelMap(editor.Rom(), kLevelMapTable, level), level == heldAfter ? painted : maps[level - 1]);
}

QTEST_MAIN(ViewWindowsTest)
#include "tst_view_windows.moc"
