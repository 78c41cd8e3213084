// Where a press through the real window lands, one table for the level canvas
// and the tile palette: at every zoom, and on a screen scaled by 2, where a
// logical pixel is two physical ones and a press on the last physical pixel of
// a cell (widget position 15.5) belongs to that cell, not the next. A left press
// on the canvas paints the cell under the pointer; a right press picks the tile
// of the nearest cell (the one-pixel strips right of and below the map belong to
// the last column and row) and ends any painting; a press with any button on the
// palette picks the tile of the cell it is in, a gap belonging to the cell on its
// left or above. The suite runs its rows twice: unscaled, then scaled by 2.

#include "support/TestSupport.h"
#include "views/canvas/CanvasTestSupport.h"

#include "model/canvas/TileDescriptions.h"
#include "views/canvas/LevelCanvas.h"
#include "views/canvas/TileSelector.h"
#include "views/level/LevelPanel.h"
#include "views/widgets/PictureBox.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QWindow>
#include <QtTest>
#include <string>
#include <vector>

using namespace mossgrove;
using namespace mossgrove::test;

namespace {

enum class Target { Canvas, Palette };

struct PointerCase {
    std::string name;
    int scale;                    // of the screen
    int zoom;                     // View > Zoom In steps + 1
    Target target;
    Qt::MouseButton button;
    QPointF at;                   // in the widget's logical pixels
    Qt::MouseButtons alsoHeld;    // held from an earlier press elsewhere
    int expected;                 // the cell painted or picked from (canvas), the tile picked (palette)
};

constexpr int Cell(int column, int row) { return row * kLevelColumns + column; }

std::vector<PointerCase> Cases() {
    std::vector<PointerCase> cases = {
        // A logical pixel's two physical halves: 15.5 is cell 0's last one.
        {"scaled: last physical pixel of cell 0,0", 2, 1, Target::Canvas, Qt::LeftButton, {15.5, 15.5}, {}, Cell(0, 0)},
        {"scaled: first physical pixel of cell 1,0", 2, 1, Target::Canvas, Qt::LeftButton, {16.0, 15.5}, {}, Cell(1, 0)},
        {"scaled: last physical pixel of cell 1,1", 2, 1, Target::Canvas, Qt::LeftButton, {31.5, 31.5}, {}, Cell(1, 1)},
        {"scaled: last physical pixel of the map", 2, 1, Target::Canvas, Qt::LeftButton, {143.5, 127.5}, {}, Cell(8, 7)},
        {"scaled: last physical pixel of tile 0's column", 2, 1, Target::Palette, Qt::LeftButton, {17.5, 0.5}, {}, 0},
        {"scaled: first physical pixel of tile 1's column", 2, 1, Target::Palette, Qt::LeftButton, {18.0, 0.5}, {}, 1},
        {"scaled: last physical pixel of tile 0's row", 2, 1, Target::Palette, Qt::LeftButton, {0.5, 17.5}, {}, 0},
        {"scaled: last physical pixel of tile 8", 2, 1, Target::Palette, Qt::LeftButton, {35.5, 35.5}, {}, 8},
        // The palette, seven 16-pixel cells to a row, 18 pixels apart.
        {"palette: second row, third column", 1, 1, Target::Palette, Qt::LeftButton, {41, 23}, {}, 9},
        {"palette: any button picks", 1, 1, Target::Palette, Qt::RightButton, {41, 23}, {}, 9},
        {"palette: gap belongs to the cell on its left", 1, 1, Target::Palette, Qt::LeftButton, {17, 5}, {}, 0},
        {"palette: gap below a cell", 1, 1, Target::Palette, Qt::LeftButton, {20, 17}, {}, 1},
        {"palette: margin right of the first row", 1, 1, Target::Palette, Qt::LeftButton, {126, 5}, {}, 7},
        {"palette: margin right of the third row", 1, 1, Target::Palette, Qt::LeftButton, {128, 40}, {}, 21},
        {"palette: below the eighth row", 1, 1, Target::Palette, Qt::LeftButton, {5, 144}, {}, 56},
        {"palette: bottom right corner", 1, 1, Target::Palette, Qt::LeftButton, {128, 144}, {}, 63},
        // A right press picks the nearest cell's tile.
        {"right press: right strip", 1, 1, Target::Canvas, Qt::RightButton, {144, 20}, {}, Cell(8, 1)},
        {"right press: bottom strip", 1, 1, Target::Canvas, Qt::RightButton, {50, 128}, {}, Cell(3, 7)},
        {"right press: corner of both strips", 1, 1, Target::Canvas, Qt::RightButton, {144, 128}, {}, Cell(8, 7)},
        // QTest reads a press at (0, 0) as "the widget's centre", so the top-left cell is hit at (1, 1).
        {"right press: during a left drag", 1, 1, Target::Canvas, Qt::RightButton, {1, 1}, Qt::LeftButton, Cell(0, 0)},
    };
    // Zoomed, in window pixels within the enlarged cell.
    for (int zoom : {2, 3}) {
        const int edge = 16 * zoom - 1;
        const auto at = [zoom](QPoint cell, QPoint offset) { return QPointF(cell * 16 * zoom + offset); };
        const auto name = [zoom](const char* what) { return std::to_string(zoom) + "x " + what; };
        cases.push_back({name("middle"), 1, zoom, Target::Canvas, Qt::LeftButton, at({4, 3}, {8 * zoom, 8 * zoom}), {},
                         Cell(4, 3)});
        cases.push_back({name("first pixel"), 1, zoom, Target::Canvas, Qt::LeftButton, at({1, 6}, {0, 0}), {}, Cell(1, 6)});
        cases.push_back({name("last pixel"), 1, zoom, Target::Canvas, Qt::LeftButton, at({7, 2}, {edge, edge}), {},
                         Cell(7, 2)});
        cases.push_back({name("last column's last pixel"), 1, zoom, Target::Canvas, Qt::LeftButton,
                         at({8, 7}, {edge, edge}), {}, Cell(8, 7)});
    }
    return cases;
}

// A press and release as the window system delivers them, at a fractional
// position of `widget`; the window scales it to physical pixels and back.
void WindowSystemClick(QWidget* widget, QPointF at) {
    static int timestamp = 0;
    QWindow* window = widget->window()->windowHandle();
    const QPointF local = widget->mapTo(widget->window(), at);
    const QPointF global = window->mapToGlobal(local);
    timestamp += 1000;  // far apart, so no two presses make a double click
    qt_handleMouseEvent(window, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress,
                        Qt::NoModifier, timestamp);
    qt_handleMouseEvent(window, local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease,
                        Qt::NoModifier, timestamp + 10);
}

// A map where neighbouring cells differ, so a tile picked from the wrong cell shows.
LevelMap PatternMap() {
    LevelMap map{};
    for (int i = 0; i < kLevelMapSize; ++i) map[std::size_t(i)] = static_cast<std::uint8_t>((i * 7 + 3) % 256);
    return map;
}

struct Window {
    Window() {
        h.editor->show();
        if (!QTest::qWaitForWindowExposed(h.editor.get())) qFatal("window not exposed");
        h.Open();
    }
    MainEditor& editor() { return *h.editor; }
    PictureBox* canvas() { return h.Find<PictureBox>(QStringLiteral("PicEditor")); }
    PictureBox* palette() { return h.Find<PictureBox>(QStringLiteral("PicTileBox")); }
    const QImage& strip() { return h.editor->Graphics().TileStrip; }

