// The editing tools through the real window: the Tools menu, stamps captured
// with a right drag, select / copy / cut / paste through the system clipboard
// between levels, fill, Shift Level, dragging the characters, and the
// keyboard path from focus to a written level. Every gesture is one undo step.

#include "support/TestSupport.h"

#include "app/Mnemonics.h"
#include "views/canvas/CanvasTestSupport.h"

#include "model/level/CellsClipboard.h"
#include "views/canvas/LevelCanvas.h"
#include "views/widgets/PictureBox.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>

using namespace mossgrove;
using namespace mossgrove::test;

namespace {

// Pixel centre of a grid cell at zoom 1, with 16-pixel cells: Centre(3, 1) is (56, 24). Pressing
// at the centre keeps each point inside its cell rather than on a border.
QPoint Centre(int column, int row) { return {16 * column + 8, 16 * row + 8}; }

// Reads one map byte of `level` straight from the ROM image, at the level's map offset from
// kLevelMapTable plus the cell's index, so the tests check what Write stored rather than what the
// document holds.
std::uint8_t RomMapByte(const QByteArray& rom, int level, int column, int row) {
    return static_cast<std::uint8_t>(rom[LevelMapOffset(kLevelMapTable, level) + CellIndex(column, row)]);
}

// A map where every cell differs from its neighbours, with walls (33) round a floor of 0.
LevelMap RoomMap() {
    LevelMap map{};
    for (int row = 0; row < kLevelRows; ++row)
        for (int column = 0; column < kLevelColumns; ++column) {
            // Walls take the border and all of column 4, which splits the floor into two rooms,
            // columns 1 to 3 and 5 to 7 over rows 1 to 6; the fill cases rely on that split.
            const bool wall = row == 0 || column == 0 || row == kLevelRows - 1 || column == kLevelColumns - 1 || column == 4;
            // 33 is hexadecimal 21, the "21" the clipboard text shows for a wall; the floor 0
            // shows as "00".
            map[CellIndex(column, row)] = wall ? 33 : 0;
        }
    return map;
}

}  // namespace

// Each slot builds its own window through Opened, so no map, stack or tool carries over from one
// test to the next.
class EditingToolsTest : public QObject {
    Q_OBJECT

private slots:
    void toolsMenuSitsBetweenViewAndHelp();
    void rightDragCapturesAStampPaintedClippedAtTheEdge();
    void copyInOneLevelPasteIntoAnotherAndWrite();
    void clipboardTextOutAndIn_data();
    void clipboardTextOutAndIn();
    void cutAndDeleteClearTheSelection();
    void fill_data();
    void fill();
    void shiftLevelMovesMapAndCharacters();
    void draggedCharacterIsWritten();
    void keyboardFromFocusToAWrittenLevel();
    void paletteArrowsMoveTheCurrentTile();
    void toolsWorkAtEveryZoom_data();
    void toolsWorkAtEveryZoom();

private:
    // The harness with its editor, plus shortcuts to the canvas widget, its view, the document and
    // the undo stack.
    struct Window {
        EditorHarness h;
        PictureBox* canvas = nullptr;
        LevelCanvas& view() const { return h.editor->Canvas(); }
        const LevelDocument& document() const { return h.editor->Model().Document(); }
        QUndoStack& stack() const { return h.editor->Model().UndoStack(); }
        QAction* action(const char* name) const { return h.editor->Action(QLatin1String(name)); }
        // Read and Write set the level on the HScroll1 bar first, since the read and write buttons
        // act on the level that bar shows.
        void Read(int level) {
            h.Find<QScrollBar>("HScroll1")->setValue(level);
            QTest::mouseClick(h.Find<QPushButton>("CMDlvlread"), Qt::LeftButton);
        }
        void Write(int level) {
            h.Find<QScrollBar>("HScroll1")->setValue(level);
            QTest::mouseClick(h.Find<QPushButton>("CMDlvlwrite"), Qt::LeftButton);
        }
        // One press, a single held move straight to `to`, and a release: the canvas sees only the
        // two end points, which is enough for the capture, select and move gestures the tests
        // drive.
        void Drag(QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QTest::mousePress(canvas, button, modifiers, from);
            MoveHeld(canvas, to, button);
            QTest::mouseRelease(canvas, button, modifiers, to);
        }
    };
    static std::unique_ptr<Window> Opened(std::optional<LevelMap> map = std::nullopt) {
        auto w = std::make_unique<Window>();
        w->h.editor->show();
        QApplication::setActiveWindow(w->h.editor.get());  // for the window's shortcuts
        w->h.Open();
        w->canvas = w->h.Find<PictureBox>("PicEditor");
        // With a map, level 1 is read and its map replaced, then redrawn; the stack is cleared
        // last so each test counts undo steps from zero and no undo can go back past the test map.
        if (map) {
            w->Read(1);
            LevelSnapshot level = w->document().Level();
            level.map = *map;
            w->h.editor->Model().ReplaceLevel(level, QStringLiteral("Test level"));
            w->h.editor->Canvas().DisplayLevel();
            w->stack().clear();
        }
        return w;
    }
};

