// Move Level and Swap Levels in the editor model: every level's map and header
// bytes afterwards, one write after one backup, one undo step, and the
// refusals that write nothing.
#include "model/EditorModel.h"
#include "model/backup/BackupStore.h"

#include "demorom/DemoRom.h"
#include "support/GTestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace mossgrove;
using test::Bytes;

// One move or swap from `a` to `b`, together with the levels expected to end up under the numbers
// it changes.
struct ReorderCase {
    const char* name;
    bool swap;
    int a, b;
    std::map<int, int> moved;  // number -> the level it holds afterwards; the others keep theirs
};

// Lets gtest print a case by its name.
void PrintTo(const ReorderCase& c, std::ostream* os) { *os << c.name; }

// Level 1 moved to 86: every other level one number down.
std::map<int, int> FirstToLast() {
    // Level 1's bytes end up under number 86, and every number n below 86 takes level n + 1:
    // number 1 holds level 2, and number 85 holds level 86.
    std::map<int, int> moved{{86, 1}};
    for (int number = 1; number < 86; ++number) moved[number] = number + 1;
    return moved;
}

// A move shifts every level between a and b one place toward a and puts a's level at b. Moving 3
// to 6 gives number 3 level 4, 4 level 5, 5 level 6 and 6 level 3. A swap trades just the two
// levels.
const ReorderCase kCases[] = {
    {"MoveDown", false, 3, 6, {{3, 4}, {4, 5}, {5, 6}, {6, 3}}},
    {"MoveUp", false, 6, 3, {{3, 6}, {4, 3}, {5, 4}, {6, 5}}},
    {"MoveToTheNextNumber", false, 10, 11, {{10, 11}, {11, 10}}},
    {"MoveTheFirstToTheLast", false, 1, 86, FirstToLast()},
    {"Swap", true, 40, 41, {{40, 41}, {41, 40}}},
    {"SwapFarApart", true, 2, 80, {{2, 80}, {80, 2}}},
};

class ReorderLevels : public ::testing::TestWithParam<ReorderCase> {
protected:
    // Writes the demo ROM to a temporary folder, resets the model and turns on backups. It then
    // hooks counters to every backup and every finished write before opening the ROM.
    void SetUp() override {
        romPath_ = folder_.Write(original_);
        model_.Reset();
        model_.EnableBackups(std::make_unique<BackupStore>(QString::fromStdString((folder_.Path() / "data").string())));
        QObject::connect(&model_, &EditorModel::backupTaken, [this](const QString&) { ++backups_; });
        QObject::connect(&model_.Session(), &RomSession::writeFinished, [this] { ++writes_; });
        ASSERT_EQ(model_.OpenRom(QString::fromStdString(romPath_.string())).outcome, SessionOpen::Opened);
    }
    Bytes Rom() const { return test::ReadFileBytes(romPath_); }
    // Calls SwapLevels or MoveLevel with the same arguments.
    Result<void> Run(bool swap, int a, int b) { return swap ? model_.SwapLevels(a, b) : model_.MoveLevel(a, b); }
    // The demo ROM with each number's map and header taken from the level `moved` names.
    Bytes Expected(const std::map<int, int>& moved) const {
        // Copies always read from original_, never from `bytes`. A rotation whose targets overlap
        // its sources therefore still takes each level's bytes as they were before the move.
        Bytes bytes = original_;
        for (const auto& [number, level] : moved) {
            std::copy_n(original_.begin() + LevelMapOffset(kLevelMapTable, level), kLevelMapSize,
                        bytes.begin() + LevelMapOffset(kLevelMapTable, number));
            std::copy_n(original_.begin() + LevelHeaderOffset(kLevelHeaderTable, level), kLevelHeaderSize,
                        bytes.begin() + LevelHeaderOffset(kLevelHeaderTable, number));
        }
        return bytes;
    }

    test::TempFolder folder_;
    std::filesystem::path romPath_;
    const Bytes original_ = demo::BuildDemoRom();
    SilentActivity activity_;
    EditorModel model_{activity_};
    int backups_ = 0;
    int writes_ = 0;
};

TEST_P(ReorderLevels, MovesMapsAndHeadersInOneWriteAndOneStep) {
    const ReorderCase& c = GetParam();
    // Every level of the demo differs from the one it trades places with, so a move shows in the bytes.
    ASSERT_NE(Expected(c.moved), original_);
    ASSERT_TRUE(Run(c.swap, c.a, c.b).ok());
    EXPECT_EQ(Rom(), Expected(c.moved));
    // All the levels move in one write, after one backup.
    EXPECT_EQ(writes_, 1);
    EXPECT_EQ(backups_, 1);
    ASSERT_EQ(model_.UndoStack().count(), 1);
    // The undo text names the levels as given.
    EXPECT_EQ(model_.UndoStack().text(0).toStdString(),
              c.swap ? "Swap Levels #" + std::to_string(c.a) + " and #" + std::to_string(c.b)
                     : "Move Level #" + std::to_string(c.a) + " to #" + std::to_string(c.b));
    // Undo restores the demo bytes, and redo repeats the move.
    model_.Undo();
    EXPECT_EQ(Rom(), original_);
    model_.Redo();
    EXPECT_EQ(Rom(), Expected(c.moved));
}

INSTANTIATE_TEST_SUITE_P(Levels, ReorderLevels, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Uses the fixture without a parameter; the refusals run one after another on the same model.
TEST_F(ReorderLevels, RefusalsWriteNothing) {
    const struct {
        bool swap;
        int a, b;
        const char* message;
    } refusals[] = {
        {false, 0, 5, "There is no level 0: levels are 1 to 86."},
        {false, 5, 87, "There is no level 87: levels are 1 to 86."},
        {true, -1, 2, "There is no level -1: levels are 1 to 86."},
        {false, 7, 7, "Level 7 is already there."},
        {true, 9, 9, "Level 9 is already there."},
    };
    // Each refusal must be of kind Refused with this exact message. Out-of-range numbers are
    // refused for swaps as well as moves, and a move or swap onto the same level is refused too.
    for (const auto& refusal : refusals) {
        const Result<void> result = Run(refusal.swap, refusal.a, refusal.b);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().kind, OperationError::Kind::Refused);
        EXPECT_EQ(result.error().message.toStdString(), refusal.message);
    }
    // After all five refusals, the file, both counters and the undo stack are as they were when
    // the ROM was opened.
    EXPECT_EQ(Rom(), original_);
    EXPECT_EQ(writes_, 0);
    EXPECT_EQ(backups_, 0);
    EXPECT_EQ(model_.UndoStack().count(), 0);
}

}  // namespace
