// The tile area, built with the level canvas on a model as the window composes
// them: choosing the current tile with the scroll bar, the palette and the
// canvas, its preview and its description.
// (Which tile a press at a given point picks: tst_pointer_cells.)

#include "views/canvas/CanvasTestSupport.h"
#include "support/LevelViews.h"
#include "support/LevelPicture.h"

#include "views/canvas/LevelCanvas.h"
#include "model/canvas/TileDescriptions.h"
#include "views/canvas/TileSelector.h"
#include "views/widgets/PictureBox.h"

#include <QAction>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>

using namespace mossgrove;
using namespace mossgrove::test;

namespace {

// Background of the palette and the preview; the preview's spare last row and column, and the
// whole preview before any ROM is open, must be this colour.
const QColor kTileAreaBack(128, 128, 255);
const QString kFlashingWall = QStringLiteral("Flashing Wall. This wall appears and disappears.");
const QString kSolidWallText = QStringLiteral("Solid Wall. Neither Snoopy nor the ball may pass this tile.");
const QString kUnused = QStringLiteral("Unused / Undefined.");

// The views with the demo ROM open and the tile area at hand.
struct TileArea {
    // Shows the window before opening the demo ROM. QTEST_ASSERT is used because QVERIFY's early
    // return would leave the widget pointers below unset; each widget is then found by its object
    // name.
    TileArea() {
        v.h.client->show();
        const bool opened = h.Open();
        QTEST_ASSERT(opened);
        bar = h.Find<QScrollBar>("ManualTileNo");
        palette = h.Find<PictureBox>("PicTileBox");
        preview = h.Find<PictureBox>("picTilePreview");
        canvas = h.Find<PictureBox>("PicEditor");
        number = h.Find<QLabel>("Label4");
        description = h.Find<QLabel>("Label1");
    }
    const QImage& strip() const { return h.model->Graphics().TileStrip; }
    int current() const { return h.model->State().currentTile; }

    // Everything in the tile area agrees on `tile`, and the preview shows the strip's cell.
    QString Mismatch(int tile, const QString& text) const {
        if (current() != tile) return QStringLiteral("current tile %1").arg(current());
        if (bar->value() != tile) return QStringLiteral("scroll bar at %1").arg(bar->value());
        if (number->text() != QStringLiteral("Tile: %1").arg(tile)) return QStringLiteral("Label4 ") + number->text();
        if (description->text() != text) return QStringLiteral("Label1 ") + description->text();
        if (!SameCell(preview->Image(), QPoint(0, 0), strip(), StripCell(tile))) return QStringLiteral("preview cell");
        if (!AllPixels(preview->Image(), QRect(16, 0, 1, 17), kTileAreaBack) ||
            !AllPixels(preview->Image(), QRect(0, 16, 17, 1), kTileAreaBack))
            return QStringLiteral("preview's last row or column");
        return {};
    }

    LevelViews v;
    // Declared after `v`, so it binds to the harness inside the views that are already built.
    ViewHarness& h = v.h;
    QScrollBar* bar;
    PictureBox* palette;
    PictureBox* preview;
    PictureBox* canvas;
    QLabel* number;
    QLabel* description;
};

}  // namespace

class TileSelectorTest : public QObject {
    Q_OBJECT

private slots:
    void startupTileArea();
    void paletteShowsFirst56Metatiles();
    void canvasRightClickOn33MovesScrollBar();
    void descriptions_data();
    void descriptions();
    void scrollBarActionsAndThumbDrag();
    void choosingCurrentTileAgainRefreshesOnly();
    void nestedUpdateRunsScrollHandlerOnce();
};

// Builds the views without opening a ROM: the bar and the palette are disabled, and the bar covers
// tiles 0 to 255 with a page step of 10.
void TileSelectorTest::startupTileArea() {
    LevelViews v;
    ViewHarness& h = v.h;
    auto* bar = h.Find<QScrollBar>("ManualTileNo");
    QVERIFY(!bar->isEnabled());
    QVERIFY(!h.Find<QWidget>("PicTileBox")->isEnabled());
    QCOMPARE(bar->value(), 0);
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 255);
    QCOMPARE(bar->singleStep(), 1);
    QCOMPARE(bar->pageStep(), 10);
    QCOMPARE(h.Find<QLabel>("Label4")->text(), QStringLiteral("Tile: 0"));
    QCOMPARE(h.Find<QLabel>("Label1")->text(), QStringLiteral("Information"));
    const QImage& preview = h.Find<PictureBox>("picTilePreview")->Image();
    QCOMPARE(preview.size(), QSize(17, 17));
    QVERIFY(AllPixels(preview, preview.rect(), kTileAreaBack));
}

