// The tile art edits in the editor model, without a window: replacing a
// metatile in every stored map writes exactly the changed map bytes as one
// undo step; in the level in memory it changes only that level; saved
// patterns are their 16 bytes each, put back by undo.
#include "model/EditorModel.h"
#include "model/backup/BackupStore.h"
#include "model/tileart/MetatileUsage.h"

#include "demorom/DemoRom.h"
#include "support/GTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace mossgrove;
using test::Bytes;

// The offsets where two images differ.
std::vector<std::size_t> Differences(const Bytes& a, const Bytes& b) {
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i)
        if (i >= a.size() || i >= b.size() || a[i] != b[i]) offsets.push_back(i);
    return offsets;
}

class TileArtEditsTest : public ::testing::Test {
protected:
    void SetUp() override {
        romPath_ = folder_.Write(original_);
        model_.Reset();  // the start-up's table addresses
        model_.EnableBackups(std::make_unique<BackupStore>(QString::fromStdString((folder_.Path() / "data").string())));
        QObject::connect(&model_, &EditorModel::backupTaken, [this](const QString&) { ++backups_; });
        ASSERT_EQ(model_.OpenRom(QString::fromStdString(romPath_.string())).outcome, SessionOpen::Opened);
    }
    Bytes Rom() const { return test::ReadFileBytes(romPath_); }
    // The map bytes of the demo ROM as a span over its level table.
    std::span<const std::uint8_t> Maps() const {
        return std::span(original_).subspan(kLevelMapTable, kStoredMapsSize);
    }
    // The metatile used most often in the stored maps (so in many levels).
    int Busiest() const {
        const auto usage = CountMetatileUsage(Maps());
        return int(std::max_element(usage.begin(), usage.end(),
                                    [](const MetatileUsage& a, const MetatileUsage& b) { return a.levels < b.levels; }) -
                   usage.begin());
    }

    test::TempFolder folder_;
    std::filesystem::path romPath_;
    const Bytes original_ = demo::BuildDemoRom();
    SilentActivity activity_;
    EditorModel model_{activity_};
    int backups_ = 0;
};

TEST_F(TileArtEditsTest, ReplaceInAllLevelsWritesOnlyTheChangedMapBytesAsOneStep) {
    const int from = Busiest();
    const int to = (from + 1) % 256;
    const MetatileUsage usage = CountMetatileUsage(Maps())[std::size_t(from)];
    ASSERT_GT(usage.levels, 1) << "the demo ROM uses its busiest metatile in more than one level";
    // A level that uses it is on the canvas.
    int shown = 1;
    while (std::count(original_.begin() + LevelMapOffset(kLevelMapTable, shown),
                      original_.begin() + LevelMapOffset(kLevelMapTable, shown) + kLevelMapSize, from) == 0)
        ++shown;
    ASSERT_TRUE(model_.ReadLevel(shown).ok());
    model_.UndoStack().clear();
    const LevelMap read = model_.Document().Map();
    int writes = 0;
    QObject::connect(&model_.Session(), &RomSession::writeFinished, [&writes] { ++writes; });

    ASSERT_TRUE(model_.ReplaceInAllLevels(from, to).ok());
    EXPECT_EQ(writes, 1) << "one write";
    EXPECT_EQ(backups_, 1) << "backed up before it";
    EXPECT_EQ(model_.UndoStack().count(), 1);
    EXPECT_EQ(model_.UndoStack().text(0), "Replace Metatile");
    const Bytes after = Rom();
    const std::vector<std::size_t> changed = Differences(original_, after);
    ASSERT_EQ(changed.size(), std::size_t(usage.cells));
    for (std::size_t offset : changed) {
        EXPECT_GE(offset, kLevelMapTable);
        EXPECT_LT(offset, kLevelMapTable + kStoredMapsSize);
        EXPECT_EQ(original_[offset], from);
        EXPECT_EQ(after[offset], to);
    }
    // The level on the canvas is replaced too, in the same step: a later write keeps the replacement.
    const auto stored = std::span(after).subspan(LevelMapOffset(kLevelMapTable, shown), kLevelMapSize);
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), model_.Document().Map().begin()));
    EXPECT_NE(model_.Document().Map(), read);

    model_.Undo();
    EXPECT_EQ(Rom(), original_);
    EXPECT_EQ(model_.Document().Map(), read);
    model_.Redo();
    EXPECT_EQ(Rom(), after);
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), model_.Document().Map().begin()));
}

