// Undo and redo of every edit, on the model alone: sequences of paints, reads,
// blanks, writes and saves with undo, redo and jumps through the history, each
// step checked against the map, header, panel and ROM bytes it must leave; and
// the refusals and failed writes that must change nothing.
#include "demorom/DemoRom.h"
#include "model/EditorModel.h"
#include "support/GTestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace mossgrove;
using test::Bytes;
using test::ReadFileBytes;

// What another program does: a byte of the file changed behind the editor's back.
void PokeFile(const std::string& path, RomOffset offset, std::uint8_t value) {
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(static_cast<std::streamoff>(offset));
    file.put(static_cast<char>(value));
}

RomOffset MapAt(int level) { return LevelMapOffset(kLevelMapTable, level); }
RomOffset HeaderAt(int level) { return LevelHeaderOffset(kLevelHeaderTable, level); }

// The panel a read of `header` shows, field by field from its bytes: positions
// and music in decimal, a box clear for 128 (present), the ball box grey for 96
// and ticked for 0 (another code leaves it as it was), the lists' codes.
PanelValues PanelShowing(const LevelHeader& header, BoxState ballBoxBefore) {
    const auto& b = header.bytes;
    const auto decimal = [&b](int i) { return std::to_string(b[std::size_t(i)]); };
    PanelValues panel;
    panel.ballX = decimal(1);
    panel.ballY = decimal(2);
    panel.ball2X = decimal(4);
    panel.ball2Y = decimal(5);
    panel.snoopyX = decimal(7);
    panel.snoopyY = decimal(8);
    panel.music = decimal(9);
    panel.powerUpX = decimal(11);
    panel.powerUpY = decimal(12);
    panel.ballSkip = b[0] == 128 ? BoxState::Clear : b[0] == 96 ? BoxState::Grey : b[0] == 0 ? BoxState::Ticked
                                                                                           : ballBoxBefore;
    panel.snoopyFl = b[6] == 128 ? BoxState::Clear : BoxState::Ticked;
    panel.pwrUpOff = b[10] == 128 ? BoxState::Clear : BoxState::Ticked;
    panel.noOfBalls = b[3] == 0 || b[3] == 255 ? b[3] : std::uint8_t{96};
    panel.powerUpType = b[13] <= 1 ? b[13] : std::uint8_t{255};
    panel.headerIsNull = std::all_of(b.begin(), b.end(), [](std::uint8_t v) { return v == 255; });
    return panel;
}

class UndoModel : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("demo.gb")).toStdString();
        demo::WriteDemoRom(path_);
        model.Reset();  // the window's start-up: the level tables' bases
        ASSERT_EQ(model.OpenRom(QString::fromStdString(path_)).outcome, SessionOpen::Opened);
        QObject::connect(&model, &EditorModel::undoFailed, [this](const OperationError& e) { failures.push_back(e); });
        QObject::connect(&model, &EditorModel::displayRequested, [this] { ++displays; });
    }

    Bytes Rom() const { return ReadFileBytes(path_); }
    QUndoStack& Stack() { return model.UndoStack(); }
    void Stroke(std::initializer_list<int> cells, std::uint8_t tile) {
        model.BeginStroke();
        for (int cell : cells) model.PaintCells({{cell, tile}});
        model.EndStroke();
    }

    QTemporaryDir dir_;
    std::string path_;
    SilentActivity activity;
    EditorModel model{activity};
    std::vector<OperationError> failures;
    int displays = 0;
};

// ---- Sequences -------------------------------------------------------------

enum class Act { Stroke, Read, Blank, TypeBallX, Write, Save, Undo, Redo, GoTo };

constexpr int kNew = -1;  // the edit's own outcome, worked out from the state before it

// One step and what it must leave. For undo, redo and jumps, `level` (map and
// header), `panel` and `rom` name the earlier step whose value must hold now
// (0: as opened). `undoText` is the step "Undo" names afterwards.
struct Step {
    Act act;
    int arg = 0;
    int level = kNew;
    int panel = kNew;
    int rom = kNew;
    const char* undoText = "";
};

struct Sequence {
    const char* name;
    std::vector<Step> steps;
};