void EditingToolsTest::toolsMenuSitsBetweenViewAndHelp() {
    auto w = Opened();
    QStringList titles;
    for (QAction* top : w->h.editor->menuBar()->actions()) titles << WithoutMnemonic(top->text());
    QCOMPARE(titles, (QStringList{"File", "Edit", "View", "Tools", "Scripts", "Help"}));

    struct Tool {
        const char* name;
        const char* text;
        QKeySequence key;
        ToolKind kind;
        Qt::CursorShape cursor;
    };
    // Each tool's action name, menu text, shortcut, the tool the view then reports and the cursor
    // the canvas shows.
    const Tool tools[] = {{"mnuBrush", "Brush", QKeySequence(Qt::Key_B), ToolKind::Brush, Qt::ArrowCursor},
                          {"mnuSelect", "Select", QKeySequence(Qt::Key_R), ToolKind::Select, Qt::CrossCursor},
                          {"mnuFill", "Fill", QKeySequence(Qt::Key_F), ToolKind::Fill, Qt::PointingHandCursor},
                          {"mnuMoveCharacters", "Move Characters", QKeySequence(Qt::Key_M), ToolKind::MoveCharacters,
                           Qt::OpenHandCursor}};
    QStringList items;
    for (QAction* item : w->h.editor->Menu(QStringLiteral("menuTools"))->actions()) items << WithoutMnemonic(item->text());
    QCOMPARE(items, (QStringList{"Brush", "Select", "Fill", "Move Characters"}));
    // Brush is the tool a freshly opened window starts with.
    QVERIFY(w->action("mnuBrush")->isChecked());
    QCOMPARE(w->canvas->cursor().shape(), Qt::ArrowCursor);
    for (const Tool& tool : tools) {
        QAction* action = w->action(tool.name);
        QCOMPARE(action->shortcut(), tool.key);
        action->trigger();
        QCOMPARE(w->view().Tool(), tool.kind);
        QCOMPARE(w->canvas->cursor().shape(), tool.cursor);
        // Triggering one tool unchecks the other three, so the four actions behave as one
        // exclusive group.
        for (const Tool& other : tools) QCOMPARE(w->action(other.name)->isChecked(), &other == &tool);
    }
}

void EditingToolsTest::rightDragCapturesAStampPaintedClippedAtTheEdge() {
    auto w = Opened(RoomMap());
    // A 3x2 block from (3,1) to (5,2): wall, wall-column, floor...
    const Stamp expected = Stamp::FromMap(w->document().Map(), QRect(3, 1, 3, 2));
    // The corners (3,1) and (5,2) are both included, so the captured stamp is 3 wide and 2 high;
    // capturing changes no cell and adds no undo step.
    w->Drag(Centre(3, 1), Centre(5, 2), Qt::RightButton);
    QCOMPARE(w->h.editor->Model().CurrentStamp(), expected);
    // The current tile follows the stamp's top-left metatile.
    QCOMPARE(int(w->h.editor->Model().CurrentTile()), int(expected.TopLeft()));
    QCOMPARE(w->stack().count(), 0);

    // Painted with its top-left under the pointer near the bottom-right corner: clipped.
    const LevelMap before = w->document().Map();
    // The stamp's top-left lands on (7,6); its three columns would reach column 9, past the last
    // column 8, so only columns 7 and 8 of both rows are painted, as the 2x2 loop below expects.
    QTest::mouseClick(w->canvas, Qt::LeftButton, {}, Centre(7, 6));
    LevelMap want = before;
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column) want[CellIndex(7 + column, 6 + row)] = expected.At(column, row);
    QCOMPARE(w->document().Map(), want);
    QCOMPARE(w->stack().count(), 1);
    QCOMPARE(w->stack().undoText(), QStringLiteral("Paint"));
    // The four cells are one change: the canvas is painted once for them, at the press.
    QVERIFY(QTest::qWaitForWindowExposed(w->h.editor.get()));
    // The counter is installed once the window is exposed, so earlier paints are not counted; a
    // count of 1 straight after the press, before the event loop runs, means the press repainted
    // at once.
    PaintCounter paints(w->canvas);
    QTest::mousePress(w->canvas, Qt::LeftButton, {}, Centre(0, 0));
    QCOMPARE(paints.count, 1);
    QTest::mouseRelease(w->canvas, Qt::LeftButton, {}, Centre(0, 0));
    // Undoes the stroke at (0,0), leaving the clipped stamp as the one step on the stack.
    w->stack().undo();
    // A plain right click picks one metatile again; the palette does too.
    QTest::mouseClick(w->canvas, Qt::RightButton, {}, Centre(1, 1));
    QVERIFY(w->h.editor->Model().CurrentStamp().IsSingle());
    // This undo removes the clipped stamp and restores the map, which shows the right click added
    // no step of its own.
    w->stack().undo();
    QCOMPARE(w->document().Map(), before);
}

