// The level being edited: each mutator changes what it says, announces it with
// its own signal, and leaves exactly the undo steps it should: one per stroke
// that changed a cell, none for a stroke, blank or read that changed nothing.
#include "model/document/LevelDocument.h"

#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

namespace mossgrove {
namespace {

// Every signal of the document, in the order it came.
class SignalLog {
public:
    explicit SignalLog(LevelDocument& document) {
        QObject::connect(&document, &LevelDocument::cellsChanged, &context_, [this](const LevelCells& cells) {
            std::string entry = "cellsChanged";
            for (std::size_t index = 0; index < cells.size(); ++index)
                if (cells[index]) entry += " " + std::to_string(index);
            seen.push_back(entry);
        });
        QObject::connect(&document, &LevelDocument::blanked, &context_, [this] { seen.push_back("blanked"); });
        QObject::connect(&document, &LevelDocument::levelReplaced, &context_,
                         [this] { seen.push_back("levelReplaced"); });
        QObject::connect(&document, &LevelDocument::restored, &context_, [this] { seen.push_back("restored"); });
    }

    std::vector<std::string> seen;

private:
    QObject context_;
};

LevelSnapshot ALevel(std::uint8_t fill) {
    LevelSnapshot level;
    level.map.fill(fill);
    level.map[CellIndex(4, 3)] = 42;
    level.header.bytes.fill(7);
    level.panel.ballX = "3";
    level.panel.noOfBalls = kTwoBalls;
    return level;
}

class LevelDocumentTest : public ::testing::Test {
protected:
    LevelDocument document;
    SignalLog log{document};
    QUndoStack& stack = document.UndoStack();
};

TEST_F(LevelDocumentTest, AStrokeOfSeveralCellsIsOneStepUndoneAndRedoneWhole) {
    const LevelSnapshot start = document.Level();
    document.BeginStroke();
    EXPECT_TRUE(document.InStroke());
    document.PaintCell(0, 5);
    document.PaintCell(10, 6);
    document.PaintCell(71, 7);
    EXPECT_EQ(stack.count(), 0) << "a step before the stroke ended";
    document.EndStroke();
    EXPECT_FALSE(document.InStroke());
    EXPECT_EQ(log.seen, (std::vector<std::string>{"cellsChanged 0", "cellsChanged 10", "cellsChanged 71"}));
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), QStringLiteral("Paint"));
    const LevelSnapshot painted = document.Level();
    EXPECT_EQ(painted.map[0], 5);
    EXPECT_EQ(painted.map[10], 6);
    EXPECT_EQ(painted.map[71], 7);

    log.seen.clear();
    stack.undo();
    EXPECT_EQ(document.Level(), start);
    EXPECT_EQ(log.seen, (std::vector<std::string>{"levelReplaced", "restored"}));
    stack.redo();
    EXPECT_EQ(document.Level(), painted);
}

TEST_F(LevelDocumentTest, AStrokeThatChangedNothingLeavesNoStep) {
    document.Replace(ALevel(3), QStringLiteral("Read Level #1"));
    const int steps = stack.count();

    // The same tile over cells that hold it, and a cell painted and painted back.
    document.BeginStroke();
    document.PaintCell(0, 3);
    document.PaintCell(CellIndex(4, 3), 9);
    document.PaintCell(CellIndex(4, 3), 42);
    document.EndStroke();
    EXPECT_EQ(stack.count(), steps);
    // Each paint was still shown as it happened.
    EXPECT_EQ(log.seen.back(), "cellsChanged " + std::to_string(CellIndex(4, 3)));

    // A press and release with no move paints nothing and leaves nothing.
    document.BeginStroke();
    document.EndStroke();
    EXPECT_EQ(stack.count(), steps);
}

TEST_F(LevelDocumentTest, ASecondBeginKeepsTheStrokesStartAndASecondEndAddsNothing) {
    document.BeginStroke();
    document.PaintCell(1, 8);
    document.BeginStroke();  // a second press while the first is held
    document.PaintCell(2, 8);
    document.EndStroke();
    document.EndStroke();
    ASSERT_EQ(stack.count(), 1);
    stack.undo();
    EXPECT_EQ(document.Map()[1], 0) << "the stroke restarted at the second press";
    EXPECT_EQ(document.Map()[2], 0);
}

TEST_F(LevelDocumentTest, BlankClearsTheMapOnlyAndIsAStepWhenSomethingWasThere) {
    document.Blank();  // the map is empty already
    EXPECT_EQ(log.seen, (std::vector<std::string>{"blanked"}));
    EXPECT_EQ(stack.count(), 0);

    const LevelSnapshot read = ALevel(3);
    document.Replace(read, QStringLiteral("Read Level #2"));
    log.seen.clear();
    document.Blank();
    EXPECT_EQ(log.seen, (std::vector<std::string>{"blanked"}));
    EXPECT_EQ(document.Map(), LevelMap{});
    EXPECT_EQ(document.Header(), read.header) << "the sprites still follow the header";
    EXPECT_EQ(document.Panel(), read.panel);
    ASSERT_EQ(stack.count(), 2);
    EXPECT_EQ(stack.text(1), QStringLiteral("Blank Level"));

    log.seen.clear();
    stack.undo();
    EXPECT_EQ(document.Level(), read);
    stack.redo();
    EXPECT_EQ(document.Map(), LevelMap{});
    // Undo and redo both put a state back and have the level shown whole, as a read does.
    EXPECT_EQ(log.seen, (std::vector<std::string>{"levelReplaced", "restored", "levelReplaced", "restored"}));
}

TEST_F(LevelDocumentTest, ReplaceIsOneNamedStepUnlessTheLevelIsTheSame) {
    const LevelSnapshot read = ALevel(1);
    document.Replace(read, QStringLiteral("Read Level #5"));
    EXPECT_EQ(document.Level(), read);
    EXPECT_EQ(log.seen, (std::vector<std::string>{"levelReplaced"}));
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), QStringLiteral("Read Level #5"));

    document.Replace(read, QStringLiteral("Read Level #5"));  // read again, unchanged
    EXPECT_EQ(stack.count(), 1);
    EXPECT_EQ(log.seen.size(), 2u) << "the panel is still shown again";

    LevelSnapshot otherPanel = read;
    otherPanel.panel.music = "19";  // a change in the panel alone is a change
    document.Replace(otherPanel, QStringLiteral("Read Level #6"));
    EXPECT_EQ(stack.count(), 2);
}

TEST_F(LevelDocumentTest, TheSettersChangeWithoutSteps) {
    document.Replace(ALevel(2), QStringLiteral("Read Level #1"));
    log.seen.clear();
    LevelHeader header;
    header.bytes.fill(9);
    document.SetHeader(header);
    PanelValues panel;
    panel.snoopyX = "4";
    document.SetPanel(panel);
    EXPECT_EQ(document.Header(), header);
    EXPECT_EQ(document.Panel(), panel);
    EXPECT_EQ(document.Map(), ALevel(2).map);
    EXPECT_EQ(stack.count(), 1);
    EXPECT_TRUE(log.seen.empty());
}

TEST_F(LevelDocumentTest, SuspendedStepsChangeNothing) {
    document.BeginStroke();
    document.PaintCell(3, 4);
    document.EndStroke();
    document.SuspendSteps(true);
    stack.undo();
    EXPECT_EQ(document.Map()[3], 4);
    document.SuspendSteps(false);
    stack.redo();
    stack.undo();
    EXPECT_EQ(document.Map()[3], 0);
}

}  // namespace
}  // namespace mossgrove