// No stored level holds the metatile, but the level in memory does: that level
// alone changes, as one step, and nothing is written.
TEST_F(TileArtEditsTest, ReplaceInAllLevelsAlsoReplacesInAnUnwrittenLevel) {
    const auto usage = CountMetatileUsage(Maps());
    const int unused = int(std::find(usage.begin(), usage.end(), MetatileUsage{}) - usage.begin());
    ASSERT_LT(unused, 256);
    ASSERT_TRUE(model_.ReadLevel(1).ok());
    model_.BeginStroke();
    model_.PaintCells({{10, static_cast<std::uint8_t>(unused)}});
    model_.EndStroke();
    const int steps = model_.UndoStack().count();
    const int to = (unused + 1) % 256;
    ASSERT_TRUE(model_.ReplaceInAllLevels(unused, to).ok());
    EXPECT_EQ(model_.Document().Map()[10], to);
    EXPECT_EQ(model_.UndoStack().count(), steps + 1);
    EXPECT_EQ(Rom(), original_);
    EXPECT_EQ(backups_, 0);
}

TEST_F(TileArtEditsTest, ReplaceOfAMetatileNoLevelUsesWritesNothing) {
    const auto usage = CountMetatileUsage(Maps());
    const int unused = int(std::find(usage.begin(), usage.end(), MetatileUsage{}) - usage.begin());
    ASSERT_LT(unused, 256);
    EXPECT_TRUE(model_.ReplaceInAllLevels(unused, 1).ok());
    EXPECT_TRUE(model_.ReplaceInAllLevels(5, 5).ok());
    EXPECT_EQ(Rom(), original_);
    EXPECT_EQ(model_.UndoStack().count(), 0);
    EXPECT_EQ(backups_, 0);
}

TEST_F(TileArtEditsTest, ReplaceInTheLevelInMemoryIsOneUndoStepAndWritesNothing) {
    ASSERT_TRUE(model_.ReadLevel(1).ok());
    const LevelMap read = model_.Document().Map();
    const int from = read[0], to = (read[0] + 7) % 256;
    const int expected = int(std::count(read.begin(), read.end(), from));
    EXPECT_EQ(model_.ReplaceInLevel(from, to), expected);
    for (std::size_t i = 0; i < read.size(); ++i)
        EXPECT_EQ(model_.Document().Map()[i], read[i] == from ? to : read[i]) << i;
    EXPECT_EQ(model_.UndoStack().text(model_.UndoStack().count() - 1), "Replace Metatile");
    EXPECT_EQ(Rom(), original_);
    model_.Undo();
    EXPECT_EQ(model_.Document().Map(), read);
    EXPECT_EQ(model_.ReplaceInLevel(from, from), 0);
}

TEST_F(TileArtEditsTest, SavedPatternsAreTheirSixteenBytesAndUndoPutsThemBack) {
    PatternWrite first{3, PatternOffset(3), {}};
    PatternWrite second{200, PatternOffset(200), {}};
    for (int i = 0; i < 16; ++i) {
        first.bytes[std::size_t(i)] = std::uint8_t(~original_[PatternOffset(3) + std::size_t(i)]);
        second.bytes[std::size_t(i)] = std::uint8_t(i * 17);
    }
    int changed = 0;
    QObject::connect(&model_, &EditorModel::patternsChanged, [&changed] { ++changed; });
    ASSERT_TRUE(model_.WritePatterns(QStringLiteral("Save Pattern"), {first, second}).ok());
    EXPECT_EQ(changed, 1);
    const Bytes after = Rom();
    for (std::size_t offset : Differences(original_, after))
        EXPECT_TRUE((offset >= 0x9030 && offset < 0x9040) || (offset >= 0x8C80 && offset < 0x8C90)) << offset;
    EXPECT_TRUE(std::equal(first.bytes.begin(), first.bytes.end(), after.begin() + 0x9030));
    EXPECT_TRUE(std::equal(second.bytes.begin(), second.bytes.end(), after.begin() + 0x8C80));
    EXPECT_EQ(model_.UndoStack().count(), 1);
    model_.Undo();
    EXPECT_EQ(Rom(), original_);
}

}  // namespace