Step Paint() { return {Act::Stroke, 0, kNew, kNew, kNew, "Paint"}; }
Step Read(int level) { return {Act::Read, level, kNew, kNew, kNew, ""}; }
Step Write(int level) { return {Act::Write, level, kNew, kNew, kNew, ""}; }
Step Save(int tile) { return {Act::Save, tile, kNew, kNew, kNew, "Save Selected Tile"}; }
Step Back(int level, int panel, int rom, const char* undoText) { return {Act::Undo, 0, level, panel, rom, undoText}; }
Step Forth(int level, int panel, int rom, const char* undoText) { return {Act::Redo, 0, level, panel, rom, undoText}; }
Step GoTo(int index, int like, const char* undoText) { return {Act::GoTo, index, like, like, like, undoText}; }

const std::vector<Sequence> kSequences = {
    {"a stroke is one step",
     {Paint(), Back(0, 0, 0, ""), Forth(1, 1, 1, "Paint"), Back(0, 0, 0, ""), Back(0, 0, 0, "")}},
    {"reads undo to the painted level before them",
     {{Act::Read, 7, kNew, kNew, kNew, "Read Level #7"}, Paint(), {Act::Read, 8, kNew, kNew, kNew, "Read Level #8"},
      Back(2, 2, 0, "Paint"), Back(1, 1, 0, "Read Level #7"), Back(0, 0, 0, ""), Forth(1, 1, 0, "Read Level #7"),
      Forth(2, 2, 0, "Paint"), Forth(3, 3, 0, "Read Level #8")}},
    {"a paint undone keeps the panel typed since",
     {Read(3), Paint(), {Act::TypeBallX, 9}, Back(1, 3, 0, "Read Level #3"), Forth(2, 3, 0, "Paint"),
      Back(1, 3, 0, "Read Level #3"), Back(0, 0, 0, "")}},
    {"blank level",
     {Read(5), {Act::Blank, 0, kNew, kNew, kNew, "Blank Level"}, {Act::TypeBallX, 7},
      Back(1, 3, 0, "Read Level #5"), Forth(2, 3, 0, "Blank Level")}},
    {"write to the level read",
     {Read(7), Paint(), {Act::Write, 7, kNew, kNew, kNew, "Write To Level #7"}, Back(2, 2, 2, "Paint"),
      Forth(3, 3, 3, "Write To Level #7"), Back(2, 2, 2, "Paint"), Back(1, 1, 2, "Read Level #7"),
      Forth(2, 2, 2, "Paint"), Forth(3, 3, 3, "Write To Level #7")}},
    {"write a changed header to another level",
     {Read(2), {Act::TypeBallX, 5}, {Act::Write, 9, kNew, kNew, kNew, "Write To Level #9"},
      Back(2, 3, 2, "Read Level #2"), Forth(3, 3, 3, "Write To Level #9")}},
    {"two saves of one metatile",
     {Save(5), Save(5), Back(0, 0, 1, "Save Selected Tile"), Back(0, 0, 0, ""), Forth(0, 0, 1, "Save Selected Tile"),
      Forth(0, 0, 2, "Save Selected Tile")}},
    {"a new edit after an undo drops the redo",
     {Paint(), Back(0, 0, 0, ""), Read(4), {Act::Redo, 0, 3, 3, 0, "Read Level #4"}}},
    {"jumps through mixed steps",
     {Read(7), Paint(), Write(7), Save(9), Write(12), GoTo(0, 0, ""), GoTo(5, 5, "Write To Level #12"),
      GoTo(2, 2, "Paint"), GoTo(4, 4, "Save Selected Tile"), GoTo(1, 1, "Read Level #7")}},
};

struct Expected {
    LevelMap map{};
    LevelHeader header;
    PanelValues panel;
    Bytes rom;
};

class UndoSequences : public UndoModel, public ::testing::WithParamInterface<Sequence> {};

