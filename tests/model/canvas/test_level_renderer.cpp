// The level picture: map cells from the metatile strip, then Snoopy and the
// balls from the built-in art where the header puts them: only when sprites
// are drawn, the second ball only by its rule, nothing for a position off the
// grid, and ball 1 over Snoopy when they share a cell.
#include "model/canvas/LevelRenderer.h"

#include <gtest/gtest.h>

#include <QImage>
#include <string>

namespace mossgrove {
namespace {

// No ROM is open: the strip holds the built-in art, so map cells 1..12 each
// show a picture of their own and the sprites differ from every map cell used.
class LevelRendererTest : public ::testing::Test {
protected:
    // Cell i holds tile 1 + i % 8: cell 0 holds 1, cell 7 holds 8 and cell 8 holds 1 again. The
    // header is zeroed first, so only the six position bytes set here are nonzero: Snoopy at (2,
    // 3), ball 1 at (5, 1) and ball 2 at (7, 6).
    LevelRendererTest() {
        for (int i = 0; i < kLevelMapSize; ++i) map[std::size_t(i)] = std::uint8_t(1 + i % 8);
        header.bytes.fill(0);
        header[SnoopyX] = 2;
        header[SnoopyY] = 3;
        header[Ball1X] = 5;
        header[Ball1Y] = 1;
        header[Ball2X] = 7;
        header[Ball2Y] = 6;
    }

    // Cuts the cell at column, row out of a rendered picture as a square kCellSize pixels wide.
    QImage Cell(const QImage& picture, int column, int row) const {
        return picture.copy(kCellSize * column, kCellSize * row, kCellSize, kCellSize);
    }
    // The built-in strip holds its cell-sized pictures side by side; this cuts out picture number
    // `cell`.
    QImage Builtin(int cell) const { return graphics.BuiltinStrip.copy(kCellSize * cell, 0, kCellSize, kCellSize); }
    // What the renderer should show at column, row: the strip picture selected by the map value
    // there.
    QImage MapCell(int column, int row) const {
        return graphics.TileStrip.copy(kCellSize * map[std::size_t(CellIndex(column, row))], 0, kCellSize, kCellSize);
    }
    // Every cell not in `sprites` shows its map cell.
    void ExpectMapElsewhere(const QImage& picture, std::initializer_list<QPoint> sprites) const {
        for (int row = 0; row < kLevelRows; ++row)
            for (int column = 0; column < kLevelColumns; ++column) {
                // Marks cells that a sprite may cover, which the check skips.
                bool sprite = false;
                for (QPoint at : sprites) sprite = sprite || at == QPoint(column, row);
                if (!sprite) {
                    EXPECT_EQ(Cell(picture, column, row), MapCell(column, row)) << column << "," << row;
                }
            }
    }

