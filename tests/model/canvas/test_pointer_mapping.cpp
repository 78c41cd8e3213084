// Where a pointer position lands on the level canvas and on the tile palette.
// On a scaled screen positions come in fractions of a pixel: a cell is chosen
// by floor, so the last physical pixel of a cell still belongs to it.
#include "model/canvas/PointerMapping.h"

#include <gtest/gtest.h>

#include <string>

namespace mossgrove {
namespace {

struct CanvasCase {
    const char* name;
    QPointF position;
    int cellSize;
    QPoint cell;
};

class CanvasCells : public ::testing::TestWithParam<CanvasCase> {};

TEST_P(CanvasCells, AreChosenByFloorAndClampedToTheGrid) {
    const CanvasCase& c = GetParam();
    EXPECT_EQ(CanvasCellAt(c.position, c.cellSize), c.cell)
        << "at " << c.position.x() << "," << c.position.y() << " with cells of " << c.cellSize;
}

INSTANTIATE_TEST_SUITE_P(
    Positions, CanvasCells,
    ::testing::Values(
        CanvasCase{"Origin", {0, 0}, 16, {0, 0}},
        CanvasCase{"LastWholePixelOfCellZero", {15, 15}, 16, {0, 0}},
        // At scale 2 a logical pixel has two physical halves: 15.5 is cell 0's last one.
        CanvasCase{"LastHalfPixelOfCellZero", {15.5, 15.5}, 16, {0, 0}},
        CanvasCase{"QuarterPixelBeforeCellOne", {15.75, 15.75}, 16, {0, 0}},
        CanvasCase{"FirstPixelOfCellOne", {16.0, 16.0}, 16, {1, 1}},
        CanvasCase{"MiddleOfTheMap", {72.5, 40.25}, 16, {4, 2}},
        CanvasCase{"LastPixelOfTheMap", {143.75, 127.75}, 16, {8, 7}},
        CanvasCase{"RightOfTheMapClampsToTheLastColumn", {144.0, 10}, 16, {8, 0}},
        CanvasCase{"BelowTheMapClampsToTheLastRow", {10, 128.0}, 16, {0, 7}},
        CanvasCase{"FarOutsideClampsToTheCorner", {5000, 5000}, 16, {8, 7}},
        // Dragging out over the left or top edge: floor of a negative is negative, clamped to 0.
        CanvasCase{"HalfPixelLeftOfTheMap", {-0.5, 3}, 16, {0, 0}},
        CanvasCase{"FarAboveAndLeft", {-200, -0.25}, 16, {0, 0}},
        CanvasCase{"LargerCellsLastHalfPixel", {31.5, 63.5}, 32, {0, 1}},
        CanvasCase{"LargerCellsNextCell", {32.0, 64.0}, 32, {1, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

struct PaletteCase {
    const char* name;
    QPointF position;
    int index;
};

class PaletteIndexes : public ::testing::TestWithParam<PaletteCase> {};

TEST_P(PaletteIndexes, CountSevenToARowFromEighteenPixelSpacing) {
    const PaletteCase& c = GetParam();
    EXPECT_EQ(PaletteIndexAt(c.position), c.index) << "at " << c.position.x() << "," << c.position.y();
}

INSTANTIATE_TEST_SUITE_P(
    Positions, PaletteIndexes,
    ::testing::Values(
        PaletteCase{"FirstTile", {0, 0}, 0},
        PaletteCase{"GapAfterTheFirstTile", {16.5, 2}, 0},
        PaletteCase{"LastHalfPixelOfTheFirstColumn", {17.5, 17.5}, 0},
        PaletteCase{"SecondColumn", {18.0, 0}, 1},
        PaletteCase{"SecondRow", {0, 18.0}, 7},
        PaletteCase{"SeventhColumn", {125.5, 0}, 6},
        // Right of the seventh column lies column 7: the next row's first tile.
        PaletteCase{"MarginRightOfTheSeventhColumn", {126.0, 0}, 7},
        PaletteCase{"MarginRightOnTheLastRow", {128.5, 7 * 18 + 3}, 56},
        PaletteCase{"LastTile", {6 * 18 + 15.5, 7 * 18 + 15.5}, 55},
        // Below the eighth row lies row 8: tiles 56 to 62, past the palette.
        PaletteCase{"BelowTheEighthRow", {0, 144.0}, 56},
        PaletteCase{"BelowTheEighthRowLastColumn", {6 * 18 + 2, 144.5}, 62}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mossgrove