TEST_P(UndoSequences, EachStepLeavesItsState) {
    const Sequence& sequence = GetParam();
    std::vector<Expected> after = {{model.Document().Map(), model.Document().Header(), model.Document().Panel(), Rom()}};
    Expected now = after.front();
    std::uint8_t nextTile = 40;
    for (std::size_t i = 0; i < sequence.steps.size(); ++i) {
        const Step& step = sequence.steps[i];
        SCOPED_TRACE(testing::Message() << sequence.name << ", step " << i + 1);
        const int displaysBefore = displays;
        const int indexBefore = Stack().index();
        switch (step.act) {
        case Act::Stroke:
            Stroke({0, 10, 71}, nextTile);
            now.map[0] = now.map[10] = now.map[71] = nextTile++;
            break;
        case Act::Read:
            ASSERT_TRUE(model.ReadLevel(step.arg).ok());
            std::copy_n(now.rom.begin() + MapAt(step.arg), kLevelMapSize, now.map.begin());
            std::copy_n(now.rom.begin() + HeaderAt(step.arg), kLevelHeaderSize, now.header.bytes.begin());
            now.panel = PanelShowing(now.header, now.panel.ballSkip);
            break;
        case Act::Blank:
            model.BlankLevel();
            now.map.fill(0);
            break;
        case Act::TypeBallX:  // an edit of a text box: no step of its own
            now.panel.ballX = std::to_string(step.arg);
            model.SetHeaderFields(now.panel);
            break;
        case Act::Write: {
            ASSERT_TRUE(model.WriteLevel(step.arg).ok());
            // The levels read hold only codes the panel shows as they are: the write
            // stores the header read, with the ball X the panel holds (typed or read).
            now.header.bytes[1] = static_cast<std::uint8_t>(std::stoi(now.panel.ballX));
            std::copy(now.map.begin(), now.map.end(), now.rom.begin() + MapAt(step.arg));
            std::copy(now.header.bytes.begin(), now.header.bytes.end(), now.rom.begin() + HeaderAt(step.arg));
            break;
        }
        case Act::Save: {
            model.SelectTile(step.arg);
            const std::array<std::uint8_t, 4> quad = {nextTile, 1, 2, static_cast<std::uint8_t>(nextTile + 1)};
            nextTile += 2;
            ASSERT_TRUE(model.SaveMetatileEntry(quad).ok());
            std::copy(quad.begin(), quad.end(), now.rom.begin() + MetatileOffset(step.arg));
            break;
        }
        case Act::Undo: model.Undo(); break;
        case Act::Redo: model.Redo(); break;
        case Act::GoTo: Stack().setIndex(step.arg); break;
        }
        if (step.level != kNew) {
            now.map = after[step.level].map;
            now.header = after[step.level].header;
            now.panel = after[step.panel].panel;
            now.rom = after[step.rom].rom;
        }
        after.push_back(now);

        EXPECT_EQ(model.Document().Map(), now.map);
        EXPECT_EQ(model.Document().Header().bytes, now.header.bytes);
        EXPECT_TRUE(model.Document().Panel() == now.panel);
        EXPECT_TRUE(Rom() == now.rom);
        if (step.level != kNew || *step.undoText != '\0') {
            EXPECT_EQ(Stack().undoText().toStdString(), step.undoText);
        }
        // Every move through the history shows the level again as a whole.
        if (step.level != kNew && Stack().index() != indexBefore) {
            EXPECT_GT(displays, displaysBefore);
        }
        EXPECT_TRUE(failures.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, UndoSequences, ::testing::ValuesIn(kSequences),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// ---- Refusals and failures -------------------------------------------------

// A write to level 7 over a painted map, then a paint after it: index 3.
class UndoAfterWrite : public UndoModel {
protected:
    void SetUp() override {
        UndoModel::SetUp();
        ASSERT_TRUE(model.ReadLevel(7).ok());
        Stroke({4}, 77);
        ASSERT_TRUE(model.WriteLevel(7).ok());
        Stroke({5}, 78);
        ASSERT_EQ(Stack().index(), 4);
    }
    void ExpectNothingChanged(int index, const Bytes& rom, const LevelSnapshot& level) {
        EXPECT_EQ(Stack().index(), index);
        EXPECT_TRUE(Rom() == rom);
        EXPECT_TRUE(model.Document().Level() == level);
        EXPECT_FALSE(model.Document().StepsSuspended());
    }
};

TEST_F(UndoAfterWrite, RefusedWhenTheFileWasChangedFromOutside) {
    struct Case {
        const char* name;
        RomOffset poked;
    };
    for (const Case& c : {Case{"a map byte", MapAt(7) + 4}, Case{"a header byte", HeaderAt(7) + 13}}) {
        SCOPED_TRACE(c.name);
        model.Undo();  // the paint after the write: nothing of the file is involved
        ASSERT_EQ(Stack().index(), 3);
        const std::uint8_t old = Rom()[c.poked];
        PokeFile(path_, c.poked, static_cast<std::uint8_t>(old ^ 0x5A));
        const Bytes rom = Rom();
        const LevelSnapshot level = model.Document().Level();

        model.Undo();
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].kind, OperationError::Kind::Refused);
        EXPECT_TRUE(failures[0].message.contains(QStringLiteral("\"Write To Level #7\" cannot be undone")));
        EXPECT_TRUE(failures[0].message.contains(QString::fromStdString(path_)));
        ExpectNothingChanged(3, rom, level);

        // The same refusal through a jump: the steps after the write are undone, the write stops it.
        Stack().redo();
        failures.clear();
        Stack().setIndex(0);
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].kind, OperationError::Kind::Refused);
        ExpectNothingChanged(3, rom, level);

        // Once the file holds the written bytes again, the undo goes through.
        PokeFile(path_, c.poked, old);
        failures.clear();
        model.Undo();
        EXPECT_TRUE(failures.empty());
        EXPECT_EQ(Stack().index(), 2);
        model.Redo();
        model.Redo();
        ASSERT_EQ(Stack().index(), 4);
    }
}

