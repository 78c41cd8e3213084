// Edits worked out on a map: stamps placed and clipped, fills of 4-connected
// areas tiled from the click, replacing one metatile everywhere, shifting.
#include "model/level/MapEdits.h"

#include <gtest/gtest.h>

#include <string>

namespace mossgrove {
namespace {

// A map drawn as 8 rows of 9 characters; each character's code is the metatile.
LevelMap MapOf(const char* rows) {
    // Reads exactly 72 characters, so rows must hold at least that many; the trailing NUL of a
    // 72-character literal is never read.
    LevelMap map{};
    for (int i = 0; i < kLevelMapSize; ++i) map[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(rows[i]);
    return map;
}

// The inverse of MapOf: it turns a map back into 72 characters, so a failed comparison prints
// readable rows.
std::string Drawn(const LevelMap& map) {
    std::string rows;
    for (std::uint8_t tile : map) rows += static_cast<char>(tile);
    return rows;
}

// Edits apply in order, so if two edits name the same cell the later one wins. The map is taken by
// value, so the caller's copy is left alone.
LevelMap Applied(LevelMap map, const CellEdits& edits) {
    for (const CellEdit& edit : edits) map[static_cast<std::size_t>(edit.index)] = edit.tile;
    return map;
}

// Walls are '#'. The top-left room is closed, and the top-right room opens into the corridor on
// row 4, which runs down column 1 to row 6. The floor at x 3 to 7 on row 6 is walled off from it.
const char* const kRooms =
    "#########"
    "#...#...#"
    "#...#...#"
    "#####...#"
    "#.......#"
    "#.#######"
    "#.#.....#"
    "#########";

// One fill: the clicked cell, the stamp laid down, an optional selection bounding the edit,
// whether to replace matching tiles everywhere instead of flooding, and the map expected after.
struct FillCase {
    const char* name;
    QPoint start;
    Stamp stamp;
    std::optional<QRect> limit;
    bool replace;
    const char* after;
};

// Lets googletest print a failing case by its name instead of its raw bytes.
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class Fills : public ::testing::TestWithParam<FillCase> {};

TEST_P(Fills, SetExactlyTheAreaTiledFromTheClick) {
    const FillCase& c = GetParam();
    const LevelMap map = MapOf(kRooms);
    // Edits are judged only by the map they produce, so an edit that sets a cell to its current
    // value does not fail a case.
    const CellEdits edits = c.replace ? ReplaceAll(map, c.start, c.stamp, c.limit) : FloodFill(map, c.start, c.stamp, c.limit);
    EXPECT_EQ(Drawn(Applied(map, edits)), std::string(c.after));
}

// For StampTiledFromTheClick, a 2 by 1 stamp clicked at (2, 1) gives cell x the stamp column (x -
// 2) mod 2, so x = 1, 2 and 3 get b, a and b. For InsideTheSelectionOnly, QRect(5, 2, 4, 3) spans
// x 5 to 8 and y 2 to 4, so corridor cells left of x 5 stay floor. For ReplaceInsideTheSelection,
// only the '#' cells within x 0 to 2 and y 0 to 1 become '='.
INSTANTIATE_TEST_SUITE_P(
    Edits, Fills,
    ::testing::Values(
        FillCase{"ClosedRoomOnly", {1, 1}, Stamp('o'), std::nullopt, false,
                 "#########"
                 "#ooo#...#"
                 "#ooo#...#"
                 "#####...#"
                 "#.......#"
                 "#.#######"
                 "#.#.....#"
                 "#########"},
        // Diagonal neighbours do not count: the corridor joins only through edges.
        FillCase{"ConnectedCorridor", {7, 1}, Stamp('o'), std::nullopt, false,
                 "#########"
                 "#...#ooo#"
                 "#...#ooo#"
                 "#####ooo#"
                 "#ooooooo#"
                 "#o#######"
                 "#o#.....#"
                 "#########"},
        FillCase{"StampTiledFromTheClick", {2, 1}, Stamp(2, 1, {'a', 'b'}), std::nullopt, false,
                 "#########"
                 "#bab#...#"
                 "#bab#...#"
                 "#####...#"
                 "#.......#"
                 "#.#######"
                 "#.#.....#"
                 "#########"},
        FillCase{"InsideTheSelectionOnly", {6, 2}, Stamp('o'), QRect(5, 2, 4, 3), false,
                 "#########"
                 "#...#...#"
                 "#...#ooo#"
                 "#####ooo#"
                 "#....ooo#"
                 "#.#######"
                 "#.#.....#"
                 "#########"},
        FillCase{"StartOutsideTheSelectionFillsNothing", {1, 1}, Stamp('o'), QRect(5, 2, 4, 3), false, kRooms},
        FillCase{"FillingWithTheSameTileChangesNothing", {1, 1}, Stamp('.'), std::nullopt, false, kRooms},
        FillCase{"ReplaceEveryWhere", {1, 1}, Stamp('o'), std::nullopt, true,
                 "#########"
                 "#ooo#ooo#"
                 "#ooo#ooo#"
                 "#####ooo#"
                 "#ooooooo#"
                 "#o#######"
                 "#o#ooooo#"
                 "#########"},
        FillCase{"ReplaceInsideTheSelection", {0, 0}, Stamp('='), QRect(0, 0, 3, 2), true,
                 "===######"
                 "=...#...#"
                 "#...#...#"
                 "#####...#"
                 "#.......#"
                 "#.#######"
                 "#.#.....#"
                 "#########"}),
    [](const auto& info) { return std::string(info.param.name); });

// A 3 by 2 stamp at (7, 7) keeps only two cells, because x = 9 and y = 8 lie off the 9 by 8 grid.
// Edits come row by row, left to right.
TEST(Stamps, ArePlacedTopLeftUnderThePointerAndClippedAtTheEdge) {
    const Stamp stamp(3, 2, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(stamp.PlacedAt({0, 0}),
              (CellEdits{{CellIndex(0, 0), 1}, {CellIndex(1, 0), 2}, {CellIndex(2, 0), 3},
                         {CellIndex(0, 1), 4}, {CellIndex(1, 1), 5}, {CellIndex(2, 1), 6}}));
    EXPECT_EQ(stamp.PlacedAt({7, 7}), (CellEdits{{CellIndex(7, 7), 1}, {CellIndex(8, 7), 2}}));
    EXPECT_EQ(Stamp(9).PlacedAt({8, 7}), (CellEdits{{CellIndex(8, 7), 9}}));
}

TEST(Stamps, TakenFromTheMapKeepRowOrderAndStayInsideIt) {
    const LevelMap map = MapOf(kRooms);
    // QRect(3, 0, 3, 2) reads row 0 as ### and row 1 as .#., left to right and then top to bottom.
    EXPECT_EQ(Stamp::FromMap(map, QRect(3, 0, 3, 2)), Stamp(3, 2, {'#', '#', '#', '.', '#', '.'}));
    // The 5 by 5 rectangle at (7, 6) is clipped to x 7 to 8 and y 6 to 7, giving a 2 by 2 stamp.
    EXPECT_EQ(Stamp::FromMap(map, QRect(7, 6, 5, 5)), Stamp(2, 2, {'.', '#', '#', '#'}));
}

TEST(Shift, WrapsTheMapRoundAndMovesGridPositionsWithIt) {
    LevelMap map{};
    map[CellIndex(0, 0)] = 1;
    map[CellIndex(8, 7)] = 2;
    map[CellIndex(4, 3)] = 3;
    // Shifting left by one wraps column 0 to column 8 on the same row, so (0, 0) goes to (8, 0)
    // and (8, 7) goes to (7, 7).
    const LevelMap left = ShiftedMap(map, -1, 0);
    EXPECT_EQ(left[CellIndex(8, 0)], 1);
    EXPECT_EQ(left[CellIndex(7, 7)], 2);
    EXPECT_EQ(left[CellIndex(3, 3)], 3);
    // Shifting down wraps row 7 to row 0, so (8, 7) lands at (8, 0).
    const LevelMap down = ShiftedMap(map, 0, 1);
    EXPECT_EQ(down[CellIndex(0, 1)], 1);
    EXPECT_EQ(down[CellIndex(8, 0)], 2);
    // Shifting back by the opposite amount must restore the map exactly, so no cell may be lost at
    // either edge.
    for (auto [dx, dy] : {std::pair(1, 0), std::pair(0, -1)})
        EXPECT_EQ(ShiftedMap(ShiftedMap(map, dx, dy), -dx, -dy), map);

    EXPECT_EQ(ShiftedPosition({0, 0}, -1, 0), QPoint(8, 0));
    EXPECT_EQ(ShiftedPosition({3, 7}, 0, 1), QPoint(3, 0));
    // A position outside the 9 by 8 grid, such as (255, 255), is returned unchanged instead of
    // wrapped.
    EXPECT_EQ(ShiftedPosition({255, 255}, 1, 0), QPoint(255, 255)) << "off the grid stays put";
}

}  // namespace
}  // namespace mossgrove