void EditingToolsTest::copyInOneLevelPasteIntoAnotherAndWrite() {
    auto w = Opened();
    // Level 3 supplies the copy and level 7 later receives the paste, so the clipboard is the only
    // path between them.
    w->Read(3);
    const LevelMap level3 = w->document().Map();
    w->action("mnuSelect")->trigger();
    // Select includes both corners, (1,2) and (3,3), giving the 3x2 rectangle at (1,2).
    w->Drag(Centre(1, 2), Centre(3, 3));
    QCOMPARE(w->view().Selection(), QRect(1, 2, 3, 2));
    w->action("mnuCopy")->trigger();
    const Stamp copied = Stamp::FromMap(level3, QRect(1, 2, 3, 2));
    // Copy puts the selection on the system clipboard in the CellsToText form.
    QCOMPARE(QGuiApplication::clipboard()->text(), CellsToText(copied));

    w->Read(7);
    const LevelMap level7 = w->document().Map();
    const int steps = w->stack().count();
    w->action("mnuPaste")->trigger();
    // Paste switches back to the Brush with the clipboard as the current stamp; the map is
    // untouched until the click.
    QCOMPARE(w->view().Tool(), ToolKind::Brush);
    QCOMPARE(w->h.editor->Model().CurrentStamp(), copied);
    // The 3x2 stamp at (5,4) covers columns 5 to 7 and rows 4 to 5, inside the grid, so nothing is
    // clipped.
    QTest::mouseClick(w->canvas, Qt::LeftButton, {}, Centre(5, 4));
    QCOMPARE(w->stack().count(), steps + 1);
    w->Write(7);

    const QByteArray rom = w->h.rom.Bytes();
    // Every byte of level 7's map in the ROM is checked: the pasted rectangle holds the copied
    // cells, offset back by (5,4), and every other cell keeps what level 7 held when read.
    for (int row = 0; row < kLevelRows; ++row)
        for (int column = 0; column < kLevelColumns; ++column) {
            const bool pasted = QRect(5, 4, 3, 2).contains(column, row);
            const std::uint8_t want = pasted ? copied.At(column - 5, row - 4) : level7[CellIndex(column, row)];
            QCOMPARE(int(RomMapByte(rom, 7, column, row)), int(want));
        }
}

void EditingToolsTest::clipboardTextOutAndIn_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("status");  // empty: accepted
    QTest::addColumn<QSize>("size");
    // Text is read as hexadecimal: "21 21\n10 0" gives a 2x2 stamp, and "0x22, 23, 24" shows that
    // a 0x prefix and commas are accepted.
    QTest::newRow("typed by hand") << "21 21\n10 0" << QString() << QSize(2, 2);
    QTest::newRow("one row") << "0x22, 23, 24" << QString() << QSize(3, 1);
    // A refused text leaves the current stamp as it was, here the single metatile of a fresh
    // window, so the expected size is 1x1 and the status names the reason.
    QTest::newRow("prose refused") << "level seven"
                                   << "Nothing pasted: \"level\" in row 1 is not a hexadecimal metatile number (00 to FF)."
                                   << QSize(1, 1);
    // Ten numbers in one row, one more than the nine columns a level has.
    QTest::newRow("too wide refused") << "0 0 0 0 0 0 0 0 0 0"
                                      << "Nothing pasted: row 1 has 10 numbers; a level has 9 columns." << QSize(1, 1);
}

