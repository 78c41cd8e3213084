// A write that changes nothing takes no backup and leaves no step; a write to
// a file another program changed since this editor last read or wrote it asks
// first, and No leaves the file as that program left it.
#include "support/FileSupport.h"
#include "model/EditorModel.h"
#include "model/backup/BackupStore.h"

#include "demorom/DemoRom.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <deque>

namespace {

using namespace mossgrove;

class RecordingActivity final : public ActivitySink {
public:
    void SetStatus(const QString& text) override { statuses << text; }
    void AppendLog(const QString& text) override { log += text; }
    QStringList statuses;
    QString log;
};

class WritesThatMatter : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        romPath = folder.filePath(QStringLiteral("game.gb"));
        demo::WriteDemoRom(romPath.toStdString());
        model.Reset();
        auto backups = std::make_unique<BackupStore>(folder.filePath(QStringLiteral("data")));
        store = backups.get();
        model.EnableBackups(std::move(backups));
        model.SetOutsideChangeQuestion([this](const QString& path) {
            asked << path;
            if (answers.empty()) return false;
            const bool yes = answers.front();
            answers.pop_front();
            return yes;
        });
        ASSERT_EQ(model.OpenRom(romPath).outcome, SessionOpen::Opened);
        ASSERT_TRUE(model.ReloadGraphics().ok());
    }

    QByteArray Rom() const { return test::ReadAll(romPath); }
    // Another program writes `bytes` at `offset` through its own handle.
    void WriteFromOutside(qint64 offset, const QByteArray& bytes) {
        QFile file(romPath);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(offset));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    void Paint(int cell) {
        model.BeginStroke();
        model.PaintCells({{cell, static_cast<std::uint8_t>(model.Document().Map()[cell] + 1)}});
        model.EndStroke();
    }
    Result<void> Write(int level) {
        model.SelectLevel(level);
        return model.WriteLevel(level);
    }
    std::array<std::uint8_t, 4> Entry(int metatile) {
        std::array<std::uint8_t, 4> entry{};
        model.SelectTile(metatile);
        for (int quarter = 0; quarter < 4; ++quarter) entry[quarter] = model.ReadMetatileTile(quarter).value();
        return entry;
    }

    QTemporaryDir folder;
    QString romPath;
    RecordingActivity activity;
    EditorModel model{activity};
    BackupStore* store = nullptr;
    QStringList asked;
    std::deque<bool> answers;
};

TEST_F(WritesThatMatter, AWriteThatChangesNothingTakesNoBackupAndNoStep) {
    const QByteArray before = Rom();
    ASSERT_TRUE(model.ReadLevel(3).ok());
    const int steps = model.UndoStack().count();
    activity.log.clear();
    activity.statuses.clear();

    ASSERT_TRUE(Write(3).ok());
    EXPECT_EQ(Rom(), before);
    EXPECT_EQ(model.UndoStack().count(), steps);
    EXPECT_TRUE(store->Backups(romPath).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("data/backups"))));
    // What a write shows stays: its status and every byte in the log.
    EXPECT_EQ(activity.statuses.value(0), QStringLiteral("Writing level 3 to rom..."));
    QString bytes;
    for (int i = 1; i <= kLevelMapSize; ++i) bytes += QStringLiteral("B%1 ").arg(i);
    EXPECT_EQ(activity.log, bytes + QStringLiteral("Done. "));

    // The metatile entry as it is, and checksums that are right: the same.
    ASSERT_TRUE(model.SaveMetatileEntry(Entry(42)).ok());
    const auto fix = model.FixChecksums();
    ASSERT_TRUE(fix.ok());
    EXPECT_FALSE(fix.value().written);
    EXPECT_EQ(Rom(), before);
    EXPECT_EQ(model.UndoStack().count(), steps);
    EXPECT_TRUE(store->Backups(romPath).isEmpty());
    EXPECT_TRUE(asked.isEmpty());

    // A real change still writes, with its backup first and its step.
    Paint(7);
    ASSERT_TRUE(Write(3).ok());
    EXPECT_NE(Rom(), before);
    EXPECT_EQ(store->Backups(romPath).size(), 1);
    EXPECT_EQ(model.UndoStack().undoText(), QStringLiteral("Write To Level #3"));
    // Written again unchanged: no second step, and redo stays possible after an undo.
    const int afterWrite = model.UndoStack().count();
    ASSERT_TRUE(Write(3).ok());
    EXPECT_EQ(model.UndoStack().count(), afterWrite);
}