    // Declared before `graphics`, which is built from it, so it is constructed first.
    RomFile rom;
    TileGraphics graphics{rom};
    // `{}` zeroes the map before the constructor fills it.
    LevelMap map{};
    LevelHeader header;
};

TEST_F(LevelRendererTest, WithoutSpritesEveryCellIsItsMapCell) {
    // The first option turns sprites off, so the second has nothing to add and every cell shows
    // the map.
    const QImage picture = RenderLevelImage(graphics, map, header, {false, true});
    // The picture covers the whole grid, whatever the options.
    ASSERT_EQ(picture.size(), QSize(144, 128));
    ExpectMapElsewhere(picture, {});
}

TEST_F(LevelRendererTest, SpritesAreDrawnAtTheHeadersCells) {
    // If Snoopy and the ball looked the same, a swapped sprite would pass the checks below.
    ASSERT_NE(Builtin(kBuiltinSnoopy), Builtin(kBuiltinBall));
    // Sprites on and second ball off, so (7, 6) keeps its map cell.
    const QImage one = RenderLevelImage(graphics, map, header, {true, false});
    EXPECT_EQ(Cell(one, 2, 3), Builtin(kBuiltinSnoopy));
    EXPECT_EQ(Cell(one, 5, 1), Builtin(kBuiltinBall));
    ExpectMapElsewhere(one, {{2, 3}, {5, 1}});

    // With the second option set, ball 2 also appears at (7, 6).
    const QImage two = RenderLevelImage(graphics, map, header, {true, true});
    EXPECT_EQ(Cell(two, 7, 6), Builtin(kBuiltinBall));
    ExpectMapElsewhere(two, {{2, 3}, {5, 1}, {7, 6}});
}

// Ball 1 is put on Snoopy's cell; that cell must then show the ball's art.
TEST_F(LevelRendererTest, BallOneHidesSnoopyInASharedCell) {
    header[Ball1X] = header[SnoopyX];
    header[Ball1Y] = header[SnoopyY];
    const QImage picture = RenderLevelImage(graphics, map, header, {true, false});
    EXPECT_EQ(Cell(picture, 2, 3), Builtin(kBuiltinBall));
    ExpectMapElsewhere(picture, {{2, 3}});
}

// `x` and `y` name the header fields to overwrite, and `column` and `row` are the values written
// there.
struct OffGridCase {
    const char* name;
    HeaderField x, y;
    std::uint8_t column, row;
};

class OffGrid : public LevelRendererTest, public ::testing::WithParamInterface<OffGridCase> {};

TEST_P(OffGrid, ASpriteOffTheGridIsNotDrawnAnywhere) {
    const OffGridCase& c = GetParam();
    header[c.x] = c.column;
    header[c.y] = c.row;
    const QImage picture = RenderLevelImage(graphics, map, header, {true, true});
    // The fixture's three sprite cells.
    std::initializer_list<QPoint> drawn = {{2, 3}, {5, 1}, {7, 6}};
    std::vector<QPoint> others;
    // Drops the cell of the sprite this case moves, identified by its x field, which leaves the
    // two sprites still drawn.
    for (QPoint at : drawn)
        if (!(c.x == SnoopyX && at == QPoint(2, 3)) && !(c.x == Ball1X && at == QPoint(5, 1)) &&
            !(c.x == Ball2X && at == QPoint(7, 6)))
            others.push_back(at);
    // Each case moves exactly one sprite, so two must remain.
    ASSERT_EQ(others.size(), 2u);
    // Every other cell, including the moved sprite's old cell, must show the map. A sprite that
    // was clamped or wrapped onto any grid cell would fail here.
    for (int row = 0; row < kLevelRows; ++row)
        for (int column = 0; column < kLevelColumns; ++column) {
            const QPoint at(column, row);
            if (at == others[0] || at == others[1]) continue;
            EXPECT_EQ(Cell(picture, column, row), MapCell(column, row)) << column << "," << row;
        }
}

// 255 in both fields is the no-setting value; the other cases use values named as past the right
// edge or below the last row.
INSTANTIATE_TEST_SUITE_P(
    Positions, OffGrid,
    ::testing::Values(OffGridCase{"SnoopyOneColumnRight", SnoopyX, SnoopyY, 9, 0},
                      OffGridCase{"SnoopyOneRowBelow", SnoopyX, SnoopyY, 0, 8},
                      OffGridCase{"BallOneNoSetting", Ball1X, Ball1Y, 255, 255},
                      OffGridCase{"BallTwoFarRight", Ball2X, Ball2Y, 200, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelRendererTest, DrawsOnlyTheTopLeftOfALargerCanvas) {
    // One pixel wider and taller than the level picture, filled with a marker colour.
    QImage canvas(145, 129, QImage::Format_RGB32);
    canvas.fill(qRgb(1, 2, 3));
    RenderLevel(graphics, map, header, {true, true}, canvas);
    // Column 144 and row 128 must keep the marker: the level is drawn at the top left, and nothing
    // is drawn past its own size.
    for (int y = 0; y < 129; ++y) EXPECT_EQ(canvas.pixel(144, y), qRgb(1, 2, 3)) << y;
    for (int x = 0; x < 145; ++x) EXPECT_EQ(canvas.pixel(x, 128), qRgb(1, 2, 3)) << x;
}

struct BallRuleCase {
    const char* name;
    // Empty when nothing is selected.
    std::optional<std::uint8_t> selected;  // the list's selection
    bool shown;
};

class SecondBallList : public ::testing::TestWithParam<BallRuleCase> {};

// Of the selections tried, only 96 shows the second ball; 0, 255 and no selection do not.
TEST_P(SecondBallList, ShowsTheSecondBallOnlyForTwoBalls) {
    EXPECT_EQ(SecondBallShown(GetParam().selected), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Selections, SecondBallList,
                         ::testing::Values(BallRuleCase{"TwoBalls", std::uint8_t{96}, true},
                                           BallRuleCase{"OneBall", std::uint8_t{0}, false},
                                           BallRuleCase{"NoSetting", std::uint8_t{255}, false},
                                           BallRuleCase{"NothingSelected", std::nullopt, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ReadRuleCase {
    const char* name;
    std::uint8_t ballCount;  // header byte 3
    bool shown;
};

class SecondBallAfterRead : public ::testing::TestWithParam<ReadRuleCase> {};

// A level just read selects "2 Balls" for any count but 0 and 255.
TEST_P(SecondBallAfterRead, FollowsTheHeadersBallCount) {
    LevelHeader header;
    // Only the ball count byte is set before the rule is asked.
    header[BallCount] = GetParam().ballCount;
    EXPECT_EQ(SecondBallShownAfterRead(header), GetParam().shown);
}

// 1 and 200 show that any count other than 0 and 255 selects two balls, not just 96.
INSTANTIATE_TEST_SUITE_P(Counts, SecondBallAfterRead,
                         ::testing::Values(ReadRuleCase{"Zero", 0, false}, ReadRuleCase{"NinetySix", 96, true},
                                           ReadRuleCase{"One", 1, true}, ReadRuleCase{"TwoHundred", 200, true},
                                           ReadRuleCase{"NoSetting", 255, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mossgrove