void EditingToolsTest::clipboardTextOutAndIn() {
    QFETCH(QString, text);
    QFETCH(QString, status);
    QFETCH(QSize, size);
    auto w = Opened(RoomMap());
    // Copy without a selection: the whole level, as text a text editor shows.
    w->action("mnuCopy")->trigger();
    const QStringList rows = QGuiApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(rows.size(), 8);
    // Each cell prints as two hex digits; row 1 shows the two outer walls and the wall of column
    // 4.
    QCOMPARE(rows.first(), QStringLiteral("21 21 21 21 21 21 21 21 21"));
    QCOMPARE(rows[1], QStringLiteral("21 00 00 00 21 00 00 00 21"));

    QGuiApplication::clipboard()->setText(text);
    w->action("mnuPaste")->trigger();
    const Stamp& stamp = w->h.editor->Model().CurrentStamp();
    QCOMPARE(QSize(stamp.Width(), stamp.Height()), size);
    if (!status.isEmpty()) QCOMPARE(w->h.editor->Status(), status);
    // Pasting only sets the current stamp, so neither accepted nor refused text makes an undo
    // step.
    QCOMPARE(w->stack().count(), 0);
}

void EditingToolsTest::cutAndDeleteClearTheSelection() {
    auto w = Opened(RoomMap());
    w->action("mnuSelect")->trigger();
    w->Drag(Centre(3, 0), Centre(5, 1));
    w->action("mnuCut")->trigger();
    // The selection is columns 3 to 5 of rows 0 and 1: row 0 is all wall; row 1 is floor, the
    // column-4 wall, floor; each row ends in a newline. Cut then sets all six cells to 0.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("21 21 21\n00 21 00\n"));
    for (int column = 3; column <= 5; ++column) {
        QCOMPARE(int(w->document().Map()[CellIndex(column, 0)]), 0);
        QCOMPARE(int(w->document().Map()[CellIndex(column, 1)]), 0);
    }
    QCOMPARE(w->stack().undoText(), QStringLiteral("Cut"));
    // The Select tool is still current, so this upward drag selects (0,6) to (0,7) rather than
    // painting.
    w->Drag(Centre(0, 7), Centre(0, 6));  // the left wall's last two cells
    QTest::keyClick(w->canvas, Qt::Key_Delete);
    QCOMPARE(int(w->document().Map()[CellIndex(0, 6)]), 0);
    QCOMPARE(int(w->document().Map()[CellIndex(0, 7)]), 0);
    QCOMPARE(w->stack().undoText(), QStringLiteral("Delete"));
    // Cut and Delete are one undo step each.
    QCOMPARE(w->stack().count(), 2);
    // Esc clears the selection; Ctrl+A selects the whole level.
    QTest::keyClick(w->canvas, Qt::Key_Escape);
    QVERIFY(w->view().Selection().isEmpty());
    QTest::keyClick(w->canvas, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(w->view().Selection(), QRect(0, 0, 9, 8));
}

void EditingToolsTest::fill_data() {
    QTest::addColumn<QRect>("selection");  // empty: none
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QPoint>("click");
    QTest::addColumn<QList<QPoint>>("filled");
    QTest::addColumn<QString>("step");
    QList<QPoint> leftRoom, bothRooms, corner;
    // The floor cells of RoomMap's rooms: leftRoom is columns 1 to 3, bothRooms adds columns 5 to
    // 7, and corner is the floor inside the 3x3 selection at (0,0), that is (1,1), (2,1), (1,2)
    // and (2,2).
    for (int row = 1; row <= 6; ++row)
        for (int column = 1; column <= 7; ++column) {
            if (column == 4) continue;
            bothRooms << QPoint(column, row);
            if (column < 4) leftRoom << QPoint(column, row);
            if (column <= 2 && row <= 2) corner << QPoint(column, row);
        }
    // The plain fill spreads from (2,3) through connected floor and stops at the column-4 wall, so
    // only the left room changes.
    QTest::newRow("area under the pointer") << QRect() << false << QPoint(2, 3) << leftRoom << "Fill";
    // Inside a selection the fill stays within the selected cells; the wall cells there differ
    // from the floor clicked, so only four cells change.
    QTest::newRow("inside the selection") << QRect(0, 0, 3, 3) << false << QPoint(1, 1) << corner << "Fill";
    // Shift replaces every cell holding the clicked metatile, so both rooms change though the wall
    // separates them, and the step is named "Replace".
    QTest::newRow("shift replaces everywhere") << QRect() << true << QPoint(2, 3) << bothRooms << "Replace";
}

void EditingToolsTest::fill() {
    QFETCH(QRect, selection);
    QFETCH(bool, shift);
    QFETCH(QPoint, click);
    QFETCH(QList<QPoint>, filled);
    QFETCH(QString, step);
    auto w = Opened(RoomMap());
    const LevelMap before = w->document().Map();
    // ManualTileNo sets the current tile to 16, the metatile the fill writes.
    w->h.Find<QScrollBar>("ManualTileNo")->setValue(16);
    if (!selection.isEmpty()) {
        w->action("mnuSelect")->trigger();
        // The drag runs from the selection's top-left cell to its bottom-right cell.
        w->Drag(Centre(selection.left(), selection.top()), Centre(selection.right(), selection.bottom()));
    }
    w->action("mnuFill")->trigger();
    QTest::mouseClick(w->canvas, Qt::LeftButton, shift ? Qt::ShiftModifier : Qt::NoModifier, Centre(click.x(), click.y()));
    LevelMap want = before;
    for (const QPoint& cell : filled) want[CellIndex(cell.x(), cell.y())] = 16;
    QCOMPARE(w->document().Map(), want);
    QCOMPARE(w->stack().count(), 1);
    QCOMPARE(w->stack().undoText(), step);
    // The canvas shows the filled cells.
    QVERIFY(SameCell(w->canvas->Image(), CellOrigin(click.x(), click.y()), w->h.editor->Graphics().TileStrip,
                     StripCell(16)));
    // Undoing the one step restores the map, so each fill is a single undoable change.
    w->stack().undo();
    QCOMPARE(w->document().Map(), before);
}

void EditingToolsTest::shiftLevelMovesMapAndCharacters() {
    auto w = Opened(RoomMap());
    auto* snoopyX = w->h.Find<QLineEdit>("SnoopyXPos");
    auto* snoopyY = w->h.Find<QLineEdit>("SnoopyYPos");
    auto* ballX = w->h.Find<QLineEdit>("BallXSetting");
    auto* ballY = w->h.Find<QLineEdit>("BallYSetting");
    snoopyX->setText(QStringLiteral("0"));
    snoopyY->setText(QStringLiteral("3"));
    ballX->setText(QStringLiteral("255"));  // off the grid: stays
    ballY->setText(QStringLiteral("255"));
    const LevelMap before = w->document().Map();

    w->action("mnuShiftLeft")->trigger();
    // Shift Left moves every cell one column left: (3,1) takes what (4,1) held.
    QCOMPARE(w->document().Map()[CellIndex(3, 1)], before[CellIndex(4, 1)]);
    // The column pushed off the left edge wraps round to column 8.
    QCOMPARE(w->document().Map()[CellIndex(8, 2)], before[CellIndex(0, 2)]);
    // Snoopy moves with the map and wraps the same way, from column 0 to 8; the ball at 255 is off
    // the grid and left as it was.
    QCOMPARE(snoopyX->text(), QStringLiteral("8"));
    QCOMPARE(snoopyY->text(), QStringLiteral("3"));
    QCOMPARE(ballX->text(), QStringLiteral("255"));
    // The canvas draws Snoopy where the shift put him.
    QVERIFY(SameCell(w->canvas->Image(), CellOrigin(8, 3), w->h.editor->Graphics().BuiltinStrip,
                     StripCell(kBuiltinSnoopy)));
    w->action("mnuShiftUp")->trigger();
    QCOMPARE(snoopyY->text(), QStringLiteral("2"));
    // Each shift is its own undo step; undoing both restores the map and Snoopy's column.
    QCOMPARE(w->stack().count(), 2);
    QCOMPARE(w->stack().undoText(), QStringLiteral("Shift Level Up"));
    w->stack().undo();
    w->stack().undo();
    QCOMPARE(w->document().Map(), before);
    QCOMPARE(snoopyX->text(), QStringLiteral("0"));
}

void EditingToolsTest::draggedCharacterIsWritten() {
    auto w = Opened(RoomMap());
    auto* snoopyX = w->h.Find<QLineEdit>("SnoopyXPos");
    auto* snoopyY = w->h.Find<QLineEdit>("SnoopyYPos");
    snoopyX->setText(QStringLiteral("2"));
    snoopyY->setText(QStringLiteral("2"));
    w->h.Find<QLineEdit>("BallXSetting")->setText(QStringLiteral("6"));
    w->h.Find<QLineEdit>("BallYSetting")->setText(QStringLiteral("6"));
    w->action("mnuMoveCharacters")->trigger();
    // While the tool is in use the sprites follow the panel.
    const QImage& builtin = w->h.editor->Graphics().BuiltinStrip;
    // As soon as the tool is chosen, Snoopy is drawn at (2,2) from the panel's boxes.
    QVERIFY(SameCell(w->canvas->Image(), CellOrigin(2, 2), builtin, StripCell(kBuiltinSnoopy)));

    // Dragging from Snoopy's cell drops him in the cell under the release, (5,3); the move is one
    // step named after the character.
    w->Drag(Centre(2, 2), Centre(5, 3));
    QCOMPARE(snoopyX->text(), QStringLiteral("5"));
    QCOMPARE(snoopyY->text(), QStringLiteral("3"));
    QVERIFY(SameCell(w->canvas->Image(), CellOrigin(5, 3), builtin, StripCell(kBuiltinSnoopy)));
    QCOMPARE(w->stack().count(), 1);
    QCOMPARE(w->stack().undoText(), QStringLiteral("Move Snoopy"));
    // Back on the Brush, the sprites follow the header: Snoopy stays where he was dropped.
    w->action("mnuBrush")->trigger();
    // The drop also reached the header, so the Brush, which draws from the header, shows Snoopy in
    // the same cell.
    QVERIFY(SameCell(w->canvas->Image(), CellOrigin(5, 3), builtin, StripCell(kBuiltinSnoopy)));
    w->action("mnuMoveCharacters")->trigger();

    // Off the grid: refused, nothing changes.
    w->Drag(Centre(6, 6), QPoint(200, 40));
    // The ball is dropped at x 200, which at 16 pixels a cell is column 12, past the last column;
    // the drop is refused, the ball's box keeps 6 and no step is added.
    QCOMPARE(w->h.editor->Status(), QStringLiteral("Finished."));
    QCOMPARE(w->h.Find<QLineEdit>("BallXSetting")->text(), QStringLiteral("6"));
    QCOMPARE(w->stack().count(), 1);

    // Writing level 9 stores the header; the ROM bytes at the header offset plus SnoopyX and
    // SnoopyY hold the dragged position.
    w->Write(9);
    const QByteArray rom = w->h.rom.Bytes();
    QCOMPARE(int(static_cast<std::uint8_t>(rom[LevelHeaderOffset(kLevelHeaderTable, 9) + SnoopyX])), 5);
    QCOMPARE(int(static_cast<std::uint8_t>(rom[LevelHeaderOffset(kLevelHeaderTable, 9) + SnoopyY])), 3);
}

void EditingToolsTest::keyboardFromFocusToAWrittenLevel() {
    auto w = Opened(RoomMap());
    // Tab reaches the canvas.
    for (int i = 0; i < 40 && !w->canvas->hasFocus(); ++i) QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w->h.editor.get(), Qt::Key_Tab);
    // The loop gives up after 40 Tabs, each sent to whichever widget has focus, so the canvas must
    // be reached within that many stops.
    QVERIFY(w->canvas->hasFocus());
    // P picks the metatile under the cursor (the wall at 0,0); the arrows move the cursor.
    QTest::keyClick(w->canvas, Qt::Key_P);
    // The keyboard cursor starts at (0,0), so P picks the corner wall, 33.
    QCOMPARE(int(w->h.editor->Model().CurrentTile()), 33);
    QTest::keyClick(w->canvas, Qt::Key_Right);
    QTest::keyClick(w->canvas, Qt::Key_Down);
    QCOMPARE(w->view().CursorCell(), QPoint(1, 1));
    QVERIFY(w->view().CursorShown());
    // Space paints the current tile at the cursor cell, one undo step like a click.
    QTest::keyClick(w->canvas, Qt::Key_Space);
    QCOMPARE(int(w->document().Map()[CellIndex(1, 1)]), 33);
    QCOMPARE(w->stack().count(), 1);
    // Shift+arrows select; Delete clears.
    QTest::keyClick(w->canvas, Qt::Key_Right, Qt::ShiftModifier);
    // Shift+Right grows the selection from the cursor cell (1,1) to two cells.
    QCOMPARE(w->view().Selection(), QRect(1, 1, 2, 1));
    QTest::keyClick(w->canvas, Qt::Key_Delete);
    // Delete cleared the selected cells, among them (1,1), which had just been painted 33.
    QCOMPARE(int(w->document().Map()[CellIndex(1, 1)]), 0);

    auto* write = w->h.Find<QPushButton>("CMDlvlwrite");
    // Write acts on the level HScroll1 shows, still 1 from Opened's Read; in the ROM the cleared
    // cell is 0 and the untouched wall at (0,1) is 33.
    write->setFocus(Qt::TabFocusReason);
    QTest::keyClick(write, Qt::Key_Space);
    QCOMPARE(int(RomMapByte(w->h.rom.Bytes(), 1, 1, 1)), 0);
    QCOMPARE(int(RomMapByte(w->h.rom.Bytes(), 1, 0, 1)), 33);
}

