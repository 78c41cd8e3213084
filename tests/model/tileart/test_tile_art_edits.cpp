// The tile art edits in the editor model, without a window: replacing a
// metatile in every stored map writes exactly the changed map bytes as one
// undo step; in the level in memory it changes only that level; saved
// patterns are their 16 bytes each, put back by undo.
#include "model/EditorModel.h"
#include "model/backup/BackupStore.h"
#include "model/tileart/MetatileUsage.h"

#include "demorom/DemoRom.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace mossgrove;

QByteArray DemoRomBytes() {
    const auto bytes = demo::BuildDemoRom();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::vector<qsizetype> Differences(const QByteArray& a, const QByteArray& b) {
    std::vector<qsizetype> offsets;
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i)
        if (i >= a.size() || i >= b.size() || a[i] != b[i]) offsets.push_back(i);
    return offsets;
}

class TileArtEditsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        romPath_ = dir_.filePath(QStringLiteral("rom.gb"));
        QFile file(romPath_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(original_), original_.size());
        file.close();
        model_.Reset();  // the start-up's table addresses
        model_.EnableBackups(std::make_unique<BackupStore>(dir_.filePath(QStringLiteral("data"))));
        QObject::connect(&model_, &EditorModel::backupTaken, [this](const QString&) { ++backups_; });
        ASSERT_EQ(model_.Session().Open(romPath_).outcome, SessionOpen::Opened);
    }
    QByteArray Rom() const { return ReadAll(romPath_); }
    // The map bytes of the demo ROM as a span over its level table.
    std::span<const std::uint8_t> Maps() const {
        return {reinterpret_cast<const std::uint8_t*>(original_.constData()) + kLevelMapTable, kStoredMapsSize};
    }
    // The metatile used most often in the stored maps (so in many levels).
    int Busiest() const {
        const auto usage = CountMetatileUsage(Maps());
        return int(std::max_element(usage.begin(), usage.end(),
                                    [](const MetatileUsage& a, const MetatileUsage& b) { return a.levels < b.levels; }) -
                   usage.begin());
    }

    QTemporaryDir dir_;
    QString romPath_;
    const QByteArray original_ = DemoRomBytes();
    SilentActivity activity_;
    EditorModel model_{activity_};
    int backups_ = 0;
};

TEST_F(TileArtEditsTest, ReplaceInAllLevelsWritesOnlyTheChangedMapBytesAsOneStep) {
    const int from = Busiest();
    const int to = (from + 1) % 256;
    const MetatileUsage usage = CountMetatileUsage(Maps())[std::size_t(from)];
    ASSERT_GT(usage.levels, 1) << "the demo ROM uses its busiest metatile in more than one level";
    int writes = 0;
    QObject::connect(&model_.Session(), &RomSession::writeFinished, [&writes] { ++writes; });

    ASSERT_FALSE(model_.ReplaceInAllLevels(from, to));
    EXPECT_EQ(writes, 1) << "one write";
    EXPECT_EQ(backups_, 1) << "backed up before it";
    EXPECT_EQ(model_.UndoStack().count(), 1);
    EXPECT_EQ(model_.UndoStack().text(0), "Replace Metatile");
    const QByteArray after = Rom();
    const std::vector<qsizetype> changed = Differences(original_, after);
    ASSERT_EQ(changed.size(), std::size_t(usage.cells));
    for (qsizetype offset : changed) {
        EXPECT_GE(offset, qsizetype(kLevelMapTable));
        EXPECT_LT(offset, qsizetype(kLevelMapTable + kStoredMapsSize));
        EXPECT_EQ(std::uint8_t(original_[offset]), from);
        EXPECT_EQ(std::uint8_t(after[offset]), to);
    }
    EXPECT_EQ(model_.Document().Map(), LevelMap{}) << "the level in memory is not touched";

    model_.Undo();
    EXPECT_EQ(Rom(), original_);
    model_.Redo();
    EXPECT_EQ(Rom(), after);
}

TEST_F(TileArtEditsTest, ReplaceOfAMetatileNoLevelUsesWritesNothing) {
    const auto usage = CountMetatileUsage(Maps());
    const int unused = int(std::find(usage.begin(), usage.end(), MetatileUsage{}) - usage.begin());
    ASSERT_LT(unused, 256);
    EXPECT_FALSE(model_.ReplaceInAllLevels(unused, 1));
    EXPECT_FALSE(model_.ReplaceInAllLevels(5, 5));
    EXPECT_EQ(Rom(), original_);
    EXPECT_EQ(model_.UndoStack().count(), 0);
    EXPECT_EQ(backups_, 0);
}

TEST_F(TileArtEditsTest, ReplaceInTheLevelInMemoryIsOneUndoStepAndWritesNothing) {
    ASSERT_FALSE(model_.ReadLevel(1));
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
        first.bytes[std::size_t(i)] = std::uint8_t(~original_[PatternOffset(3) + i]);
        second.bytes[std::size_t(i)] = std::uint8_t(i * 17);
    }
    int changed = 0;
    QObject::connect(&model_, &EditorModel::patternsChanged, [&changed] { ++changed; });
    ASSERT_FALSE(model_.WritePatterns(QStringLiteral("Save Pattern"), {first, second}));
    EXPECT_EQ(changed, 1);
    const QByteArray after = Rom();
    for (qsizetype offset : Differences(original_, after))
        EXPECT_TRUE((offset >= 0x9030 && offset < 0x9040) || (offset >= 0x8C80 && offset < 0x8C90)) << offset;
    EXPECT_EQ(after.mid(0x9030, 16), QByteArray(reinterpret_cast<const char*>(first.bytes.data()), 16));
    EXPECT_EQ(after.mid(0x8C80, 16), QByteArray(reinterpret_cast<const char*>(second.bytes.data()), 16));
    EXPECT_EQ(model_.UndoStack().count(), 1);
    model_.Undo();
    EXPECT_EQ(Rom(), original_);
}

}  // namespace
