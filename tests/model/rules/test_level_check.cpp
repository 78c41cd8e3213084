// The level check's rules as a table of small levels drawn as pictures: each
// rule found where it applies and not where it does not, walls of every kind
// round a Woodstock, teleporters in pairs and not, and the messages a designer reads.
#include "model/rules/LevelCheck.h"

#include "demorom/DemoRom.h"
#include "support/GTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace mossgrove {
namespace {

// One character per cell, row by row.
//   .  floor (0)             W  Woodstock (16)        T  teleporter (1)
//   #  solid wall (33)       F  fake flashing wall (32)
//   B  breakable wall (34)   n s w e  pushable walls (35..38)
//   9  flashing wall (9)     ^ v < >  pushers (4..7)    K  knocked-down wall (3)
//   ?  metatile 17 (unused)  q  metatile 2 ("??")
LevelMap Picture(const std::vector<std::string>& rows) {
    // Runs CheckLevel over a table of small maps drawn as text, each with a fourteen-byte header,
    // and compares the findings in order with the rule, severity, cell and, where one is given,
    // message expected. Picture turns the drawing into a LevelMap, while Header and With build
    // headers from byte lists. Each case's findings must come out errors first, then warnings,
    // each in rule order. Further tests cover SortFindings, the summary texts, and
    // CheckStoredLevels reading levels from the demo ROM's tables, in the order asked, with a
    // failed read that throws.
    EXPECT_EQ(rows.size(), 8u);
    // Starts zeroed, so a cell left out by a short row stays floor; the size checks report such a
    // row but do not stop the drawing.
    LevelMap map{};
    for (std::size_t row = 0; row < rows.size(); ++row) {
        // EXPECT, not ASSERT: a row of the wrong size is reported and drawing goes on, so the case
        // still runs and fails where it can be seen.
        EXPECT_EQ(rows[row].size(), 9u) << rows[row];
        for (std::size_t column = 0; column < rows[row].size(); ++column) {
            std::uint8_t tile = 0;
            switch (rows[row][column]) {
            case '.': tile = 0; break;
            case 'W': tile = 16; break;
            case 'T': tile = 1; break;
            case '#': tile = 33; break;
            case 'F': tile = 32; break;
            case 'B': tile = 34; break;
            case 'n': tile = 35; break;
            case 's': tile = 36; break;
            case 'w': tile = 37; break;
            case 'e': tile = 38; break;
            case '9': tile = 9; break;
            case '^': tile = 4; break;
            case 'v': tile = 5; break;
            case '<': tile = 6; break;
            case '>': tile = 7; break;
            case 'K': tile = 3; break;
            case '?': tile = 17; break;
            case 'q': tile = 2; break;
            // An unknown character fails the test and leaves the cell as floor, tile 0.
            default: ADD_FAILURE() << "unknown cell " << rows[row][column];
            }
            // Row by row, nine cells a row: cell (column, row) is at row * 9 + column, so (2, 3)
            // is index 29.
            map[row * 9 + column] = tile;
        }
    }
    return map;
}

using Bytes = std::vector<int>;
// Snoopy at (0, 0), no balls, no power-up.
const Bytes kSnoopyAtOrigin = {0, 0, 0, 0, 0, 0, 128, 0, 0, 3, 0, 0, 0, 255};

LevelHeader Header(const Bytes& bytes) {
    LevelHeader header;
    // at() throws when the list is shorter than the header, and a value above 255 keeps only its
    // low byte when cast.
    for (std::size_t i = 0; i < header.bytes.size(); ++i) header.bytes[i] = static_cast<std::uint8_t>(bytes.at(i));
    return header;
}

// Snoopy's header with some bytes changed: {byte, value} pairs.
Bytes With(std::initializer_list<std::pair<int, int>> changes, Bytes bytes = kSnoopyAtOrigin) {
    // bytes is a copy, so the base list stays as it was; a later pair for the same index wins, and
    // at() throws on an index past the list.
    for (const auto& [at, value] : changes) bytes.at(static_cast<std::size_t>(at)) = value;
    return bytes;
}

constexpr auto E = Severity::Error;
constexpr auto W = Severity::Warning;

struct Expected {
    std::string rule;
    Severity severity;
    // The cell the finding points at, or nullopt for a finding about the whole level, such as a
    // count.
    std::optional<QPoint> cell;
    std::string message;  // checked when given
};

struct Case {
    const char* name;
    std::vector<std::string> map;
    Bytes header;
    std::vector<Expected> findings;
};

// Lets gtest name a failing case by its name.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Four Woodstocks, one in each corner, on open floor; with kSnoopyAtOrigin it has no findings, so
// most cases below change one thing from it.
const std::vector<std::string> kOpenFloor = {
    "W.......W",
    ".........",
    ".........",
    ".........",
    ".........",
    ".........",
    ".........",
    "W.......W",
};

// Findings are listed in the order CheckLevel must return them. Header bytes are changed by index,
// and the messages show what the indices hold: 7 and 8 are Snoopy's column and row, since
// With({{7, 9}, {8, 2}}) gives column 9, row 2; 1 and 2 are ball 1's, 4 and 5 ball 2's, 11 and 12
// the power-up's. Cells are (column, row): in WoodstockClosedInBySolidWalls the W sits in column 6
// of row 5, so the finding's cell is QPoint(6, 5).
const Case kCases[] = {
    {"FinishableLevelHasNoFindings", kOpenFloor, kSnoopyAtOrigin, {}},
    // Woodstocks.
    {"ThreeWoodstocks",
     {"W.......W", ".........", ".........", ".........", ".........", ".........", ".........", "W........"},
     kSnoopyAtOrigin,
     {{"woodstock-count", E, std::nullopt, "The level has 3 Woodstocks; Snoopy must collect 4."}}},
    {"NoWoodstock",
     {".........", ".........", ".........", ".........", ".........", ".........", ".........", "........."},
     kSnoopyAtOrigin,
     {{"woodstock-count", E, std::nullopt, "The level has no Woodstock; Snoopy must collect 4."}}},
    {"OneWoodstock",
     {".........", ".........", ".........", "....W....", ".........", ".........", ".........", "........."},
     kSnoopyAtOrigin,
     {{"woodstock-count", E, std::nullopt, "The level has 1 Woodstock; Snoopy must collect 4."}}},
    {"FiveWoodstocksAreEnough",
     {"W.......W", ".........", ".........", "....W....", ".........", ".........", ".........", "W.......W"},
     kSnoopyAtOrigin, {}},
    // Snoopy's start.
    {"SnoopyOffGridByColumn", kOpenFloor, With({{7, 9}, {8, 2}}),
     {{"snoopy-off-grid", E, std::nullopt,
       "Snoopy starts off the grid, at column 9, row 2 (columns are 0 to 8, rows 0 to 7)."}}},
    {"SnoopyOffGridByRow", kOpenFloor, With({{7, 3}, {8, 8}}), {{"snoopy-off-grid", E, std::nullopt, ""}}},
    {"SnoopyLastCellIsOnGrid", kOpenFloor, With({{7, 8}, {8, 7}}), {}},
    {"AbsentSnoopyMayBeAnywhere", kOpenFloor, With({{6, 0}, {7, 200}, {8, 200}}), {}},
    {"SnoopyInSolidWall",
     {"W.......W", ".........", "..#......", ".........", ".........", ".........", ".........", "W.......W"},
     With({{7, 2}, {8, 2}}),
     {{"snoopy-in-wall", E, QPoint(2, 2), "Snoopy starts inside a solid wall at (2, 2): nothing passes that tile."}}},
    {"SnoopyInFakeFlashingWall",
     {"W.......W", ".........", "..F......", ".........", ".........", ".........", ".........", "W.......W"},
     With({{7, 2}, {8, 2}}),
     {{"snoopy-in-wall", E, QPoint(2, 2),
       "Snoopy starts inside a fake flashing wall at (2, 2): nothing passes that tile."}}},
    {"SnoopyOnABreakableWallIsNoProblem",
     {"W.......W", ".........", "..B......", ".........", ".........", ".........", ".........", "W.......W"},
     With({{7, 2}, {8, 2}}), {}},
    // Reachability.
    {"WoodstockClosedInBySolidWalls",
     {"W.......W", ".........", ".........", ".........", "......#..", ".....#W#.", "......#..", "W.......W"},
     kSnoopyAtOrigin,
     {{"woodstock-unreachable", E, QPoint(6, 5), "The Woodstock at (6, 5) can never be reached: solid walls close it in."}}},
    {"WoodstockClosedInByFakeFlashingWalls",
     {"W.......W", ".........", ".........", ".........", "......F..", ".....FWF.", "......F..", "W.......W"},
     kSnoopyAtOrigin,
     {{"woodstock-unreachable", E, QPoint(6, 5),
       "The Woodstock at (6, 5) can never be reached: fake flashing walls close it in."}}},
    {"WoodstockClosedInByBothKinds",
     {"W.......W", ".........", ".........", ".........", "......F..", ".....#W#.", "......#..", "W.......W"},
     kSnoopyAtOrigin,
     {{"woodstock-unreachable", E, QPoint(6, 5),
       "The Woodstock at (6, 5) can never be reached: solid and fake flashing walls close it in."}}},
    {"WoodstockInACornerClosedByTheEdgeAndWalls",
     {"W.......W", ".........", ".........", ".........", ".........", ".........", "#........", "W#......W"},
     kSnoopyAtOrigin, {{"woodstock-unreachable", E, QPoint(0, 7), ""}}},
    {"TwoWoodstocksInOneWalledRoom",
     {"W.......W", ".........", ".........", "....####.", "....#WW#.", "....####.", ".........", "........."},
     kSnoopyAtOrigin,
     {{"woodstock-unreachable", E, QPoint(5, 4), ""}, {"woodstock-unreachable", E, QPoint(6, 4), ""}}},
    {"SnoopyWalledInReachesNothing",
     {"W.......W", ".........", ".........", ".........", ".........", ".........", "##.......", ".#.....WW"},
     With({{7, 0}, {8, 7}}),
     {{"woodstock-unreachable", E, QPoint(0, 7),
       "Snoopy at (0, 7) is closed in by solid walls: no Woodstock can be reached."}}},
    {"SnoopyClosedInByBothKinds",
     {"W.......W", ".........", ".........", ".........", "....F....", "...#.#...", "....#....", "W.......W"},
     With({{7, 4}, {8, 5}}),
     {{"woodstock-unreachable", E, QPoint(4, 5),
       "Snoopy at (4, 5) is closed in by solid and fake flashing walls: no Woodstock can be reached."}}},
    // Snoopy out on the floor and every Woodstock walled away: their walls are the ones to blame.
    {"EveryWoodstockWalledAwayFromTheFloor",
     {".........", ".........", ".........", "....####.", "....#WW#.", "....#WW#.", "....####.", "........."},
     kSnoopyAtOrigin,
     {{"woodstock-unreachable", E, QPoint(5, 4), "The Woodstock at (5, 4) can never be reached: solid walls close it in."},
      {"woodstock-unreachable", E, QPoint(6, 4), ""},
      {"woodstock-unreachable", E, QPoint(5, 5), ""},
      {"woodstock-unreachable", E, QPoint(6, 5), ""}}},
    {"BreakableWallsDoNotCloseIn",
     {"W.......W", ".........", ".........", ".........", "......B..", ".....BWB.", "......B..", "W.......W"},
     kSnoopyAtOrigin, {}},
    {"PushableWallsDoNotCloseIn",
     {"W.......W", ".........", ".........", ".........", "......n..", ".....wWe.", "......s..", "W.......W"},
     kSnoopyAtOrigin, {}},
    {"FlashingWallsPushersAndRubblePass",
     {"W.......W", ".........", ".........", ".........", "......9..", ".....^W>.", "......K..", "W.......W"},
     kSnoopyAtOrigin, {}},
    {"UnknownTilesCountAsPassable",
     {"W.......W", ".........", ".........", ".........", "......?..", ".....?W?.", "......q..", "W.......W"},
     kSnoopyAtOrigin,
     {{"undefined-tile", W, QPoint(6, 4), "Metatile 17 at (6, 4) has no known meaning in the game."},
      {"undefined-tile", W, QPoint(5, 5), ""},
      {"undefined-tile", W, QPoint(7, 5), ""},
      {"undefined-tile", W, QPoint(6, 6), "Metatile 2 at (6, 6) has no known meaning in the game."}}},
    {"ReachableOnlyThroughATeleporterPair",
     {"W.......W", "........T", ".........", ".........", "....#####", "....#T..W", "....#....", "....#...W"},
     kSnoopyAtOrigin, {}},
    // The pair joins both ways: here Snoopy stands beside the later teleporter in cell order.
    {"ReachableThroughThePairFromItsLaterTeleporter",
     {"....#...W", "....#T..W", "....#....", "....#####", ".........", ".........", "........T", "W.......W"},
     kSnoopyAtOrigin, {}},
    {"ThreeTeleportersTakeNobodyAnywhere",
     {"W......TW", "........T", ".........", ".........", "....#####", "....#T..W", "....#....", "....#...W"},
     kSnoopyAtOrigin,
     {{"woodstock-unreachable", E, QPoint(8, 5), ""},
      {"woodstock-unreachable", E, QPoint(8, 7), ""},
      {"teleporter-count", W, std::nullopt, "The level has 3 teleporters; teleporters work only as a pair."}}},
    // The first two teleporters in cell order would join Snoopy's floor to the walled room.
    {"ThreeTeleportersDoNotPairTheFirstTwo",
     {"W...#T..W", "....#....", "....#####", ".........", "..T......", ".........", "...T.....", "W.......W"},
     kSnoopyAtOrigin,
     {{"woodstock-unreachable", E, QPoint(8, 0), "The Woodstock at (8, 0) can never be reached: solid walls close it in."},
      {"teleporter-count", W, std::nullopt, "The level has 3 teleporters; teleporters work only as a pair."}}},
    {"OneTeleporter",
     {"W.......W", "....T....", ".........", ".........", ".........", ".........", ".........", "W.......W"},
     kSnoopyAtOrigin, {{"teleporter-count", W, std::nullopt, "The level has 1 teleporter; teleporters work only as a pair."}}},
    // Balls: ball 1 when BallFlag is 128, ball 2 too with BallCount 96.
    {"Ball1OffGrid", kOpenFloor, With({{0, 128}, {1, 4}, {2, 8}}),
     {{"ball-off-grid", W, std::nullopt, "Ball 1 starts off the grid, at column 4, row 8."}}},
    {"Ball1InWall",
     {"W.......W", ".........", ".........", "...#.....", ".........", ".........", ".........", "W.......W"},
     With({{0, 128}, {1, 3}, {2, 3}}),
     {{"ball-in-wall", W, QPoint(3, 3), "Ball 1 starts inside a solid wall at (3, 3)."}}},
    {"Ball2IgnoredWithOneBall", kOpenFloor, With({{0, 128}, {1, 4}, {2, 4}, {3, 0}, {4, 200}, {5, 0}}), {}},
    {"Ball2OffGridWithTwoBalls", kOpenFloor, With({{0, 128}, {1, 4}, {2, 4}, {3, 96}, {4, 200}, {5, 0}}),
     {{"ball-off-grid", W, std::nullopt, "Ball 2 starts off the grid, at column 200, row 0."}}},
    {"Ball2InFakeFlashingWall",
     {"W.......W", ".........", ".........", ".........", ".........", "......F..", ".........", "W.......W"},
     With({{0, 128}, {1, 4}, {2, 4}, {3, 96}, {4, 6}, {5, 5}}),
     {{"ball-in-wall", W, QPoint(6, 5), "Ball 2 starts inside a fake flashing wall at (6, 5)."}}},
    {"NoBallsInPlayWithTheGreyBallFlag", kOpenFloor, With({{0, 96}, {1, 40}, {2, 40}, {3, 96}, {4, 40}}), {}},
    {"NoBallsInPlayWithBallFlag0", kOpenFloor, With({{0, 0}, {1, 40}, {2, 40}}), {}},
    // The power-up.
    {"PowerUpOffGrid", kOpenFloor, With({{10, 128}, {11, 2}, {12, 9}, {13, 0}}),
     {{"powerup-off-grid", W, std::nullopt, "The power-up starts off the grid, at column 2, row 9."}}},
    {"PowerUpInWall",
     {"W.......W", ".........", ".........", ".........", ".........", "..#......", ".........", "W.......W"},
     With({{10, 128}, {11, 2}, {12, 5}, {13, 1}}),
     {{"powerup-in-wall", W, QPoint(2, 5), "The power-up starts inside a solid wall at (2, 5)."}}},
    {"PowerUpOfUnknownType", kOpenFloor, With({{10, 128}, {11, 2}, {12, 5}, {13, 2}}),
     {{"powerup-type", W, std::nullopt, "The power-up's type is 2; the game knows 0 (Power) and 1 (Freezer)."}}},
    {"PowerUpWithoutAType", kOpenFloor, With({{10, 128}, {11, 2}, {12, 5}, {13, 255}}),
     {{"powerup-type", W, std::nullopt, ""}}},
    {"NoPowerUpNothingChecked", kOpenFloor, With({{10, 0}, {11, 200}, {12, 200}, {13, 7}}), {}},
    // Two characters on one cell.
    {"SnoopyAndBall1Overlap", kOpenFloor, With({{0, 128}, {1, 2}, {2, 3}, {7, 2}, {8, 3}}),
     {{"overlap", W, QPoint(2, 3), "Snoopy and ball 1 both start at (2, 3)."}}},
    {"ThreeCharactersOverlap", kOpenFloor, With({{0, 128}, {1, 2}, {2, 3}, {7, 2}, {8, 3}, {10, 128}, {11, 2}, {12, 3}, {13, 0}}),
     {{"overlap", W, QPoint(2, 3), "Snoopy, ball 1 and the power-up all start at (2, 3)."}}},
    {"CharactersNotInPlayDoNotOverlap", kOpenFloor, With({{0, 0}, {1, 0}, {2, 0}, {10, 0}, {11, 0}, {12, 0}}), {}},
    {"BallsOffGridDoNotOverlapEachOther", kOpenFloor, With({{0, 128}, {1, 9}, {2, 0}, {3, 96}, {4, 9}, {5, 0}}),
     {{"ball-off-grid", W, std::nullopt, ""}, {"ball-off-grid", W, std::nullopt, ""}}},
    // The header.
    {"NullHeader", kOpenFloor, Bytes(14, 255),
     {{"null-header", W, std::nullopt,
       "The header is null (fourteen bytes of 255): no Snoopy, ball or power-up starts in this level."}}},
    {"AlmostNullHeaderIsNotNull", kOpenFloor, With({{13, 0}}, Bytes(14, 255)), {}},
    // Errors first, then warnings; each in the order of the rules.
    {"ErrorsBeforeWarnings",
     {"?.......W", ".........", ".........", ".........", "....T....", "......#..", ".....#W#.", "......#.."},
     With({{0, 128}, {1, 9}, {2, 9}}),
     {{"woodstock-count", E, std::nullopt, "The level has 2 Woodstocks; Snoopy must collect 4."},
      {"woodstock-unreachable", E, QPoint(6, 6), ""},
      {"teleporter-count", W, std::nullopt, ""},
      {"ball-off-grid", W, std::nullopt, ""},
      {"undefined-tile", W, QPoint(0, 0), ""}}},
};

// Each kCases entry runs as its own test, named after the case.
class LevelRules : public ::testing::TestWithParam<Case> {};

// The whole list is compared in order: the count first, then for each position the rule id,
// severity, level, cell and, when given, the message, so an extra, missing or reordered finding
// fails.
TEST_P(LevelRules, FindExactlyWhatIsWrong) {
    const Case& c = GetParam();
    // The level number 12 does not come from the map; every finding must carry it back unchanged.
    const std::vector<Finding> found = CheckLevel(Picture(c.map), Header(c.header), 12);
    // ASSERT, so a count that differs stops the test before the loop indexes past the shorter
    // list.
    ASSERT_EQ(found.size(), c.findings.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        // Adds the finding's index to any failure below.
        SCOPED_TRACE(i);
        const Expected& expected = c.findings[i];
        EXPECT_EQ(found[i].rule.toStdString(), expected.rule);
        EXPECT_EQ(found[i].severity, expected.severity);
        EXPECT_EQ(found[i].level, 12);
        // Optional against optional: a finding about the whole level must have no cell at all, not
        // (0, 0).
        EXPECT_EQ(found[i].cell, expected.cell);
        if (!expected.message.empty()) {
            EXPECT_EQ(found[i].message.toStdString(), expected.message);
        }
    }
}

// Case names are already plain identifiers, so they serve as test names as they stand.
INSTANTIATE_TEST_SUITE_P(Levels, LevelRules, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// SortFindings orders by level, then errors before warnings within a level, and keeps the given
// order among equals: level 5's errors d and e, its warning a, then level 7's error b and warning
// c, which spells deabc.
TEST(LevelCheck, SortingKeepsLevelsApartAndErrorsFirst) {
    std::vector<Finding> findings = {
        {"w", Severity::Warning, 5, std::nullopt, "a"}, {"e", Severity::Error, 7, std::nullopt, "b"},
        {"w", Severity::Warning, 7, std::nullopt, "c"}, {"e", Severity::Error, 5, std::nullopt, "d"},
        {"e", Severity::Error, 5, std::nullopt, "e"},
    };
    SortFindings(findings);
    std::string order;
    for (const Finding& finding : findings) order += finding.message.toStdString();
    EXPECT_EQ(order, "deabc");
}

TEST(LevelCheck, CountsAndSummary) {
    // Two errors and one warning, all on level 1.
    const std::vector<Finding> findings = {
        {"e", Severity::Error, 1, std::nullopt, ""}, {"e", Severity::Error, 1, std::nullopt, ""},
        {"w", Severity::Warning, 1, std::nullopt, ""}};
    // Counts use singular or plural as the number needs, and a count of zero reads as no.
    EXPECT_EQ(CheckSummary(findings), QStringLiteral("Level check: 2 errors, 1 warning"));
    EXPECT_EQ(CheckSummary({}), QStringLiteral("Level check: no errors, no warnings"));
    // CountText takes the error count first: {1, 0} reads 1 error, no warnings.
    EXPECT_EQ(CountText({1, 0}), QStringLiteral("1 error, no warnings"));
    EXPECT_EQ(SeverityName(Severity::Error), QStringLiteral("error"));
    EXPECT_EQ(SeverityName(Severity::Warning), QStringLiteral("warning"));
}

// The demo cartridge's levels as the ROM stores them: each one that can be
// finished passes, and the one broken on purpose fails for its Woodstock alone.
TEST(LevelCheck, DemoRomLevelsPassButTheBrokenOne) {
    test::TempRomFile file(demo::BuildDemoRom());
    // Every level is read from the map and header tables and checked, and the findings for all of
    // them come back in one list.
    const std::vector<Finding> findings = CheckStoredLevels(file.rom, kLevelMapTable, kLevelHeaderTable, AllLevels());
    std::vector<std::string> errors;
    // Only errors are gathered, as level and rule; warnings may be there. Exactly one error must
    // remain, the broken level's unreachable Woodstock, so a second error anywhere breaks the
    // test.
    for (const Finding& finding : findings) {
        if (finding.severity == Severity::Error)
            errors.push_back(std::to_string(finding.level) + " " + finding.rule.toStdString());
    }
    EXPECT_EQ(errors, std::vector<std::string>{std::to_string(demo::kBrokenLevel) + " woodstock-unreachable"});
    // The null headers are noted, level by level in order.
    std::vector<int> nullHeaders;
    // Null headers are reported as warnings; their levels, in order, must match the levels the
    // demo builds with null headers.
    for (const Finding& finding : findings)
        if (finding.rule == QLatin1String(rules::kNullHeader)) nullHeaders.push_back(finding.level);
    EXPECT_EQ(nullHeaders, demo::NullHeaderLevels());
    // is_sorted with a strict less-than allows equal levels side by side, so findings must only
    // come grouped by ascending level.
    EXPECT_TRUE(std::is_sorted(findings.begin(), findings.end(),
                               [](const Finding& a, const Finding& b) { return a.level < b.level; }));
}

// Level 1 of the demo cartridge with Snoopy walled into his corner: one
// finding at his cell, none at the Woodstocks out on the floor.
TEST(LevelCheck, SnoopyWalledInOnAStoredLevelIsOneFinding) {
    std::vector<std::uint8_t> bytes = demo::BuildDemoRom();
    const RomOffset map1 = LevelMapOffset(kLevelMapTable, 1);
    // Solid walls at (1, 6), (3, 6) and (2, 5), beside and above (2, 6), where the expected
    // finding places Snoopy; each goes at level 1's map offset plus the cell's row-by-row index.
    for (const QPoint wall : {QPoint(1, 6), QPoint(3, 6), QPoint(2, 5)})
        bytes[map1 + static_cast<RomOffset>(CellIndex(wall.x(), wall.y()))] = kSolidWallTile;
    test::TempRomFile file(bytes);
    std::vector<Finding> errors;
    for (const Finding& finding : CheckStoredLevels(file.rom, kLevelMapTable, kLevelHeaderTable, {1}))
        if (finding.severity == Severity::Error) errors.push_back(finding);
    // One error, not one per Woodstock: when Snoopy himself is shut in, the check reports him at
    // his cell rather than blaming each Woodstock.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rule, QLatin1String(rules::kWoodstockUnreachable));
    EXPECT_EQ(errors[0].cell, QPoint(2, 6));
    EXPECT_EQ(errors[0].message,
              QStringLiteral("Snoopy at (2, 6) is closed in by solid walls: no Woodstock can be reached."));
}

TEST(LevelCheck, StoredLevelsAreCheckedInTheOrderAsked) {
    std::vector<std::uint8_t> bytes = demo::BuildDemoRom();
    // Level 4 without its Woodstocks: that is its one finding.
    const RomOffset map4 = LevelMapOffset(kLevelMapTable, 4);
    // Every Woodstock tile in level 4's map becomes floor, 0; the header stays as it was.
    for (RomOffset i = map4; i < map4 + kLevelMapSize; ++i)
        if (bytes[i] == kWoodstockTile) bytes[i] = 0;
    test::TempRomFile file(bytes);
    // Levels are asked for as 21 then 4, and the findings follow that order rather than level
    // order.
    const std::vector<Finding> findings = CheckStoredLevels(file.rom, kLevelMapTable, kLevelHeaderTable, {21, 4});
    ASSERT_EQ(findings.size(), 2u);
    EXPECT_EQ(findings[0].level, 21);
    // Level 21's one finding is its null header, as the demo stores it.
    EXPECT_EQ(findings[0].rule, QLatin1String(rules::kNullHeader));
    EXPECT_EQ(findings[1].level, 4);
    EXPECT_EQ(findings[1].rule, QLatin1String(rules::kWoodstockCount));
    EXPECT_EQ(findings[1].message, QStringLiteral("The level has no Woodstock; Snoopy must collect 4."));
}

TEST(LevelCheck, AFailedReadThrows) {
    std::vector<std::uint8_t> bytes = demo::BuildDemoRom();
    test::TempRomFile file(bytes);
    // Closing the ROM first makes the first read fail; CheckStoredLevels lets RomError out rather
    // than returning findings.
    file.rom.Close();
    EXPECT_THROW(CheckStoredLevels(file.rom, kLevelMapTable, kLevelHeaderTable, {1}), RomError);
}

}  // namespace
}  // namespace mossgrove
