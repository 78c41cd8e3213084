// Fix Checksums in the editor model, without a window: exactly 0x14D..0x14F are
// rewritten, as one write preceded by the backup, and an undo puts them back; a
// ROM whose checksums are right is not written at all.
#include "support/ChecksumOracle.h"
#include "support/FileSupport.h"
#include "model/EditorModel.h"
#include "model/backup/BackupStore.h"
#include "model/patch/CartridgeChecksums.h"

#include "demorom/DemoRom.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace mossgrove;
using mossgrove::test::ReadAll;

// Returns a new copy of the demo ROM; the tests compare the file on disk against it.
QByteArray DemoRomBytes() {
    const auto bytes = demo::BuildDemoRom();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// The offsets where two images differ.
std::vector<qsizetype> Differences(const QByteArray& a, const QByteArray& b) {
    // Runs to the longer length, and an offset past the end of either image counts as a
    // difference. Images of 10 and 12 bytes therefore differ at least at offsets 10 and 11.
    std::vector<qsizetype> offsets;
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i)
        if (i >= a.size() || i >= b.size() || a[i] != b[i]) offsets.push_back(i);
    return offsets;
}

// A model on its own copy of a ROM image, with backups in a folder of its own.
class ChecksumFixTest : public ::testing::Test {
protected:
    // Writes `bytes` as the ROM, then opens it with backups going to a "data" folder beside it.
    // Each test calls it once before using the model.
    void Open(const QByteArray& bytes) {
        ASSERT_TRUE(dir_.isValid());
        romPath_ = dir_.filePath(QStringLiteral("rom.gb"));
        ASSERT_TRUE(test::WriteAll(romPath_, bytes));
        auto store = std::make_unique<BackupStore>(dir_.filePath(QStringLiteral("data")));
        // The raw pointer is kept so the test can inspect the store and set its fault hook after
        // ownership moves into the model.
        store_ = store.get();
        model_.EnableBackups(std::move(store));
        // Records each backup's path in order, so tests can count backups and read what each one
        // holds.
        QObject::connect(&model_, &EditorModel::backupTaken, [this](const QString& path) { backupsTaken_ << path; });
        ASSERT_EQ(model_.OpenRom(romPath_).outcome, SessionOpen::Opened);
    }
    // Reads the file from disk on every call, so it shows what was actually written.
    QByteArray Rom() const { return ReadAll(romPath_); }

    QTemporaryDir dir_;
    QString romPath_;
    SilentActivity activity_;
    EditorModel model_{activity_};
    BackupStore* store_ = nullptr;
    QStringList backupsTaken_;
};

TEST_F(ChecksumFixTest, RightChecksumsAreReportedAndNothingIsWritten) {
    Open(DemoRomBytes());
    const auto report = model_.ReadChecksums();
    ASSERT_TRUE(report.ok());
    EXPECT_TRUE(report.value().headerOk());
    EXPECT_TRUE(report.value().globalOk());

    const auto fixed = model_.FixChecksums();
    ASSERT_TRUE(fixed.ok());
    // Nothing needs fixing: there is no write, no undo step and no backup, and the session records
    // no write.
    EXPECT_FALSE(fixed.value().written);
    EXPECT_EQ(Rom(), DemoRomBytes());
    EXPECT_EQ(model_.UndoStack().count(), 0);
    EXPECT_TRUE(backupsTaken_.isEmpty());
    EXPECT_TRUE(store_->Backups(romPath_).isEmpty());
    EXPECT_FALSE(model_.Session().HasWritten());
}

// Which of the two checksums a spoiled byte puts wrong, and what the fix writes.
struct Spoil {
    const char* name;
    qsizetype offset;
    bool headerWrong;
    bool globalWrong;
};

class ChecksumFixCases : public ChecksumFixTest, public ::testing::WithParamInterface<Spoil> {};