    // Everything in the tile area agrees on `tile`, and the preview shows the strip's cell.
    QString TileAreaMismatch(int tile) {
        const int current = h.editor->State().currentTile;
        const auto* bar = h.Find<QScrollBar>(QStringLiteral("ManualTileNo"));
        const QString number = h.Find<QLabel>(QStringLiteral("Label4"))->text();
        const QString description = h.Find<QLabel>(QStringLiteral("Label1"))->text();
        const QImage& preview = h.Find<PictureBox>(QStringLiteral("picTilePreview"))->Image();
        const QColor back(128, 128, 255);
        if (current != tile) return QStringLiteral("current tile %1").arg(current);
        if (bar->value() != tile) return QStringLiteral("scroll bar at %1").arg(bar->value());
        if (number != QStringLiteral("Tile: %1").arg(tile)) return QStringLiteral("Label4 ") + number;
        if (description != QString::fromUtf8(TileDescription(tile))) return QStringLiteral("Label1 ") + description;
        if (!SameCell(preview, QPoint(0, 0), strip(), StripCell(tile))) return QStringLiteral("preview cell");
        if (!AllPixels(preview, QRect(16, 0, 1, 17), back) || !AllPixels(preview, QRect(0, 16, 17, 1), back))
            return QStringLiteral("preview's last row or column");
        return {};
    }

    EditorHarness h;
};

}  // namespace

class PointerCellsTest : public QObject {
    Q_OBJECT
public:
    explicit PointerCellsTest(int scale) : scale_(scale) {}

private slots:
    void initTestCase() { QCOMPARE(qRound(qApp->devicePixelRatio()), scale_); }
    void pressLandsInItsCell_data();
    void pressLandsInItsCell();

private:
    int scale_;
};

