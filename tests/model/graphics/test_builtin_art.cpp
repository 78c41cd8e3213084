/*
 * Tests the built-in metatile art: BuiltinPixel gives a palette value 0..3 for each point of a
 * strip of 16x16 cells, and MakeBuiltinStrip turns those values into an RGB32 image. CellRows
 * turns one cell into rows of digits, so drawings can be compared as text; BuiltinPixel is read
 * for points outside the strip as well.
 */
#include "model/graphics/BuiltinArt.h"
#include "model/graphics/TileGraphics.h"

#include <gtest/gtest.h>

#include <QImage>
#include <array>
#include <set>
#include <string>
#include <vector>

namespace mossgrove {
namespace {

// Palette values of one cell, row by row, as digit strings.
std::vector<std::string> CellRows(int cell) {
    std::vector<std::string> rows;
    for (int y = 0; y < kBuiltinCellSize; ++y) {
        std::string row;
        for (int x = 0; x < kBuiltinCellSize; ++x) {
            // Palette values 0..3 become the characters '0'..'3', so each row reads like a line of
            // the drawing.
            row += static_cast<char>('0' + BuiltinPixel(cell * kBuiltinCellSize + x, y));
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(BuiltinArt, BlankFloorIsColourZeroWithLitTopAndLeftEdge) {
    // Every row has colour 1 in the left column only, and the top row is all colour 1.
    std::vector<std::string> expected(16, "1000000000000000");
    expected[0] = "1111111111111111";
    EXPECT_EQ(CellRows(0), expected);
}

TEST(BuiltinArt, BallMatchesItsDrawingPixelForPixel) {
    const std::vector<std::string> expected = {
        "1111111111111111",
        "1000000000000000",
        "1000000000000000",
        "1000000000000000",
        "1000003333000000",
        "1000030001300000",
        "1000300110130000",
        "1000301111130000",
        "1000311111130000",
        "1000311111330000",
        "1000031113300000",
        "1000003333000000",
        "1000000000000000",
        "1000000000000000",
        "1000000000000000",
        "1000000000000000",
    };
    // Cell 11 is the ball; the ring is colour 3, its inside colour 1, on the same lit floor edge.
    EXPECT_EQ(CellRows(11), expected);
}

// The sprites are copied over level cells whole, so they carry the floor's edge.
class FloorEdgeCell : public ::testing::TestWithParam<int> {};

TEST_P(FloorEdgeCell, TopRowAndLeftColumnAreColourOne) {
    const std::vector<std::string> rows = CellRows(GetParam());
    EXPECT_EQ(rows[0], "1111111111111111");
    for (int y = 0; y < kBuiltinCellSize; ++y) {
        EXPECT_EQ(rows[y][0], '1') << "row " << y;
    }
}

// Cells 0, 10 and 11 are checked for the floor edge.
INSTANTIATE_TEST_SUITE_P(Sprites, FloorEdgeCell, ::testing::Values(0, 10, 11));

// The digits' range is checked when the art compiles; what the editor shows is
// the image built from them, each value in its palette colour, all four used.
TEST(BuiltinArt, StripImageShowsEveryPixelInItsPaletteColour) {
    // The colour each palette value 0..3 must show, in that order.
    const QRgb colour[4] = {qRgb(252, 232, 140), qRgb(220, 180, 92), qRgb(152, 124, 60), qRgb(76, 60, 28)};
    const QImage strip = MakeBuiltinStrip();
    // 208x16 is thirteen cells of 16 pixels in one row; the OutsideStrip points below assume the
    // same bounds.
    ASSERT_EQ(strip.size(), QSize(208, 16));
    ASSERT_EQ(strip.format(), QImage::Format_RGB32);
    std::set<int> used;
    for (int y = 0; y < kBuiltinHeight; ++y) {
        for (int x = 0; x < kBuiltinWidth; ++x) {
            const int value = BuiltinPixel(x, y);
            used.insert(value);
            ASSERT_EQ(strip.pixel(x, y), colour[value]) << "at " << x << "," << y << ", value " << value;
        }
    }
    EXPECT_EQ(used, (std::set<int>{0, 1, 2, 3}));
}

TEST(BuiltinArt, EveryCellIsItsOwnDrawing) {
    for (int a = 0; a < kBuiltinCells; ++a) {
        for (int b = a + 1; b < kBuiltinCells; ++b) {
            // Every pair of cells is compared once, a before b, so two identical drawings are
            // named by their cell numbers.
            EXPECT_NE(CellRows(a), CellRows(b)) << "cells " << a << " and " << b;
        }
    }
}

struct OutsidePoint {
    int x;
    int y;
};

class OutsideStrip : public ::testing::TestWithParam<OutsidePoint> {};

TEST_P(OutsideStrip, ReadsAsZero) {
    EXPECT_EQ(BuiltinPixel(GetParam().x, GetParam().y), 0);
}

// One step past each edge on each axis, plus a point far outside, must all read as colour 0 and
// not as a pixel from inside the strip.
INSTANTIATE_TEST_SUITE_P(Edges, OutsideStrip,
                         ::testing::Values(OutsidePoint{-1, 0}, OutsidePoint{208, 0},
                                           OutsidePoint{0, -1}, OutsidePoint{0, 16},
                                           OutsidePoint{-100, -100}));

}  // namespace
}  // namespace mossgrove
