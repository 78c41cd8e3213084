// The model's verbs for the level in memory, without a window or a ROM: what
// each changes, cell by cell against maps written out by hand, the one undo
// step it leaves and its name, and the map an undo puts back.
#include "model/EditorModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <tuple>

namespace {

using namespace mossgrove;

// Column, row, metatile.
using Cell = std::tuple<int, int, std::uint8_t>;

// Starts from a map of one metatile everywhere and sets each listed cell at row * kLevelColumns +
// column, so a cell listed twice keeps its last value; nothing checks the range, so each column
// and row must lie on the map.
LevelMap MapOf(std::uint8_t fill, std::initializer_list<Cell> cells) {
    LevelMap map{};
    map.fill(fill);
    for (const auto& [column, row, tile] : cells) map[static_cast<std::size_t>(row * kLevelColumns + column)] = tile;
    return map;
}

// Floor 5 with a 2×2 block of 7 in the top-left corner and one 7 in the bottom-right one.
const LevelMap kStart = MapOf(5, {{0, 0, 7}, {1, 0, 7}, {0, 1, 7}, {1, 1, 7}, {8, 7, 7}});

// The name becomes the test's name through the generator at the instantiation, so each must be
// unique and a plain identifier, as gtest requires.
struct VerbCase {
    std::string name;
    std::function<void(EditorModel&)> edit;
    LevelMap expected;
    QString step;  // empty: the edit changes nothing and leaves no step
};

class LevelVerbs : public ::testing::TestWithParam<VerbCase> {};

// Each case starts from kStart with an empty undo stack, so the fixture's own step is not counted,
// and with metatile 9 selected, a value kStart never holds, so every painted cell differs from
// what it held before.
TEST_P(LevelVerbs, ChangeTheCellsAndLeaveOneNamedStep) {
    SilentActivity activity;
    EditorModel model(activity);
    LevelSnapshot start;
    start.map = kStart;
    model.ReplaceLevel(start, QStringLiteral("Fixture"));
    model.UndoStack().clear();
    model.SelectTile(9);

    GetParam().edit(model);

    EXPECT_EQ(model.Document().Map(), GetParam().expected);
    if (GetParam().step.isEmpty()) {
        EXPECT_EQ(model.UndoStack().count(), 0);
        return;
    }
    ASSERT_EQ(model.UndoStack().count(), 1);
    EXPECT_EQ(model.UndoStack().text(0), GetParam().step);
    // One undo must bring back kStart exactly, which shows the single step holds the whole edit.
    model.Undo();
    EXPECT_EQ(model.Document().Map(), kStart);
}

// In the expected maps a fill from (1, 1) takes only the 2×2 block joined to it, while a replace
// from (0, 0) also takes the lone 7 at (8, 7), unless the limit QRect(0, 0, 1, 8) keeps it to
// column 0; the shift by (1, 1) carries that 7 round to (0, 0).
INSTANTIATE_TEST_SUITE_P(
    Map, LevelVerbs,
    ::testing::Values(
        VerbCase{"PaintOneCell", [](EditorModel& m) { m.PaintAt({4, 3}); }, MapOf(5, {{0, 0, 7}, {1, 0, 7}, {0, 1, 7}, {1, 1, 7}, {8, 7, 7}, {4, 3, 9}}),
                 QStringLiteral("Paint")},
        VerbCase{"StrokeIsOneStep",
                 [](EditorModel& m) {
                     // Both paints fall between BeginStroke and EndStroke, so the two cells come
                     // back as one "Paint" step and are undone together.
                     m.BeginStroke();
                     m.PaintAt({0, 7});
                     m.PaintAt({1, 7});
                     m.EndStroke();
                 },
                 MapOf(5, {{0, 0, 7}, {1, 0, 7}, {0, 1, 7}, {1, 1, 7}, {8, 7, 7}, {0, 7, 9}, {1, 7, 9}}), QStringLiteral("Paint")},
        VerbCase{"StampClippedAtTheEdge",
                 [](EditorModel& m) {
                     // The stamp is kStart's 2×2 block of 7; placed at (8, 0) its right column
                     // falls past column 8, the last one the shift case wraps at, so only (8, 0)
                     // and (8, 1) change.
                     m.SetStamp(Stamp::FromMap(kStart, QRect(0, 0, 2, 2)));
                     m.PaintAt({8, 0});
                 },
                 MapOf(5, {{0, 0, 7}, {1, 0, 7}, {0, 1, 7}, {1, 1, 7}, {8, 7, 7}, {8, 0, 7}, {8, 1, 7}}), QStringLiteral("Paint")},
        VerbCase{"PaintOverTheSameTile", [](EditorModel& m) { m.SelectTile(5); m.PaintAt({4, 3}); }, kStart, QString()},
        VerbCase{"FillTheConnectedArea", [](EditorModel& m) { m.FillAt({1, 1}, false, std::nullopt); },
                 MapOf(5, {{0, 0, 9}, {1, 0, 9}, {0, 1, 9}, {1, 1, 9}, {8, 7, 7}}), QStringLiteral("Fill")},
        VerbCase{"ReplaceEveryMatch", [](EditorModel& m) { m.FillAt({0, 0}, true, std::nullopt); },
                 MapOf(5, {{0, 0, 9}, {1, 0, 9}, {0, 1, 9}, {1, 1, 9}, {8, 7, 9}}), QStringLiteral("Replace")},
        VerbCase{"ReplaceOnlyInsideTheLimit", [](EditorModel& m) { m.FillAt({0, 0}, true, QRect(0, 0, 1, 8)); },
                 MapOf(5, {{0, 0, 9}, {1, 0, 7}, {0, 1, 9}, {1, 1, 7}, {8, 7, 7}}), QStringLiteral("Replace")},
        VerbCase{"CutClearsTheArea", [](EditorModel& m) { m.ClearCells(QRect(0, 0, 3, 1), QStringLiteral("Cut")); },
                 MapOf(5, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 7}, {1, 1, 7}, {8, 7, 7}}), QStringLiteral("Cut")},
        VerbCase{"ShiftWrapsRound", [](EditorModel& m) { m.ShiftLevel(1, 1, QStringLiteral("Down Right")); },
                 MapOf(5, {{1, 1, 7}, {2, 1, 7}, {1, 2, 7}, {2, 2, 7}, {0, 0, 7}}), QStringLiteral("Shift Level Down Right")},
        VerbCase{"BlankClearsTheMap", [](EditorModel& m) { m.BlankLevel(); }, MapOf(0, {}), QStringLiteral("Blank Level")}),
    [](const ::testing::TestParamInfo<VerbCase>& info) { return info.param.name; });

// A fresh model with no level read: the character starts with no panel position, as the undo at
// the end shows, and a move to where it already stands returns false and adds no step.
TEST(LevelVerbs, MoveCharacterChangesPanelAndHeaderOnce) {
    SilentActivity activity;
    EditorModel model(activity);
    ASSERT_TRUE(model.MoveCharacter(Character::Snoopy, {3, 2}));
    EXPECT_EQ(PanelPosition(model.Document().Panel(), Character::Snoopy), QPoint(3, 2));
    ASSERT_EQ(model.UndoStack().count(), 1);
    EXPECT_EQ(model.UndoStack().text(0), QStringLiteral("Move Snoopy"));
    EXPECT_FALSE(model.MoveCharacter(Character::Snoopy, {3, 2}));  // there already: no second step
    EXPECT_EQ(model.UndoStack().count(), 1);
    model.Undo();
    EXPECT_EQ(PanelPosition(model.Document().Panel(), Character::Snoopy), std::nullopt);
}

}  // namespace