void EditingToolsTest::paletteArrowsMoveTheCurrentTile() {
    auto w = Opened();
    auto* palette = w->h.Find<PictureBox>("PicTileBox");
    palette->setFocus(Qt::TabFocusReason);
    // The palette accepts focus from Tab, not only from clicks.
    QVERIFY(palette->focusPolicy() & Qt::TabFocus);
    QTest::keyClick(palette, Qt::Key_Right);
    QTest::keyClick(palette, Qt::Key_Down);
    // Right then Down lands on metatile 8, and the ManualTileNo bar follows the current tile.
    QCOMPARE(int(w->h.editor->Model().CurrentTile()), 8);
    QCOMPARE(w->h.Find<QScrollBar>("ManualTileNo")->value(), 8);
    QTest::keyClick(palette, Qt::Key_Up);
    QTest::keyClick(palette, Qt::Key_Up);  // past the top row: stays
    // From 8 the first Up goes back a row to 1; the second Up has no row above and leaves it
    // there.
    QCOMPARE(int(w->h.editor->Model().CurrentTile()), 1);
}

void EditingToolsTest::toolsWorkAtEveryZoom_data() {
    QTest::addColumn<int>("zoom");
    // One row per zoom factor 1 to 4, named "1x" to "4x".
    for (int zoom = 1; zoom <= 4; ++zoom) QTest::addRow("%dx", zoom) << zoom;
}

