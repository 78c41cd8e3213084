// Backups belong to one ROM file, not to a file name: two ROMs called
// snoopy.gb in two folders each keep their own original, and each one's
// changes are measured against its own.
#include "support/FileSupport.h"
#include "model/EditorModel.h"
#include "model/backup/BackupStore.h"
#include "model/backup/RomChanges.h"
#include "model/changes/OriginalChanges.h"

#include "demorom/DemoRom.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace mossgrove;
using test::ReadAll;

class TwoRomsOneName : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("first")));
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("second")));
        firstRom = folder.filePath(QStringLiteral("first/snoopy.gb"));
        secondRom = folder.filePath(QStringLiteral("second/snoopy.gb"));
        demo::WriteDemoRom(firstRom.toStdString());
        demo::WriteDemoRom(secondRom.toStdString());
        // The second ROM is another hack of the game: level 40 differs from the start.
        QFile second(secondRom);
        ASSERT_TRUE(second.open(QIODevice::ReadWrite));
        ASSERT_TRUE(second.seek(LevelMapOffset(kLevelMapTable, 40)));
        ASSERT_EQ(second.write("\x07\x07\x07", 3), 3);
        second.close();
        firstOriginal = ReadAll(firstRom);
        secondOriginal = ReadAll(secondRom);
        ASSERT_NE(firstOriginal, secondOriginal);

        auto backups = std::make_unique<BackupStore>(folder.filePath(QStringLiteral("data")));
        store = backups.get();
        store->setClock([this] { return now; });
        model.Reset();
        model.EnableBackups(std::move(backups));
        changes.Watch(this, true);
    }

    // One session: open, paint `cell` of `level` with the next metatile, write, close.
    void Session(const QString& rom, int level, int cell) {
        now = now.addSecs(60);
        ASSERT_EQ(model.OpenRom(rom).outcome, SessionOpen::Opened);
        ASSERT_TRUE(model.ReadLevel(level).ok());
        model.BeginStroke();
        model.PaintCells({{cell, static_cast<std::uint8_t>(model.Document().Map()[cell] + 1)}});
        model.EndStroke();
        model.SelectLevel(level);
        ASSERT_TRUE(model.WriteLevel(level).ok());
        model.CloseRom();
    }

    QTemporaryDir folder;
    QString firstRom;
    QString secondRom;
    QByteArray firstOriginal;
    QByteArray secondOriginal;
    QDateTime now{QDate(2026, 12, 13), QTime(9, 0, 0)};
    SilentActivity activity;
    EditorModel model{activity};
    OriginalChanges changes{model};
    BackupStore* store = nullptr;
};

TEST_F(TwoRomsOneName, EachKeepsItsOwnOriginalAndItsChangesAreAgainstIt) {
    Session(firstRom, 3, 10);
    for (int session = 0; session < BackupStore::kSessionsKept + 1; ++session) Session(secondRom, 7, session % 72);

    // Both originals are still there, each filed with its own ROM.
    EXPECT_EQ(ReadAll(store->Oldest(firstRom)), firstOriginal);
    EXPECT_EQ(ReadAll(store->Oldest(secondRom)), secondOriginal);
    EXPECT_NE(QFileInfo(store->Oldest(firstRom)).absolutePath(), QFileInfo(store->Oldest(secondRom)).absolutePath());
    EXPECT_EQ(store->Backups(firstRom).size(), 1);
    EXPECT_EQ(store->Backups(secondRom).size(), BackupStore::kSessionsKept + 1);

    // What Show Changes and the Changes list see: each ROM against its own original.
    ASSERT_EQ(model.OpenRom(firstRom).outcome, SessionOpen::Opened);
    ASSERT_TRUE(changes.HasOriginal());
    EXPECT_EQ(ReadAll(changes.OriginalPath()), firstOriginal);
    EXPECT_EQ(changes.Changes().levels, std::vector<int>{3});
    model.CloseRom();

    ASSERT_EQ(model.OpenRom(secondRom).outcome, SessionOpen::Opened);
    ASSERT_TRUE(changes.HasOriginal());
    EXPECT_EQ(ReadAll(changes.OriginalPath()), secondOriginal);
    EXPECT_EQ(changes.Changes().levels, std::vector<int>{7});
    EXPECT_TRUE(changes.CellsChanged(40).none());
}

