// The level canvas, built on a model with the views beside it as the window
// composes them: what DisplayLevel and BlankLevel draw, painting and picking
// with the mouse, and the buttons beside it. (Which cell a press at a given
// point lands in: tst_pointer_cells; the window's start-up status: tst_window_status.)

#include "support/LevelViews.h"
#include "views/canvas/CanvasTestSupport.h"

#include "views/canvas/LevelCanvas.h"
#include "views/canvas/TileSelector.h"
#include "views/level/LevelPanel.h"
#include "views/widgets/PictureBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

using namespace mossgrove;
using namespace mossgrove::test;

namespace {

// The colour expected in the one-pixel column at x 144 and row at y 128, just past the 9x8 grid of
// 16-pixel cells.
const QColor kCanvasBack(255, 128, 128);
// The metatile the strokes paint.
constexpr int kSolidWall = 33;

// A sprite the canvas should draw: its cell and the built-in strip cell expected there.
struct Sprite {
    int column;
    int row;
    int builtinCell;
};

}  // namespace

// Registers Sprite with Qt's meta-type system so QList<Sprite> can be a QTest data column.
Q_DECLARE_METATYPE(Sprite)

namespace {

// A map where neighbouring cells differ, so a cell drawn in the wrong place shows.
LevelMap PatternMap() {
    LevelMap map{};
    // Cell i gets (7i + 3) mod 256, so cell 0 holds 3 and cell 1 holds 10; side-by-side cells
    // always differ by 7.
    for (int i = 0; i < kLevelMapSize; ++i) map[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((i * 7 + 3) % 256);
    return map;
}

// Every header byte is 255, which as the "Snoopy hidden at x 255" case shows puts a position off
// the grid, so no sprite covers the map.
LevelHeader NullHeader() {
    LevelHeader header;
    header.bytes.fill(255);
    return header;
}

}  // namespace

class LevelCanvasTest : public QObject {
    Q_OBJECT

private slots:
    void startupShowsBlankFloorWithBallOverSnoopy();
    void leftDragPaintsAndClampsToGrid_data();
    void leftDragPaintsAndClampsToGrid();
    void otherButtonsDoNothing();
    void spritesFollowHeader_data();
    void spritesFollowHeader();
    void drawSpritesClickRepaints();
    void blankLevelThenRefresh();
    void releaseEndsPainting_data();
    void releaseEndsPainting();
    void paintingNeverChangesRom();

private:
    // The views with the demo ROM open, shown, with `map` and a null header on the canvas.
    struct Opened {
        LevelViews v;
        // A reference into v, declared after it so that it binds to an already constructed member.
        ViewHarness& h = v.h;
        PictureBox* canvas;
        const QImage& strip() const { return h.model->Graphics().TileStrip; }
        const QImage& builtin() const { return h.model->Graphics().BuiltinStrip; }
        const EditorState& state() const { return h.model->State(); }
        const LevelDocument& document() const { return h.model->Document(); }
    };
    // The ROM must open or QTEST_ASSERT stops the test; then the level's map and header are
    // replaced in the model and DisplayLevel draws them.
    static std::unique_ptr<Opened> OpenWith(const LevelMap& map, const LevelHeader& header = NullHeader(),
                                            const QString& romPath = QString()) {
        auto opened = std::make_unique<Opened>();
        ViewHarness& h = opened->h;
        h.client->show();
        const bool loaded = h.Open(romPath);
        QTEST_ASSERT(loaded);
        opened->canvas = h.Find<PictureBox>("PicEditor");
        LevelSnapshot level = h.model->Document().Level();
        level.map = map;
        level.header = header;
        h.model->ReplaceLevel(level, QStringLiteral("Test level"));
        opened->v.canvas.DisplayLevel();
        return opened;
    }
    // The canvas shows exactly the strip cells of the map.
    static QString MapMismatch(const Opened& o) {
        // Each cell is expected to be the tile strip cell whose index is the map byte, so any
        // sprite drawn over the map shows as a mismatch.
        return CanvasMismatch(o.canvas->Image(), [&o](int column, int row) {
            return CellSource{&o.strip(), StripCell(o.document().Map()[CellIndex(column, row)])};
        });
    }
};

void LevelCanvasTest::startupShowsBlankFloorWithBallOverSnoopy() {
    // No ROM is opened here: these are the views as they start up.
    LevelViews v;
    ViewHarness& h = v.h;
    const QImage& canvas = h.Find<PictureBox>("PicEditor")->Image();
    const QImage& builtin = h.model->Graphics().BuiltinStrip;
    // The three built-in cells must differ, or the comparisons below prove nothing.
    QVERIFY(!SameCell(builtin, StripCell(kBuiltinBall), builtin, StripCell(kBuiltinSnoopy)));
    QVERIFY(!SameCell(builtin, StripCell(kBuiltinBall), builtin, StripCell(kBuiltinBlankFloor)));

    // Before a ROM opens, every cell shows the built-in blank floor except (0,0), where the ball
    // is drawn over Snoopy.
    const QString mismatch = CanvasMismatch(canvas, [&](int column, int row) {
        const bool sprites = column == 0 && row == 0;
        return CellSource{&builtin, StripCell(sprites ? kBuiltinBall : kBuiltinBlankFloor)};
    });
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    // The strips just past the grid, x 144 for 129 rows and y 128 for 145 columns, keep the
    // background colour.
    QVERIFY(AllPixels(canvas, QRect(144, 0, 1, 129), kCanvasBack));
    QVERIFY(AllPixels(canvas, QRect(0, 128, 145, 1), kCanvasBack));

    QVERIFY(h.Find<QCheckBox>("DrawSprites")->isChecked());
    // Each log entry ends in a space and CRLF.
    QVERIFY(h.log.endsWith(QStringLiteral("Displaying level. \r\nDone. \r\n")));
}

void LevelCanvasTest::leftDragPaintsAndClampsToGrid_data() {
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QList<QPoint>>("moves");
    QTest::addColumn<QString>("pressStatus");
    QTest::addColumn<QString>("finalStatus");
    QTest::addColumn<QList<QPoint>>("paintedCells");

    QList<QPoint> alongRow;
    // x runs 28, 36 up to 996 at y 40, 122 moves in row 2; every point from x 128 on lands in
    // column 8, and points past the canvas clamp to it.
    for (int x = 28; x <= 1000; x += 8) alongRow << QPoint(x, 40);
    QTest::newRow("row to far right stops at column 8")
        << QPoint(20, 40) << alongRow << QStringLiteral("1 x 2") << QStringLiteral("8 x 2")
        << QList<QPoint>{{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}, {8, 2}};
    // Only the press cell and the end cell are painted: a long move paints its target, not the
    // cells it passes.
    QTest::newRow("far left and up clamps to 0")
        << QPoint(40, 40) << QList<QPoint>{{-300, -300}} << QStringLiteral("2 x 2") << QStringLiteral("0 x 0")
        << QList<QPoint>{{2, 2}, {0, 0}};
    // x -1 is outside the canvas but clamps to column 0.
    QTest::newRow("one pixel left of the canvas")
        << QPoint(40, 40) << QList<QPoint>{{-1, 40}} << QStringLiteral("2 x 2") << QStringLiteral("0 x 2")
        << QList<QPoint>{{2, 2}, {0, 2}};
    QTest::newRow("far below clamps to row 7")
        << QPoint(40, 40) << QList<QPoint>{{40, 900}} << QStringLiteral("2 x 2") << QStringLiteral("2 x 7")
        << QList<QPoint>{{2, 2}, {2, 7}};
    // A press in the background strip at (144,128) counts as the last cell, (8,7).
    QTest::newRow("press in the one-pixel strip")
        << QPoint(144, 128) << QList<QPoint>{} << QStringLiteral("8 x 7") << QStringLiteral("8 x 7")
        << QList<QPoint>{{8, 7}};
}

void LevelCanvasTest::leftDragPaintsAndClampsToGrid() {
    QFETCH(QPoint, press);
    QFETCH(QList<QPoint>, moves);
    QFETCH(QString, pressStatus);
    QFETCH(QString, finalStatus);
    QFETCH(QList<QPoint>, paintedCells);

    auto o = OpenWith(LevelMap{});
    o->h.Find<QScrollBar>("ManualTileNo")->setValue(kSolidWall);
    LevelMap expected{};
    for (const QPoint cell : paintedCells) expected[CellIndex(cell.x(), cell.y())] = kSolidWall;

    // Paints are counted only once the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(o->h.client.get()));
    PaintCounter paints(o->canvas);
    QTest::mousePress(o->canvas, Qt::LeftButton, {}, press);
    QCOMPARE(o->h.Status(), pressStatus);
    QCOMPARE(paints.count, 1);  // shown at once, before the event loop runs again
    for (const QPoint to : moves) MoveHeld(o->canvas, to);
    // Every held move repaints once, even when clamping leaves the cell unchanged; the first case
    // expects 123 paints.
    QCOMPARE(paints.count, 1 + moves.size());
    // The status shows the last painted cell as "column x row".
    QCOMPARE(o->h.Status(), finalStatus);

    // Shown while the button is still held, and nowhere else.
    QCOMPARE(o->document().Map(), expected);
    const QString mismatch = MapMismatch(*o);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QVERIFY(AllPixels(o->canvas->Image(), QRect(144, 0, 1, 129), kCanvasBack));
    QVERIFY(AllPixels(o->canvas->Image(), QRect(0, 128, 145, 1), kCanvasBack));

    // After the release a move with the button held paints nothing.
    QTest::mouseRelease(o->canvas, Qt::LeftButton, {}, moves.isEmpty() ? press : moves.back());
    MoveHeld(o->canvas, QPoint(70, 70));
    QCOMPARE(o->document().Map(), expected);
}

void LevelCanvasTest::otherButtonsDoNothing() {
    auto o = OpenWith(PatternMap());
    o->h.Find<QScrollBar>("ManualTileNo")->setValue(kSolidWall);
    const LevelMap before = o->document().Map();
    // QImage::copy makes a deep copy, so later drawing on the canvas cannot alter this picture.
    const QImage picture = o->canvas->Image().copy();

    // Neither the middle nor the back button paints, redraws, writes the status, picks a tile or
    // starts a stroke.
    for (const Qt::MouseButton button : {Qt::MiddleButton, Qt::BackButton}) {
        // A marker status, so that any write to the status shows.
        o->h.SetStatus(QStringLiteral("unchanged"));
        QTest::mousePress(o->canvas, button, {}, QPoint(20, 20));
        MoveHeld(o->canvas, QPoint(60, 20), button);
        QCOMPARE(o->document().Map(), before);
        QCOMPARE(o->canvas->Image(), picture);
        QCOMPARE(o->h.Status(), QStringLiteral("unchanged"));
        QCOMPARE(int(o->state().currentTile), kSolidWall);
        QVERIFY(!o->v.canvas.Painting());
        QTest::mouseRelease(o->canvas, button, {}, QPoint(60, 20));
    }

    // Nor do they stop a left-button stroke.
    QTest::mousePress(o->canvas, Qt::LeftButton, {}, QPoint(20, 20));
    // The left press paints (1,1); the middle press at (40,20), cell (2,1), paints nothing; the
    // move with both held paints (3,1). Cell (2,1) keeps its pattern value.
    QTest::mousePress(o->canvas, Qt::MiddleButton, {}, QPoint(40, 20));
    MoveHeld(o->canvas, QPoint(60, 20), Qt::LeftButton | Qt::MiddleButton);
    QCOMPARE(int(o->document().Map()[CellIndex(1, 1)]), kSolidWall);
    QCOMPARE(int(o->document().Map()[CellIndex(2, 1)]), int(before[CellIndex(2, 1)]));
    QCOMPARE(int(o->document().Map()[CellIndex(3, 1)]), kSolidWall);
    QCOMPARE(o->h.Status(), QStringLiteral("3 x 1"));
    QTest::mouseRelease(o->canvas, Qt::MiddleButton, {}, QPoint(60, 20));
    QTest::mouseRelease(o->canvas, Qt::LeftButton, {}, QPoint(60, 20));
}

void LevelCanvasTest::spritesFollowHeader_data() {
    QTest::addColumn<QList<int>>("positions");  // Ball1X, Ball1Y, Ball2X, Ball2Y, SnoopyX, SnoopyY
    QTest::addColumn<QList<int>>("flags");      // BallFlag, BallCount, SnoopyFlag
    QTest::addColumn<QString>("balls");         // the NoOfBalls item selected, empty for none
    QTest::addColumn<bool>("drawSprites");
    QTest::addColumn<QList<Sprite>>("sprites");

    // The flags are filled only to show they are ignored; positions are (column, row) pairs.
    const QList<int> plainFlags{0, 0, 0};
    const QList<int> positions{5, 1, 3, 3, 2, 3};
    // Snoopy's cell shows Snoopy and ball 1's cell the ball; ball 2 at (3,3) is drawn only when "2
    // Balls" is selected.
    QTest::newRow("Snoopy and ball 1") << positions << plainFlags << QStringLiteral("1 Ball") << true
                                       << QList<Sprite>{{2, 3, kBuiltinSnoopy}, {5, 1, kBuiltinBall}};
    QTest::newRow("ball 2 with 2 Balls")
        << positions << plainFlags << QStringLiteral("2 Balls") << true
        << QList<Sprite>{{2, 3, kBuiltinSnoopy}, {5, 1, kBuiltinBall}, {3, 3, kBuiltinBall}};
    QTest::newRow("no ball 2 without a selection") << positions << plainFlags << QString() << true
                                                   << QList<Sprite>{{2, 3, kBuiltinSnoopy}, {5, 1, kBuiltinBall}};
    QTest::newRow("no ball 2 with (No Setting)") << positions << plainFlags << QStringLiteral("(No Setting)") << true
                                                 << QList<Sprite>{{2, 3, kBuiltinSnoopy}, {5, 1, kBuiltinBall}};
    // A position beyond the last column 8 or row 7 hides its sprite: Snoopy at x 255 or y 8, ball
    // 1 at x 9.
    QTest::newRow("Snoopy hidden at x 255") << QList<int>{5, 1, 3, 3, 255, 3} << plainFlags << QStringLiteral("1 Ball")
                                            << true << QList<Sprite>{{5, 1, kBuiltinBall}};
    QTest::newRow("Snoopy hidden at y 8") << QList<int>{5, 1, 3, 3, 2, 8} << plainFlags << QStringLiteral("1 Ball")
                                          << true << QList<Sprite>{{5, 1, kBuiltinBall}};
    QTest::newRow("ball 1 hidden at x 9") << QList<int>{9, 1, 3, 3, 2, 3} << plainFlags << QStringLiteral("1 Ball")
                                          << true << QList<Sprite>{{2, 3, kBuiltinSnoopy}};
    // In a shared cell the ball is drawn, so only the ball is listed for it.
    QTest::newRow("ball over Snoopy in a shared cell") << QList<int>{8, 7, 0, 0, 8, 7} << plainFlags
                                                       << QStringLiteral("1 Ball") << true
                                                       << QList<Sprite>{{8, 7, kBuiltinBall}};
    QTest::newRow("second ball over Snoopy too") << QList<int>{0, 0, 4, 6, 4, 6} << plainFlags
                                                 << QStringLiteral("2 Balls") << true
                                                 << QList<Sprite>{{0, 0, kBuiltinBall}, {4, 6, kBuiltinBall}};
    QTest::newRow("flags play no part") << positions << QList<int>{255, 0, 255} << QStringLiteral("2 Balls") << true
                                        << QList<Sprite>{{2, 3, kBuiltinSnoopy}, {5, 1, kBuiltinBall}, {3, 3, kBuiltinBall}};
    QTest::newRow("Draw Sprites clear") << positions << plainFlags << QStringLiteral("2 Balls") << false
                                        << QList<Sprite>{};
}

void LevelCanvasTest::spritesFollowHeader() {
    QFETCH(QList<int>, positions);
    QFETCH(QList<int>, flags);
    QFETCH(QString, balls);
    QFETCH(bool, drawSprites);
    QFETCH(QList<Sprite>, sprites);

    LevelHeader header;
    // The six position fields take `positions` in order; the three flags are set after.
    const HeaderField fields[] = {Ball1X, Ball1Y, Ball2X, Ball2Y, SnoopyX, SnoopyY};
    for (int i = 0; i < 6; ++i) header[fields[i]] = static_cast<std::uint8_t>(positions[i]);
    header[BallFlag] = static_cast<std::uint8_t>(flags[0]);
    header[BallCount] = static_cast<std::uint8_t>(flags[1]);
    header[SnoopyFlag] = static_cast<std::uint8_t>(flags[2]);

    auto o = OpenWith(PatternMap(), header);
    auto* list = o->h.Find<QComboBox>("NoOfBalls");
    // Index -1 leaves no item selected, which currentText reports as empty.
    list->setCurrentIndex(balls.isEmpty() ? -1 : list->findText(balls));
    QCOMPARE(list->currentText(), balls);
    // The panel's boxes are not where the sprites come from.
    o->h.Find<QLineEdit>("SnoopyXPos")->setText(QStringLiteral("6"));
    o->h.Find<QLineEdit>("SnoopyYPos")->setText(QStringLiteral("6"));
    auto* box = o->h.Find<QCheckBox>("DrawSprites");
    // The box is clicked only when its state differs from the wanted one.
    if (box->isChecked() != drawSprites) QTest::mouseClick(box, Qt::LeftButton);
    QCOMPARE(box->isChecked(), drawSprites);

    // Refresh redraws from the header with the chosen ball count and Draw Sprites state.
    QTest::mouseClick(o->h.Find<QPushButton>("CMDrefresh"), Qt::LeftButton);

    // The first sprite listed for a cell wins; cells with none expect the map's strip cell.
    const QString mismatch = CanvasMismatch(o->canvas->Image(), [&](int column, int row) {
        for (const Sprite& sprite : sprites)
            if (sprite.column == column && sprite.row == row)
                return CellSource{&o->builtin(), StripCell(sprite.builtinCell)};
        return CellSource{&o->strip(), StripCell(o->document().Map()[CellIndex(column, row)])};
    });
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void LevelCanvasTest::drawSpritesClickRepaints() {
    LevelHeader header = NullHeader();
    header[SnoopyX] = 2;
    header[SnoopyY] = 2;
    auto o = OpenWith(PatternMap(), header);
    auto* box = o->h.Find<QCheckBox>("DrawSprites");
    // Snoopy is drawn at (2,2) from the header, every other byte being 255.
    QVERIFY(SameCell(o->canvas->Image(), CellOrigin(2, 2), o->builtin(), StripCell(kBuiltinSnoopy)));

    LogWatcher log(o->h);
    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(!box->isChecked());
    // Unticking redraws the level at once, logging the display entries, and the canvas then shows
    // the map alone.
    QCOMPARE(log.NewEntries(), QStringLiteral("Displaying level. \r\nDone. \r\n"));
    QVERIFY(MapMismatch(*o).isEmpty());

    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(box->isChecked());
    QVERIFY(SameCell(o->canvas->Image(), CellOrigin(2, 2), o->builtin(), StripCell(kBuiltinSnoopy)));
    // Ticking it again redraws with Snoopy and ends with the status "Finished.".
    QCOMPARE(o->h.Status(), QStringLiteral("Finished."));
}

void LevelCanvasTest::blankLevelThenRefresh() {
    // The demo ROM's metatile 0 looks like the built-in blank floor; give it the wall's tiles
    // so that the two can be told apart.
    QByteArray bytes = DemoRomBytes();
    // Copies the wall's metatile entry over metatile 0, byte by byte.
    for (int quarter = 0; quarter < kMetatileEntrySize; ++quarter)
        bytes[MetatileOffset(0) + quarter] = bytes[MetatileOffset(kSolidWall) + quarter];
    // TempRom holds the changed bytes in a file the views open through romPath.
    const TempRom rom(bytes);

    auto o = OpenWith(PatternMap(), LevelHeader{}, rom.Path());  // all-zero header: Snoopy and the ball in (0, 0)
    // Checks the copy took: strip cell 0 no longer matches the built-in blank floor.
    QVERIFY(!SameCell(o->strip(), StripCell(0), o->builtin(), StripCell(kBuiltinBlankFloor)));
    // Level 37 on the bar appears in the status text while the refresh below displays.
    o->h.Find<QScrollBar>("HScroll1")->setValue(37);
    o->h.SetStatus(QStringLiteral("before"));

    LogWatcher log(o->h);
    QTest::mouseClick(o->h.Find<QPushButton>("CMDBlankLevel"), Qt::LeftButton);
    // Blank Level logs one entry and leaves the status as set; it zeros the map and draws the
    // built-in blank floor in every cell, not metatile 0 from the ROM, with no sprites.
    QCOMPARE(log.NewEntries(), QStringLiteral("Level clear initiated. \r\n"));
    QCOMPARE(o->h.Status(), QStringLiteral("before"));
    QCOMPARE(o->document().Map(), LevelMap{});
    QString mismatch = CanvasMismatch(o->canvas->Image(), [&](int, int) {
        return CellSource{&o->builtin(), StripCell(kBuiltinBlankFloor)};
    });
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));

