// A position on the enlarged canvas back to the canvas's own pixels and its
// cell: divided by the zoom first, then floored, so every physical pixel of
// an enlarged cell, fractional ones included, belongs to that cell.
#include "model/canvas/ZoomMapping.h"

#include <gtest/gtest.h>

namespace {

using namespace mossgrove;

constexpr int kCellSize = 16;  // the level canvas's cell edge

struct CellCase {
    const char* name;
    QPointF shown;  // on the enlarged canvas
    int zoom;
    QPoint cell;
};

void PrintTo(const CellCase& c, std::ostream* os) { *os << c.name; }

const CellCase kCells[] = {
    {"Origin1x", {0, 0}, 1, {0, 0}},
    {"LastPixelOfFirstCell1x", {15, 15}, 1, {0, 0}},
    {"FirstPixelOfSecondCell2x", {32, 32}, 2, {1, 1}},
    {"LastPixelOfFirstCell2x", {31, 31}, 2, {0, 0}},
    {"LastPhysicalPixelOfFirstCell2xAtRatio1_5", {31 + 2.0 / 3, 31 + 2.0 / 3}, 2, {0, 0}},
    {"LastPixelOfCell4_3At2x", {4 * 32 + 31, 3 * 32 + 31}, 2, {4, 3}},
    {"LastPixelOfCell7_2At3x", {7 * 48 + 47, 2 * 48 + 47}, 3, {7, 2}},
    {"JustInsideCell1At3x", {47.999, 48.0}, 3, {0, 1}},
    {"LastPixelOfLastCell4x", {9 * 64 - 1, 8 * 64 - 1}, 4, {8, 7}},
    {"BackgroundStripRightOfGrid2xClamps", {9 * 32 + 1, 10}, 2, {8, 0}},
    {"OutsideLeftAndAboveClamp3x", {-1, -0.5}, 3, {0, 0}},
    {"FarOutsideRightAndBelowClamp4x", {5000, 5000}, 4, {8, 7}},
    // Read as 1x: an enlarged canvas must never be mapped without its zoom.
    {"ZoomBelowRangeReadsAs1x", {31, 31}, 0, {1, 1}},
    {"ZoomAboveRangeReadsAs4x", {63, 64}, 9, {0, 1}},
};

class ZoomedCellTest : public testing::TestWithParam<CellCase> {};

TEST_P(ZoomedCellTest, LandsInTheCellUnderThePointer) {
    const CellCase& c = GetParam();
    EXPECT_EQ(ZoomedCanvasCellAt(c.shown, c.zoom, kCellSize), c.cell);
}

INSTANTIATE_TEST_SUITE_P(Positions, ZoomedCellTest, testing::ValuesIn(kCells),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UnzoomedPosition, EveryPhysicalPixelOfAnEnlargedCellStaysInsideIt) {
    for (int zoom = kMinimumZoom; zoom <= kMaximumZoom; ++zoom)
        for (int column = 0; column < kLevelColumns; ++column)
            for (int pixel = 0; pixel < kCellSize * zoom; ++pixel) {
                const double x = kCellSize * zoom * column + pixel;
                ASSERT_EQ(ZoomedCanvasCellAt({x, 0}, zoom, kCellSize).x(), column) << "zoom " << zoom << " x " << x;
            }
}

TEST(UnzoomedPosition, DividesByTheZoom) {
    EXPECT_EQ(UnzoomedPosition({31, 47}, 1), QPointF(31, 47));
    EXPECT_EQ(UnzoomedPosition({31, 47}, 2), QPointF(15.5, 23.5));
    EXPECT_DOUBLE_EQ(UnzoomedPosition({47, 0}, 3).x(), 47.0 / 3);
    EXPECT_EQ(ClampZoom(0), 1);
    EXPECT_EQ(ClampZoom(5), 4);
}

}  // namespace