TEST_P(ChecksumFixCases, ExactlyTheThreeBytesChangeAfterABackupAndUndoPutsThemBack) {
    const Spoil spoil = GetParam();
    QByteArray spoiled = DemoRomBytes();
    // Flips the low bit of a single byte, so exactly one byte differs from the demo.
    spoiled[spoil.offset] = static_cast<char>(spoiled[spoil.offset] ^ 0x01);
    Open(spoiled);
    const auto before = model_.ReadChecksums().value();
    // In the Game Boy header, the header checksum at 0x14D covers 0x134..0x14C, and the global
    // checksum at 0x14E..0x14F covers every other byte. So a title byte or byte 0x14D makes both
    // wrong, while byte 0x14F or a level map byte makes only the global one wrong.
    EXPECT_EQ(before.headerOk(), !spoil.headerWrong);
    EXPECT_EQ(before.globalOk(), !spoil.globalWrong);

    const auto outcome = model_.FixChecksums();
    ASSERT_TRUE(outcome.ok());
    const EditorModel::ChecksumFix& fix = outcome.value();
    EXPECT_TRUE(fix.written);
    const QByteArray after = Rom();
    // The fix may change only the three checksum bytes.
    for (qsizetype offset : Differences(spoiled, after))
        EXPECT_TRUE(offset >= 0x14D && offset <= 0x14F) << "changed 0x" << std::hex << offset;
    // The oracle works out the right bytes by hand from the spoiled image. Both the file and the
    // reported fix must hold them.
    const std::array<quint8, 3> expected = test::HandFixedBytes(spoiled);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(static_cast<quint8>(after[0x14D + i]), expected[i]);
        EXPECT_EQ(fix.bytes[i], expected[i]);
    }
    // Recomputed from the file after the fix, both stored checksums match their contents.
    const test::HandChecksums now = test::HandComputed(after);
    EXPECT_EQ(now.storedHeader, now.computedHeader);
    EXPECT_EQ(now.storedGlobal, now.computedGlobal);

    // The backup came first: it holds the file as it was before the fix.
    ASSERT_EQ(backupsTaken_.size(), 1);
    EXPECT_EQ(ReadAll(backupsTaken_.front()), spoiled);

    // The whole fix is one undo step; undo and redo each restore the file.
    ASSERT_EQ(model_.UndoStack().count(), 1);
    EXPECT_EQ(model_.UndoStack().undoText(), QStringLiteral("Fix Checksums"));
    model_.Undo();
    EXPECT_EQ(Rom(), spoiled);
    model_.Redo();
    EXPECT_EQ(Rom(), after);
    // Redo takes no second backup.
    EXPECT_EQ(backupsTaken_.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Spoiled, ChecksumFixCases,
                         ::testing::Values(Spoil{"HeaderChecksumByte", 0x14D, true, true},
                                           Spoil{"TitleByte", 0x13A, true, true},
                                           Spoil{"GlobalChecksumByte", 0x14F, false, true},
                                           Spoil{"LevelMapByte", 0x60AD, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChecksumFixTest, AFailedBackupWritesNothingAndLeavesNoStep) {
    QByteArray spoiled = DemoRomBytes();
    // Adding 1 to the header checksum makes both checksums wrong.
    spoiled[0x14D] = static_cast<char>(spoiled[0x14D] + 1);
    Open(spoiled);
    // The hook answers true for the WriteTemp step, so the backup fails there and the fix must
    // stop before writing.
    store_->setFaultHook([](BackupStep step) { return step == BackupStep::WriteTemp; });

    const auto outcome = model_.FixChecksums();
    ASSERT_FALSE(outcome.ok());
    const OperationError& error = outcome.error();
    EXPECT_EQ(error.kind, OperationError::Kind::Backup);
    // The message names the ROM whose backup failed.
    EXPECT_TRUE(error.message.contains(romPath_)) << error.message.toStdString();
    EXPECT_EQ(Rom(), spoiled);
    EXPECT_EQ(model_.UndoStack().count(), 0);
    EXPECT_TRUE(backupsTaken_.isEmpty());

    // Once the disk has room again, the same command works.
    store_->setFaultHook({});
    ASSERT_TRUE(model_.FixChecksums().ok());
    EXPECT_EQ(backupsTaken_.size(), 1);
    EXPECT_EQ(ReadAll(backupsTaken_.front()), spoiled);
}

}  // namespace