    QTest::mouseClick(o->h.Find<QPushButton>("CMDrefresh"), Qt::LeftButton);
    QCOMPARE(log.NewEntries(), QStringLiteral("Level clear initiated. \r\nRefresh initiated. \r\n"
                                              "Displaying level. \r\nDone. \r\n"));
    // StatusAt searches onward from its previous match, so these two calls check the status at the
    // moment each entry was logged, in order.
    QCOMPARE(log.StatusAt(QStringLiteral("Displaying level. ")), QStringLiteral("Displaying Level 37 ..."));
    QCOMPARE(log.StatusAt(QStringLiteral("Done. ")), QStringLiteral("Finished."));
    QCOMPARE(o->h.Status(), QStringLiteral("Finished."));
    // After the refresh, map value 0 is drawn from the ROM strip, with the ball over Snoopy at
    // (0,0) from the all-zero header.
    mismatch = CanvasMismatch(o->canvas->Image(), [&](int column, int row) {
        if (column == 0 && row == 0) return CellSource{&o->builtin(), StripCell(kBuiltinBall)};
        return CellSource{&o->strip(), StripCell(0)};
    });
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    // Blanking and refreshing leave the ROM file's bytes as they were.
    QCOMPARE(rom.Bytes(), rom.Original());
}

void LevelCanvasTest::releaseEndsPainting_data() {
    QTest::addColumn<bool>("drawSprites");
    QTest::addColumn<Qt::MouseButton>("releaseButton");

    QTest::newRow("sprites ticked") << true << Qt::LeftButton;
    QTest::newRow("sprites clear") << false << Qt::LeftButton;
    // A middle-button release ends the left stroke as well.
    QTest::newRow("another button's release, sprites clear") << false << Qt::MiddleButton;
}

