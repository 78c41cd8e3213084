// What the open ROM has gained since its oldest backup, and the level
// overview's pictures: model only, on a private copy of the demo ROM.
#include "support/FileSupport.h"
#include "support/LevelPicture.h"
#include "model/EditorModel.h"
#include "model/backup/BackupStore.h"
#include "model/canvas/LevelOverview.h"
#include "model/changes/OriginalChanges.h"

#include "demorom/DemoRom.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace mossgrove;

class OriginalChangesTest : public testing::Test {
protected:
    // Writes the demo ROM into a temporary folder and opens it with backups kept in its "data"
    // subfolder. It stops the test at once if the folder, the open or the graphics reload fails.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        romPath = folder.filePath(QStringLiteral("game.gb"));
        demo::WriteDemoRom(romPath.toStdString());
        model.Reset();  // the table bases, as the window's start-up sets them
        model.EnableBackups(std::make_unique<BackupStore>(folder.filePath(QStringLiteral("data"))));
        ASSERT_EQ(model.OpenRom(romPath).outcome, SessionOpen::Opened);
        ASSERT_TRUE(model.ReloadGraphics().ok());
    }

    // Reads `level`, paints `cells` with a tile they do not hold, writes it.
    void PaintAndWrite(int level, std::initializer_list<int> cells) {
        ASSERT_TRUE(model.ReadLevel(level).ok());
        model.BeginStroke();
        for (int cell : cells)
            model.PaintCells({{cell, static_cast<std::uint8_t>(model.Document().Map()[cell] + 1)}});
        model.EndStroke();
        model.SelectLevel(level);
        ASSERT_TRUE(model.WriteLevel(level).ok());
    }

    // Turns a list of cell numbers into the bitset that CellsChanged returns.
    static std::bitset<kLevelMapSize> Cells(std::initializer_list<int> cells) {
        std::bitset<kLevelMapSize> set;
        for (int cell : cells) set.set(static_cast<std::size_t>(cell));
        return set;
    }

    // Declared first, so it is destroyed last, after the model.
    QTemporaryDir folder;
    QString romPath;
    SilentActivity activity;
    EditorModel model{activity};
    // Built on `model`, so it is declared after it.
    OriginalChanges changes{model};
    // Watch is given this member's address; its value plays no part.
    const int watcher = 0;
};

TEST_F(OriginalChangesTest, NothingDiffersBeforeTheFirstBackup) {
    // Watched, but nothing has been written yet, so no backup exists.
    changes.Watch(&watcher, true);
    EXPECT_FALSE(changes.HasOriginal());
    EXPECT_FALSE(changes.Changes().Any());
    EXPECT_EQ(changes.CellsChanged(3), Cells({}));
    EXPECT_TRUE(changes.Error().isEmpty());
}

TEST_F(OriginalChangesTest, FollowsWritesAndUndos) {
    changes.Watch(&watcher, true);
    int changed = 0;
    // Counts the changed signals. A write may emit more than one, hence the EXPECT_GE below.
    QObject::connect(&changes, &OriginalChanges::changed, [&changed] { ++changed; });
    PaintAndWrite(3, {0, 40, 71});
    EXPECT_GE(changed, 1);
    EXPECT_TRUE(changes.HasOriginal());
    // The original is the oldest backup the store holds for this ROM.
    EXPECT_EQ(changes.OriginalPath(), model.Backups()->Oldest(romPath));
    EXPECT_EQ(changes.Changes().levels, std::vector<int>{3});
    EXPECT_EQ(changes.CellsChanged(3), Cells({0, 40, 71}));
    EXPECT_EQ(changes.CellsChanged(4), Cells({}));

    PaintAndWrite(9, {8});
    EXPECT_EQ(changes.Changes().levels, (std::vector<int>{3, 9}));

    model.Undo();  // the write of level 9
    EXPECT_EQ(changes.Changes().levels, std::vector<int>{3});
    // Undo removes level 9's changes, while level 3's remain.
    EXPECT_EQ(changes.CellsChanged(9), Cells({}));
    EXPECT_EQ(changes.CellsChanged(3), Cells({0, 40, 71}));

    // A metatile entry saved now appears as entry 0 in the changed entries.
    ASSERT_TRUE(model.SaveMetatileEntry({1, 2, 3, 4}).ok());
    EXPECT_EQ(changes.Changes().metatileEntries, std::vector<int>{0});
}

TEST_F(OriginalChangesTest, UnwatchedItReadsNothingAndKnowsNothing) {
    // No watcher yet: the write happens, but nothing is compared.
    PaintAndWrite(3, {5});
    EXPECT_FALSE(changes.Active());
    EXPECT_FALSE(changes.HasOriginal());
    EXPECT_EQ(changes.CellsChanged(3), Cells({}));
    // Two watchers: the comparison runs until the last one lets go.
    const int other = 0;
    changes.Watch(&watcher, true);
    changes.Watch(&other, true);
    EXPECT_EQ(changes.CellsChanged(3), Cells({5}));
    changes.Watch(&watcher, false);
    EXPECT_EQ(changes.CellsChanged(3), Cells({5}));
    changes.Watch(&other, false);
    EXPECT_FALSE(changes.HasOriginal());
}

TEST_F(OriginalChangesTest, ClosingTheRomClearsEverything) {
    changes.Watch(&watcher, true);
    PaintAndWrite(3, {5});
    model.CloseRom();
    EXPECT_FALSE(changes.HasOriginal());
    EXPECT_FALSE(changes.Changes().Any());
}

TEST_F(OriginalChangesTest, AnUnreadableBackupIsSaidByName) {
    changes.Watch(&watcher, true);
    PaintAndWrite(3, {5});
    const QString oldest = model.Backups()->Oldest(romPath);
    // Makes the file write-only for its owner, so the open below fails unless the process can read
    // any file.
    ASSERT_TRUE(QFile::setPermissions(oldest, QFileDevice::WriteOwner));
    if (QFile(oldest).open(QIODevice::ReadOnly)) GTEST_SKIP() << "running with rights that read any file";
    changes.Watch(&watcher, false);  // forget the copy already read
    changes.Watch(&watcher, true);
    EXPECT_FALSE(changes.HasOriginal());
    // The error names the backup that could not be read, and no original is held.
    EXPECT_TRUE(changes.Error().contains(oldest));
    EXPECT_EQ(changes.CellsChanged(3), Cells({}));
}

// Each picture from the overview must match one drawn by hand from the written file's bytes,
// including level 12's painted cells.
TEST_F(OriginalChangesTest, OverviewDrawsEveryLevelAsAReadShowsIt) {
    PaintAndWrite(12, {0, 1, 2});
    const std::vector<QImage> pictures =
        RenderLevelOverview(model.Session().File(), model.Graphics(), kLevelMapTable, kLevelHeaderTable);
    ASSERT_EQ(pictures.size(), std::size_t{kLevelCount});
    const QByteArray rom = test::ReadAll(romPath);
    for (int level = 1; level <= kLevelCount; ++level) {
        // Each level must also read without error.
        ASSERT_TRUE(model.ReadLevel(level).ok());
        EXPECT_EQ(pictures[static_cast<std::size_t>(level - 1)], test::HandDrawnLevel(rom, level)) << "level " << level;
    }
}

}  // namespace