void TileSelectorTest::paletteShowsFirst56Metatiles() {
    TileArea t;
    const QImage& image = t.palette->Image();
    // Seven columns by eight rows on an 18-pixel pitch give 126 by 144, plus background margins,
    // for 56 metatiles.
    QCOMPARE(image.size(), QSize(129, 145));
    // Metatile i at (18 * (i % 7), 18 * (i / 7)), decoded from the file; the gaps and margins are background.
    const QByteArray rom = t.h.rom.Bytes();
    QImage expected(image.size(), QImage::Format_RGB32);
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            // Example: x 40, y 23 gives column 2, row 1, offsets 4 and 5, so the pixel comes from
            // metatile 7 * 1 + 2 = 9; x 17 has offset 17, not under 16, so it is a gap pixel.
            const int column = x / 18, row = y / 18;
            const bool inCell = x % 18 < 16 && y % 18 < 16 && column < 7 && row < 8;
            expected.setPixel(x, y, inCell ? EntryPixel(rom, EntryOf(7 * row + column), x % 18, y % 18)
                                           : kTileAreaBack.rgb());
        }
    QCOMPARE(image, expected);
    // Ties the palette to the strip as well as to the file: 0,18 is column 0, row 1, metatile 7;
    // 108,126 is column 6, row 7, metatile 55, the last one shown.
    QVERIFY(SameCell(image, QPoint(0, 18), t.strip(), StripCell(7)));
    QVERIFY(SameCell(image, QPoint(108, 126), t.strip(), StripCell(55)));
}