void LevelCanvasTest::releaseEndsPainting() {
    QFETCH(bool, drawSprites);
    QFETCH(Qt::MouseButton, releaseButton);

    LevelHeader header = NullHeader();
    header[SnoopyX] = 2;
    header[SnoopyY] = 2;
    auto o = OpenWith(PatternMap(), header);
    auto* box = o->h.Find<QCheckBox>("DrawSprites");
    if (box->isChecked() != drawSprites) QTest::mouseClick(box, Qt::LeftButton);
    o->h.Find<QScrollBar>("ManualTileNo")->setValue(kSolidWall);

    LogWatcher log(o->h);
    // The press and moves at x 20, 40 and 60 on y 40 paint (1,2), (2,2) and (3,2); (2,2) is
    // Snoopy's cell.
    QTest::mousePress(o->canvas, Qt::LeftButton, {}, QPoint(20, 40));
    MoveHeld(o->canvas, QPoint(40, 40));
    MoveHeld(o->canvas, QPoint(60, 40));
    // The stroke paints over the sprite while it lasts.
    QVERIFY(MapMismatch(*o).isEmpty());
    // Nothing is logged while the stroke lasts.
    QVERIFY(log.NewEntries().isEmpty());

    // The release is far off the grid, and with any button it still ends the stroke.
    QTest::mouseRelease(o->canvas, releaseButton, {}, QPoint(500, 500));
    QVERIFY(!o->v.canvas.Painting());
    for (int column = 1; column <= 3; ++column) QCOMPARE(int(o->document().Map()[CellIndex(column, 2)]), kSolidWall);
    // With sprites ticked the release redraws the level, so Snoopy reappears at (2,2) over the
    // painted wall while (3,2) shows the wall.
    if (drawSprites) {
        QCOMPARE(log.NewEntries(), QStringLiteral("Displaying level. \r\nDone. \r\n"));
        QCOMPARE(o->h.Status(), QStringLiteral("Finished."));
        QVERIFY(SameCell(o->canvas->Image(), CellOrigin(2, 2), o->builtin(), StripCell(kBuiltinSnoopy)));
        QVERIFY(SameCell(o->canvas->Image(), CellOrigin(3, 2), o->strip(), StripCell(kSolidWall)));
    } else {
        // Without sprites there is no redraw: nothing is logged, the status stays empty and the
        // canvas already matches the map.
        QVERIFY(log.NewEntries().isEmpty());
        QCOMPARE(o->h.Status(), QString());
        QVERIFY(MapMismatch(*o).isEmpty());
    }

    const LevelMap after = o->document().Map();
    // A held move after the release paints nothing.
    MoveHeld(o->canvas, QPoint(100, 100));
    QCOMPARE(o->document().Map(), after);
    // Releases the left button the stroke began with, which a middle release did not.
    if (releaseButton != Qt::LeftButton) QTest::mouseRelease(o->canvas, Qt::LeftButton, {}, QPoint(100, 100));
}

void LevelCanvasTest::paintingNeverChangesRom() {
    auto o = OpenWith(PatternMap());
    o->h.Find<QScrollBar>("ManualTileNo")->setValue(kSolidWall);
    QTest::mousePress(o->canvas, Qt::LeftButton, {}, QPoint(5, 5));
    // A diagonal stroke from (5,1), x stepping by 9 up to 392 with y = x / 3, crossing the grid
    // and running past it.
    for (int x = 5; x < 400; x += 9) MoveHeld(o->canvas, QPoint(x, x / 3));
    QTest::mouseRelease(o->canvas, Qt::LeftButton, {}, QPoint(400, 133));
    // A right click picks the tile under the point.
    QTest::mouseClick(o->canvas, Qt::RightButton, {}, QPoint(30, 100));
    QVERIFY(o->document().Map() != PatternMap());

    // Painting and picking change the document's map, yet the ROM bytes stay as loaded.
    QCOMPARE(o->h.rom.Bytes(), o->h.rom.Original());
}

QTEST_MAIN(LevelCanvasTest)
#include "tst_level_canvas.moc"
