// Backups belong to one ROM file, not to a file name: two ROMs called
// snoopy.gb in two folders each keep their own original, and each one's
// changes are measured against its own.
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

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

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
        ASSERT_EQ(model.Session().Open(rom).outcome, SessionOpen::Opened);
        ASSERT_FALSE(model.ReadLevel(level));
        model.Document().BeginStroke();
        model.Document().PaintCell(cell, static_cast<std::uint8_t>(model.Document().Map()[cell] + 1));
        model.Document().EndStroke();
        model.State().selectedLevel = level;
        ASSERT_TRUE(std::holds_alternative<std::monostate>(model.WriteLevel(level)));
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
    ASSERT_EQ(model.Session().Open(firstRom).outcome, SessionOpen::Opened);
    ASSERT_TRUE(changes.HasOriginal());
    EXPECT_EQ(ReadAll(changes.OriginalPath()), firstOriginal);
    EXPECT_EQ(changes.Changes().levels, std::vector<int>{3});
    model.CloseRom();

    ASSERT_EQ(model.Session().Open(secondRom).outcome, SessionOpen::Opened);
    ASSERT_TRUE(changes.HasOriginal());
    EXPECT_EQ(ReadAll(changes.OriginalPath()), secondOriginal);
    EXPECT_EQ(changes.Changes().levels, std::vector<int>{7});
    EXPECT_TRUE(changes.CellsChanged(40).none());
}

}  // namespace
