// Several edits as one undo step: level edits and ROM writes in one macro undo
// and redo together; when a ROM write in it cannot be undone (another program
// changed its bytes) the whole macro stays as it was, and when a write fails
// while the step is being made, everything it did is undone and no step is left.
#include "model/EditorModel.h"

#include "demorom/DemoRom.h"
#include "support/GTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

namespace {

using namespace mossgrove;
using test::Bytes;

constexpr int kLevel = 5;
constexpr int kCell = 10;

class StepsInOneTest : public ::testing::Test {
protected:
    void SetUp() override {
        romPath_ = folder_.Write(original_);
        model_.Reset();
        ASSERT_EQ(model_.OpenRom(QString::fromStdString(romPath_.string())).outcome, SessionOpen::Opened);
        ASSERT_TRUE(model_.ReadLevel(kLevel).ok());
        model_.UndoStack().clear();
        read_ = model_.Document().Map();
        QObject::connect(&model_, &EditorModel::undoFailed, [this](const OperationError&) { ++failures_; });
    }
    Bytes Rom() const { return test::ReadFileBytes(romPath_); }
    // Another program writes one byte of the file.
    void WriteBehindTheEditor(RomOffset offset, std::uint8_t value) const {
        std::fstream file(romPath_, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(offset));
        file.put(static_cast<char>(value));
    }
    std::uint8_t Painted() const { return static_cast<std::uint8_t>(read_[kCell] + 1); }
    RomOffset PaintedOffset() const { return LevelMapOffset(kLevelMapTable, kLevel) + kCell; }
    // A paint and the write of the painted level, in one step.
    Result<void> PaintThenWrite() {
        return model_.AsOneStep(QStringLiteral("Paint and write"), [this] {
            model_.PaintCells({{kCell, Painted()}});
            return model_.WriteLevel(kLevel);
        });
    }

    test::TempFolder folder_;
    std::filesystem::path romPath_;
    const Bytes original_ = demo::BuildDemoRom();
    SilentActivity activity_;
    EditorModel model_{activity_};
    LevelMap read_{};
    int failures_ = 0;
};

TEST_F(StepsInOneTest, LevelEditsAndWritesUndoAndRedoTogether) {
    ASSERT_TRUE(PaintThenWrite().ok());
    ASSERT_EQ(model_.UndoStack().count(), 1);
    EXPECT_EQ(model_.UndoStack().text(0), "Paint and write");
    const Bytes written = Rom();
    EXPECT_EQ(written[PaintedOffset()], Painted());

    model_.Undo();
    EXPECT_EQ(Rom(), original_);
    EXPECT_EQ(model_.Document().Map(), read_);
    model_.Redo();
    EXPECT_EQ(Rom(), written);
    EXPECT_EQ(model_.Document().Map()[kCell], Painted());
    EXPECT_EQ(failures_, 0);
}

// Undo runs the macro's steps last to first: the paint is undone before the
// write is found changed. The paint is put back, the ROM keeps the other
// program's byte, and the stack stays where it was.
TEST_F(StepsInOneTest, AWriteThatCannotBeUndoneLeavesTheWholeMacro) {
    ASSERT_TRUE(PaintThenWrite().ok());
    const RomOffset otherByte = LevelMapOffset(kLevelMapTable, kLevel) + kCell + 1;
    WriteBehindTheEditor(otherByte, static_cast<std::uint8_t>(Rom()[otherByte] ^ 0xFF));
    const Bytes changed = Rom();

    model_.Undo();
    EXPECT_EQ(failures_, 1);
    EXPECT_EQ(model_.UndoStack().index(), 1);
    EXPECT_EQ(Rom(), changed);
    EXPECT_EQ(model_.Document().Map()[kCell], Painted()) << "the paint is put back with the write";

    // Once the other program's byte is gone, the macro undoes whole.
    WriteBehindTheEditor(otherByte, static_cast<std::uint8_t>(changed[otherByte] ^ 0xFF));
    model_.Undo();
    EXPECT_EQ(failures_, 1);
    EXPECT_EQ(model_.UndoStack().index(), 0);
    EXPECT_EQ(Rom(), original_);
    EXPECT_EQ(model_.Document().Map(), read_);
}

TEST_F(StepsInOneTest, AFailedWriteWhileTheStepIsMadeUndoesItAndLeavesNoStep) {
    model_.SetRomFaultHook([](RomIoOp op, long) { return op == RomIoOp::Write ? ENOSPC : 0; });
    const Result<void> result = PaintThenWrite();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, OperationError::Kind::RomAccess);
    EXPECT_EQ(model_.UndoStack().count(), 0);
    EXPECT_EQ(model_.Document().Map(), read_);
    EXPECT_EQ(Rom(), original_);
}

TEST_F(StepsInOneTest, EditsThatChangeNothingLeaveNoStep) {
    EXPECT_TRUE(model_.AsOneStep(QStringLiteral("Nothing"), [] { return Result<void>(); }).ok());
    EXPECT_EQ(model_.UndoStack().count(), 0);
    EXPECT_EQ(model_.UndoStack().index(), 0);
}

}  // namespace