void TileSelectorTest::canvasRightClickOn33MovesScrollBar() {
    TileArea t;
    // Paints cell 4,3 and redraws, so the right click at 71,63 (71 / 16 = 4, 63 / 16 = 3, the
    // cell's last pixel row) lands on tile 33.
    t.h.model->PaintCells({{CellIndex(4, 3), 33}});
    t.v.canvas.DisplayLevel();
    QTest::mouseClick(t.canvas, Qt::RightButton, {}, QPoint(4 * 16 + 7, 3 * 16 + 15));
    const QString mismatch = t.Mismatch(33, kSolidWallText);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void TileSelectorTest::descriptions_data() {
    QTest::addColumn<int>("tile");
    QTest::addColumn<QString>("text");

    const QString unknown = QStringLiteral("??");
    const struct {
        int tile;
        const char* text;
    } table[] = {
        {0, "A Blank floor square."},
        {1, "2-Way Teleporter. When two of these are placed within a level, these will teleport anything, which "
            "steps over it, between the two teleporters."},
        {2, "??"}, {8, "??"}, {10, "??"}, {39, "??"}, {40, "??"}, {41, "??"}, {42, "??"},
        {3, "Knocked Down Wall. Acts like a normal floor space."},
        {4, "Up Pusher. When stepped on, this tile pushes Snoopy up."},
        {5, "Down Pusher. When stepped on, this tile pushes Snoopy down."},
        {6, "Left Pusher. When stepped on, this tile pushes Snoopy to the left."},
        {7, "Right Pusher. When stepped on, this tile pushes Snoopy to the right."},
        {9, "Flashing Wall. This wall appears and disappears."},
        {16, "Woodstock. Snoopy must collect 4 of these in order to complete the level."},
        {32, "Fake Flashing Wall. This looks like a flashing wall, but it just acts like a solid wall."},
        {33, "Solid Wall. Neither Snoopy nor the ball may pass this tile."},
        {34, "Breakable Wall. This wall disappears when Snoopy faces it while pressing A."},
        {35, "North Pushable Wall. Snoopy can push this wall north one tile."},
        {36, "South Pushable Wall. Snoopy can push this wall south one tile."},
        {37, "West Pushable Wall. Snoopy can push this wall west one tile."},
        {38, "East Pushable Wall. Snoopy can push this wall east one tile."},
        {11, "Unused / Undefined."}, {15, "Unused / Undefined."}, {17, "Unused / Undefined."},
        {31, "Unused / Undefined."}, {43, "Unused / Undefined."}, {128, "Unused / Undefined."},
        {255, "Unused / Undefined."},
    };
    // Each row is named after its tile, so a failing row names the tile in the report.
    for (const auto& row : table) QTest::addRow("tile %d", row.tile) << row.tile << QString::fromUtf8(row.text);
}

void TileSelectorTest::descriptions() {
    QFETCH(int, tile);
    QFETCH(QString, text);

    // Checks the description function directly first, then as the tile area shows it.
    QCOMPARE(QString::fromUtf8(TileDescription(tile)), text);
    TileArea t;
    // Moves the bar away first, because setting a QScrollBar to its current value emits no
    // valueChanged; for tile 0 the bar already sits at 0, and for 255 the first value wraps to 0.
    t.bar->setValue((tile + 1) % 256);
    t.bar->setValue(tile);  // a value set from code runs the change handler
    const QString mismatch = t.Mismatch(tile, text);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void TileSelectorTest::scrollBarActionsAndThumbDrag() {
    TileArea t;
    // One single step moves 0 to 1; the page step of 10 then moves 1 to 11, an unused tile.
    t.bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QVERIFY(t.Mismatch(1, QString::fromUtf8(TileDescription(1))).isEmpty());
    t.bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QVERIFY(t.Mismatch(11, kUnused).isEmpty());

    // The tile follows the thumb while it is dragged, before it is let go.
    t.bar->setSliderDown(true);
    // With the slider held down, the default tracking still turns each position into a value
    // change.
    t.bar->setSliderPosition(33);
    const QString mismatch = t.Mismatch(33, kSolidWallText);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    t.bar->setSliderDown(false);
}

void TileSelectorTest::choosingCurrentTileAgainRefreshesOnly() {
    TileArea t;
    t.h.model->PaintCells({{CellIndex(2, 2), 9}});
    // 41 / 18 = 2 and 23 / 18 = 1, so the click picks tile 7 * 1 + 2 = 9, the same tile painted at
    // cell 2,2.
    QTest::mouseClick(t.palette, Qt::LeftButton, {}, QPoint(41, 23));
    QVERIFY(t.Mismatch(9, kFlashingWall).isEmpty());

    // Overwrites the preview's cell and the labels, so only a fresh redraw can make Mismatch pass
    // again.
    const auto spoil = [&t] {
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) t.preview->Image().setPixel(x, y, qRgb(0, 0, 0));
        t.description->setText(QStringLiteral("stale"));
        t.number->setText(QStringLiteral("Tile: 9"));
    };
    QSignalSpy changes(t.bar, &QScrollBar::valueChanged);

    spoil();
    // 50,30 is still column 2, row 1, tile 9: the bar keeps its value and emits nothing, yet the
    // spoiled parts must come back.
    QTest::mouseClick(t.palette, Qt::LeftButton, {}, QPoint(50, 30));
    QCOMPARE(changes.count(), 0);
    QString mismatch = t.Mismatch(9, kFlashingWall);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));

    spoil();
    // 40,40 is cell 2,2, painted 9. While the button is down the status already shows the tile;
    // the tile area is checked after release.
    QTest::mousePress(t.canvas, Qt::RightButton, {}, QPoint(40, 40));
    QCOMPARE(changes.count(), 0);
    QCOMPARE(t.h.Status(), QStringLiteral("Tile: 9"));
    QTest::mouseRelease(t.canvas, Qt::RightButton, {}, QPoint(40, 40));
    mismatch = t.Mismatch(9, kFlashingWall);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void TileSelectorTest::nestedUpdateRunsScrollHandlerOnce() {
    TileArea t;
    // Paints tile 33 at cell 5,0 so the later right click at 82,2 (82 / 16 = 5) picks it.
    t.h.model->PaintCells({{CellIndex(5, 0), 33}});
    // One emission is one run of the change handler; the inner InfoUpdater sets the same value again.
    QSignalSpy changes(t.bar, &QScrollBar::valueChanged);

    QTest::mouseClick(t.palette, Qt::LeftButton, {}, QPoint(5, 40));  // tile 14
    // Counts emissions after each action: one per action shows the change handler ran once,
    // although the update inside it sets the bar to the same value again.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.takeFirst().at(0).toInt(), 14);
    QVERIFY(t.Mismatch(14, kUnused).isEmpty());

    QTest::mouseClick(t.canvas, Qt::RightButton, {}, QPoint(5 * 16 + 2, 2));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.takeFirst().at(0).toInt(), 33);
    QVERIFY(t.Mismatch(33, kSolidWallText).isEmpty());

    // A value set from code takes the same path as a click and also emits once.
    t.bar->setValue(16);
    QCOMPARE(changes.count(), 1);
    QVERIFY(t.Mismatch(16, QString::fromUtf8(TileDescription(16))).isEmpty());
}

// Builds the application and runs every slot in declaration order; each test makes its own views.
QTEST_MAIN(TileSelectorTest)
#include "tst_tile_selector.moc"