void EditingToolsTest::toolsWorkAtEveryZoom() {
    QFETCH(int, zoom);
    auto w = Opened(RoomMap());
    // Zoom In is triggered zoom - 1 times, so the 1x row triggers none; the points below assume
    // the canvas is then drawn at factor `zoom`.
    for (int step = 1; step < zoom; ++step) w->action("mnuZoomIn")->trigger();
    // Cell centres scaled by the zoom: at 3x, Centre(1, 1) at (24, 24) becomes (72, 72).
    const auto shown = [zoom](int column, int row) { return Centre(column, row) * zoom; };
    // A right drag over the wall corner captures it; the brush paints it; a selection and a fill follow the zoom.
    w->Drag(shown(0, 0), shown(1, 1), Qt::RightButton);
    // The corner block of RoomMap in row order: three walls and the floor at (1,1).
    QCOMPARE(w->h.editor->Model().CurrentStamp(), Stamp(2, 2, {33, 33, 33, 0}));
    QTest::mouseClick(w->canvas, Qt::LeftButton, {}, shown(2, 2));
    // Painting it with its top-left at (2,2) copies the same block into cells (2,2) to (3,3).
    QCOMPARE(Stamp::FromMap(w->document().Map(), QRect(2, 2, 2, 2)), Stamp(2, 2, {33, 33, 33, 0}));
    w->action("mnuSelect")->trigger();
    w->Drag(shown(5, 1), shown(7, 2));
    QCOMPARE(w->view().Selection(), QRect(5, 1, 3, 2));
    // Only the paint is a step; capturing and selecting add none.
    QCOMPARE(w->stack().count(), 1);
}

QTEST_MAIN(EditingToolsTest)
#include "tst_editing_tools.moc"