// Backups filed by an earlier version under the file name alone: still read
// (those of this ROM's size), never taken as the original, never deleted.
TEST_F(TwoRomsOneName, OldLayoutBackupsAreOfferedButNeverTakenAsTheOriginalNorDeleted) {
    const QString legacy = folder.filePath(QStringLiteral("data/backups/snoopy.gb"));
    ASSERT_EQ(store->LegacyFolderFor(firstRom), legacy);
    ASSERT_EQ(store->LegacyFolderFor(secondRom), legacy);
    ASSERT_TRUE(QDir().mkpath(legacy));
    const auto put = [&legacy](const char* name, const QByteArray& bytes) {
        ASSERT_TRUE(test::WriteAll(legacy + QLatin1Char('/') + QLatin1String(name), bytes));
    };
    put("2025-01-01_10-00-00.gb", secondOriginal);
    put("2025-01-02_10-00-00.gb", QByteArray("a smaller file"));
    put("2025-01-03_10-00-00.gb", firstOriginal);
    put("notes.txt", QByteArray("mine"));

    const QStringList sameSize{legacy + "/2025-01-01_10-00-00.gb", legacy + "/2025-01-03_10-00-00.gb"};
    EXPECT_EQ(store->LegacyBackups(firstRom), sameSize);
    EXPECT_TRUE(store->Backups(firstRom).isEmpty());
    const BackupStore::Original none = store->OriginalOf(firstRom);
    EXPECT_TRUE(none.path.isEmpty());
    EXPECT_TRUE(none.problem.contains(QDir::toNativeSeparators(legacy))) << none.problem.toStdString();

    // The first write files this ROM's backup under its own key; the old folder stays whole.
    for (int session = 0; session < BackupStore::kSessionsKept + 2; ++session) Session(firstRom, 5, session % 72);
    EXPECT_EQ(ReadAll(store->OriginalOf(firstRom).path), firstOriginal);
    EXPECT_EQ(QFileInfo(store->OriginalOf(firstRom).path).absolutePath(), store->FolderFor(firstRom));
    EXPECT_EQ(QDir(legacy).entryList(QDir::Files).size(), 4);
    ASSERT_EQ(model.OpenRom(firstRom).outcome, SessionOpen::Opened);
    EXPECT_EQ(ReadAll(changes.OriginalPath()), firstOriginal);
    EXPECT_EQ(changes.Changes().levels, std::vector<int>{5});
}

// A backup of another size is not a copy of this file as it is now: the
// original is the oldest one of its size, and none at all is said in words.
TEST_F(TwoRomsOneName, TheOriginalHasTheRomsSize) {
    Session(firstRom, 3, 1);
    const QString first = store->Oldest(firstRom);
    ASSERT_EQ(store->OriginalOf(firstRom).path, first);

    // Another program made the file longer; its next session backs that up.
    QFile rom(firstRom);
    ASSERT_TRUE(rom.open(QIODevice::Append));
    ASSERT_EQ(rom.write(QByteArray(16, '\0')), 16);
    rom.close();
    const BackupStore::Original none = store->OriginalOf(firstRom);
    EXPECT_TRUE(none.path.isEmpty());
    EXPECT_TRUE(none.problem.contains(QStringLiteral("None of the 1 backups"))) << none.problem.toStdString();
    ASSERT_EQ(model.OpenRom(firstRom).outcome, SessionOpen::Opened);
    EXPECT_FALSE(changes.HasOriginal());
    EXPECT_EQ(changes.NoOriginalReason(), none.problem);
    model.CloseRom();

    Session(firstRom, 3, 2);
    EXPECT_EQ(store->Backups(firstRom).size(), 2);
    EXPECT_EQ(ReadAll(store->OriginalOf(firstRom).path).size(), firstOriginal.size() + 16);
}

// A folder whose label names another file holds none of this ROM's backups.
TEST_F(TwoRomsOneName, AFolderLabelledForAnotherFileIsNotThisRomsOwn) {
    Session(firstRom, 3, 1);
    const QString folderOfFirst = store->FolderFor(firstRom);
    EXPECT_EQ(ReadAll(folderOfFirst + QStringLiteral("/rom-path.txt")).trimmed(),
              QFileInfo(firstRom).canonicalFilePath().toUtf8());
    QFile label(folderOfFirst + QStringLiteral("/rom-path.txt"));
    ASSERT_TRUE(label.open(QIODevice::WriteOnly | QIODevice::Truncate));
    label.write(QFileInfo(secondRom).canonicalFilePath().toUtf8());
    label.close();
    EXPECT_TRUE(store->Backups(firstRom).isEmpty());
    EXPECT_TRUE(store->OriginalOf(firstRom).path.isEmpty());
    const BackupResult refused = store->Backup(firstRom);
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error.contains(QDir::toNativeSeparators(QFileInfo(secondRom).canonicalFilePath())))
        << refused.error.toStdString();
}

}  // namespace