TEST_F(WritesThatMatter, AFileChangedFromOutsideIsNotWrittenOverWithoutAsking) {
    ASSERT_TRUE(model.ReadLevel(3).ok());
    Paint(4);
    const qint64 elsewhere = LevelMapOffset(kLevelMapTable, 50);
    WriteFromOutside(elsewhere, QByteArray(3, '\x09'));
    const QByteArray outside = Rom();
    const int steps = model.UndoStack().count();

    // No: nothing written, no step, no backup; the other program's bytes stay.
    const auto declined = Write(3);
    ASSERT_FALSE(declined.ok());
    EXPECT_EQ(declined.error().kind, OperationError::Kind::Declined);
    EXPECT_EQ(asked, QStringList{model.Session().OpenPath()});
    EXPECT_EQ(Rom(), outside);
    EXPECT_EQ(model.UndoStack().count(), steps);
    EXPECT_TRUE(store->Backups(romPath).isEmpty());

    // Yes: written over, with the backup holding the other program's version.
    answers = {true};
    ASSERT_TRUE(Write(3).ok());
    EXPECT_EQ(asked.size(), 2);
    EXPECT_NE(Rom(), outside);
    EXPECT_EQ(Rom().mid(elsewhere, 3), QByteArray(3, '\x09'));
    ASSERT_EQ(store->Backups(romPath).size(), 1);
    EXPECT_EQ(test::ReadAll(store->Backups(romPath).first()), outside);

    // Our own write is no outside change: the next one does not ask.
    Paint(5);
    ASSERT_TRUE(Write(3).ok());
    EXPECT_EQ(asked.size(), 2);

    // An undo checks its own bytes and writes; the outside change it passed
    // over is still unseen, so the next write asks.
    WriteFromOutside(elsewhere, QByteArray(3, '\x0A'));
    model.Undo();
    EXPECT_EQ(asked.size(), 2);
    Paint(6);
    EXPECT_FALSE(Write(3).ok());
    EXPECT_EQ(asked.size(), 3);

    // Reading the file again counts as seeing the change: no question.
    ASSERT_TRUE(model.ReadLevel(3).ok());
    Paint(6);
    ASSERT_TRUE(Write(3).ok());
    EXPECT_EQ(asked.size(), 3);

    // The same for Save Selected Tile and Fix Checksums.
    WriteFromOutside(elsewhere, QByteArray(3, '\x0B'));
    std::array<std::uint8_t, 4> entry = Entry(42);
    entry[1] = static_cast<std::uint8_t>(entry[1] + 1);
    ASSERT_FALSE(model.SaveMetatileEntry(entry).ok());
    EXPECT_EQ(asked.size(), 4);
    WriteFromOutside(0x14F, QByteArray(1, static_cast<char>(Rom()[0x14F] ^ 0x5A)));
    EXPECT_FALSE(model.FixChecksums().ok());
    EXPECT_EQ(asked.size(), 5);
}

}  // namespace

// The status names the level written and the level selected follows nothing:
// a write called with another level than the selected one says which it writes.
TEST_F(WritesThatMatter, TheWriteStatusNamesTheLevelWritten) {
    ASSERT_TRUE(model.ReadLevel(3).ok());
    model.SelectLevel(9);
    activity.statuses.clear();
    ASSERT_TRUE(model.WriteLevel(4).ok());
    EXPECT_EQ(activity.statuses.value(0), QStringLiteral("Writing level 4 to rom..."));
    EXPECT_EQ(model.Document().Source(), LevelSource::Of(4));
    EXPECT_EQ(model.ShownLevel(), 4);
    EXPECT_EQ(model.State().selectedLevel, 9);
}
