#pragma once
// The level being edited: its map, the header as last read or written (the
// sprites follow it), the header panel's values and which level they came
// from. Only the mutators below change them; each change announces itself,
// and every edit is a step (a command of model/commands) on the document's
// undo stack.

#include "model/commands/LevelStepCommand.h"
#include "model/level/LevelSnapshot.h"
#include "model/level/Stamp.h"

#include <QObject>
#include <QUndoStack>

namespace mossgrove {

class LevelDocument : public QObject, public LevelStepTarget {
    Q_OBJECT
public:
    explicit LevelDocument(QObject* parent = nullptr);

    const LevelMap& Map() const { return level_.map; }
    const LevelHeader& Header() const { return level_.header; }
    const PanelValues& Panel() const { return level_.panel; }
    const LevelSnapshot& Level() const { return level_; }
    // The level on the canvas: none yet, the level last read or written, or the blank floor.
    const LevelSource& Source() const { return level_.source; }

    // A paint stroke, from press to release: one undo step if it changed a cell.
    void BeginStroke();
    void PaintCell(int index, std::uint8_t tile);
    void EndStroke();
    bool InStroke() const { return inStroke_; }

    // Sets several cells at once and announces them as one change. Inside a
    // stroke they join it; otherwise, when they change anything, they are one
    // undo step named `step` ("Fill", "Cut"...).
    void SetCells(const CellEdits& cells, const QString& step);
    // Map, header and panel replaced by an edit of them all (a shift, a moved
    // character): one undo step named `step` when it changes anything.
    void ChangeLevel(const LevelSnapshot& level, const QString& step);

    // Clears the map (the canvas shows the built-in blank floor); one undo step.
    void Blank();
    // Replaces map, header and panel at once, as a read does; one undo step named `stepName`.
    void Replace(const LevelSnapshot& level, const QString& stepName);
    // Replaces them with level `number` as read from the ROM; one step "Read Level #n".
    void Read(LevelSnapshot level, int number);
    // After Write To Level #n: the header written, and level n is what the document holds.
    void SetWritten(const LevelHeader& header, int number);
    // The level held is now stored as level `number` (it was moved or swapped
    // there); one undo step named `step`, the map and panel untouched.
    void Renumber(int number, const QString& step);

    // Without an undo step: the header a write stored, and the panel as the user edits it.
    void SetHeader(const LevelHeader& header) { level_.header = header; }
    void SetPanel(const PanelValues& panel);

    // Used by undo and redo: puts a whole state, or only the map, back and
    // announces it; the level is then shown as a Read shows it.
    void Restore(const LevelSnapshot& level) override;
    void RestoreMap(const LevelMap& map, const LevelSource& source) override;
    // Used by a write's undo and redo: the header and level before or after it; announced by writeRestored.
    void RestoreWritten(const LevelHeader& header, const LevelSource& source) override;

    QUndoStack& UndoStack() { return undoStack_; }
    // While set, undo and redo steps change nothing (used to unwind a failed step).
    void SuspendSteps(bool suspended) { stepsSuspended_ = suspended; }
    bool StepsSuspended() const override { return stepsSuspended_; }

signals:
    // Cells of the map were set (by a stroke, a fill, a paste...): the set of those touched.
    void cellsChanged(const mossgrove::LevelCells& cells);
    // A stroke ended (its step, if it changed a cell, is on the stack).
    void strokeEnded();
    void blanked();
    // The panel's values changed as the user edited them.
    void panelChanged();
    // Map, header and panel were replaced together; views show the new panel.
    void levelReplaced();
    // An undo or redo put a state back: the level is shown again as a whole.
    void restored();
    // A write's undo or redo put its header back; the level is drawn again.
    void writeRestored();
    // An undo or redo changed which level the document holds.
    void sourceRestored();

private:
    void ApplyCells(const CellEdits& cells);
    void Restored(const LevelSource& before);

    LevelSnapshot level_;
    LevelSnapshot strokeStart_;
    bool inStroke_ = false;
    bool stepsSuspended_ = false;
    QUndoStack undoStack_;
};

}  // namespace mossgrove