void PointerCellsTest::pressLandsInItsCell_data() {
    QTest::addColumn<int>("row");
    const std::vector<PointerCase> cases = Cases();
    for (std::size_t row = 0; row < cases.size(); ++row)
        if (cases[row].scale == scale_) QTest::newRow(cases[row].name.c_str()) << int(row);
}

void PointerCellsTest::pressLandsInItsCell() {
    QFETCH(int, row);
    const PointerCase c = Cases()[std::size_t(row)];
    Window w;
    MainEditor& editor = w.editor();
    QCOMPARE(qRound(editor.devicePixelRatio()), c.scale);
    for (int step = 1; step < c.zoom; ++step) editor.Action(QStringLiteral("mnuZoomIn"))->trigger();
    const QPoint at = c.at.toPoint();

    if (c.target == Target::Palette) {
        w.h.Find<QScrollBar>(QStringLiteral("ManualTileNo"))->setValue(200);
        if (c.scale != 1) {
            WindowSystemClick(w.palette(), c.at);
        } else {
            QTest::mousePress(w.palette(), c.button, {}, at);
        }
        const QString mismatch = w.TileAreaMismatch(c.expected);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        if (c.expected == 9)
            QCOMPARE(w.h.Find<QLabel>(QStringLiteral("Label1"))->text(),
                     QStringLiteral("Flashing Wall. This wall appears and disappears."));
        if (c.scale == 1) QTest::mouseRelease(w.palette(), c.button, {}, at);
        return;
    }

    if (c.button == Qt::LeftButton) {
        // The level read; a tile the cell does not hold.
        editor.Level().CMDlvlread->click();
        const LevelMap before = editor.Model().Document().Map();
        const auto tile = static_cast<std::uint8_t>((before[std::size_t(c.expected)] + 1) % 256);
        editor.Model().SelectTile(tile);
        if (c.scale != 1)
            WindowSystemClick(w.canvas(), c.at);
        else
            QTest::mouseClick(w.canvas(), Qt::LeftButton, Qt::NoModifier, at);
        LevelMap expected = before;
        expected[std::size_t(c.expected)] = tile;
        QCOMPARE(editor.Model().Document().Map(), expected);
        QVERIFY(w.h.dialogs.messages.empty());
        return;
    }

    // A right press on a map whose neighbouring cells differ.
    LevelSnapshot level = editor.Model().Document().Level();
    level.map = PatternMap();
    level.header.bytes.fill(255);
    editor.Model().ReplaceLevel(level, QStringLiteral("Test level"));
    editor.Canvas().DisplayLevel();
    PictureBox* canvas = w.canvas();
    const int tile = PatternMap()[std::size_t(c.expected)];
    QVERIFY(tile != w.h.Find<QScrollBar>(QStringLiteral("ManualTileNo"))->value());

    if (c.alsoHeld & Qt::LeftButton) QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(100, 100));
    const LevelMap before = editor.Model().Document().Map();
    QTest::mousePress(canvas, Qt::RightButton, {}, at);

    QCOMPARE(editor.Status(), QStringLiteral("Tile: %1").arg(tile));
    const QString mismatch = w.TileAreaMismatch(tile);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));

    // The right press ends any painting: held moves change nothing.
    const Qt::MouseButtons held = Qt::RightButton | c.alsoHeld;
    MoveHeld(canvas, QPoint(20, 20), held);
    MoveHeld(canvas, QPoint(130, 20), held);
    QCOMPARE(editor.Model().Document().Map(), before);
    const QString shown = CanvasMismatch(canvas->Image(), [&](int column, int row) {
        return CellSource{&w.strip(), StripCell(before[std::size_t(CellIndex(column, row))])};
    });
    QVERIFY2(shown.isEmpty(), qPrintable(shown));

    QTest::mouseRelease(canvas, Qt::RightButton, {}, at);
    if (c.alsoHeld & Qt::LeftButton) QTest::mouseRelease(canvas, Qt::LeftButton, {}, at);
}

// Unscaled, then on a screen scaled by 2: the scale is read when the
// application starts, so each run has an application of its own.
int main(int argc, char* argv[]) {
    int failed = 0;
    for (const int scale : {1, 2}) {
        qputenv("QT_SCALE_FACTOR", QByteArray::number(scale));
        QApplication app(argc, argv);
        PointerCellsTest test(scale);
        failed += QTest::qExec(&test, argc, argv);
    }
    return failed;
}

#include "tst_pointer_cells.moc"