TEST_F(UndoAfterWrite, RedoRefusedWhenTheFileWasChangedFromOutside) {
    Stack().setIndex(2);  // the paint and the write undone
    ASSERT_TRUE(failures.empty());
    PokeFile(path_, MapAt(7), 0xEE);
    const Bytes rom = Rom();
    const LevelSnapshot level = model.Document().Level();
    Stack().setIndex(4);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].kind, OperationError::Kind::Refused);
    EXPECT_TRUE(failures[0].message.contains(QStringLiteral("cannot be redone")));
    ExpectNothingChanged(2, rom, level);
    // The same through a single redo.
    failures.clear();
    model.Redo();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].kind, OperationError::Kind::Refused);
    ExpectNothingChanged(2, rom, level);
}

TEST_F(UndoAfterWrite, FailedWriteIsRolledBackAndReported) {
    model.Undo();
    const Bytes rom = Rom();
    const LevelSnapshot level = model.Document().Level();
    // Each case fails one write access of the undo's 86, then the rollback runs.
    for (const int failing : {1, 40, 86}) {
        for (const bool byJump : {false, true}) {
            SCOPED_TRACE(testing::Message() << "write access " << failing << (byJump ? " in a jump" : " in an undo"));
            int writes = 0;
            model.SetRomFaultHook([&](RomIoOp op, long) {
                return op == RomIoOp::Write && ++writes == failing ? EIO : 0;
            });
            failures.clear();
            if (byJump)
                Stack().setIndex(0);
            else
                model.Undo();
            model.SetRomFaultHook({});
            ASSERT_EQ(failures.size(), 1u);
            EXPECT_EQ(failures[0].kind, OperationError::Kind::RomAccess);
            ExpectNothingChanged(3, rom, level);
        }
    }
    // A flush that fails is a failed write too.
    model.SetRomFaultHook([](RomIoOp op, long) { return op == RomIoOp::Flush ? EIO : 0; });
    failures.clear();
    model.Undo();
    model.SetRomFaultHook({});
    ASSERT_EQ(failures.size(), 1u);
    ExpectNothingChanged(3, rom, level);
    // And with the fault gone the same undo works.
    failures.clear();
    model.Undo();
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(Stack().index(), 2);
}

TEST_F(UndoModel, HistoryEndsWithTheRom) {
    Stroke({1}, 9);
    ASSERT_TRUE(model.ReadLevel(3).ok());
    ASSERT_EQ(Stack().count(), 2);
    model.CloseRom();
    EXPECT_EQ(Stack().count(), 0);
    Stroke({1}, 10);  // the model lets a map be edited without a ROM; the next ROM starts afresh all the same
    ASSERT_EQ(Stack().count(), 1);
    ASSERT_EQ(model.OpenRom(QString::fromStdString(path_)).outcome, SessionOpen::Opened);
    EXPECT_EQ(Stack().count(), 0);
    Stroke({1}, 11);
    model.CloseRom();
    EXPECT_EQ(Stack().count(), 0);
}

TEST_F(UndoModel, UndoDuringAStrokeUndoesTheStrokeSoFar) {
    Stroke({1}, 9);
    const LevelMap afterFirst = model.Document().Map();
    model.BeginStroke();
    model.PaintCells({{2, 11}});
    model.Undo();  // Ctrl+Z with the button still held
    EXPECT_EQ(model.Document().Map(), afterFirst);
    EXPECT_EQ(Stack().index(), 1);
    EXPECT_TRUE(model.Document().InStroke());
    model.PaintCells({{3, 12}});  // the drag goes on: a stroke of its own
    model.EndStroke();
    EXPECT_EQ(Stack().index(), 2);
    EXPECT_EQ(model.Document().Map()[3], 12);
    EXPECT_EQ(model.Document().Map()[2], afterFirst[2]);
    model.Undo();
    EXPECT_EQ(model.Document().Map(), afterFirst);
}

}  // namespace
