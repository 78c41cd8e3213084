#pragma once
// The level being edited: its map, the header as last read or written (the
// sprites follow it) and the header panel's values. Only the mutators below
// change them; each change announces itself, and every edit is a step on the
// document's undo stack.

#include "model/level/HeaderMapping.h"
#include "model/level/LevelRecords.h"
#include "model/level/Stamp.h"

#include <QObject>
#include <QUndoStack>

namespace mossgrove {

struct LevelSnapshot {
    LevelMap map{};
    LevelHeader header;
    PanelValues panel;

    bool operator==(const LevelSnapshot&) const = default;
};

class LevelDocument : public QObject {
    Q_OBJECT
public:
    explicit LevelDocument(QObject* parent = nullptr);

    const LevelMap& Map() const { return level_.map; }
    const LevelHeader& Header() const { return level_.header; }
    const PanelValues& Panel() const { return level_.panel; }
    const LevelSnapshot& Level() const { return level_; }

    // A paint stroke, from press to release: one undo step if it changed a cell.
    void BeginStroke();
    void PaintCell(int index, std::uint8_t tile);
    void EndStroke();
    bool InStroke() const { return inStroke_; }

    // Sets several cells at once and announces them as one change. Inside a
    // stroke they join it; otherwise they are one undo step named `stepName`,
    // when they change anything.
    void SetCells(const CellEdits& cells, const QString& stepName);

    // Clears the map (the canvas shows the built-in blank floor); one undo step.
    void Blank();
    // Replaces map, header and panel at once, as a read does; one undo step named `stepName`.
    void Replace(const LevelSnapshot& level, const QString& stepName);

    // Without an undo step: the start-up reset, the header a write stored,
    // and the panel as the user edits it.
    void ResetMap();
    void SetHeader(const LevelHeader& header) { level_.header = header; }
    void SetPanel(const PanelValues& panel);

    // Used by undo and redo: puts a whole state, or only the map, back and
    // announces it; the level is then shown as a Read shows it.
    void Restore(const LevelSnapshot& level);
    void RestoreMap(const LevelMap& map);

    QUndoStack& UndoStack() { return undoStack_; }
    // While set, undo and redo steps change nothing (used to unwind a failed step).
    void SuspendSteps(bool suspended) { stepsSuspended_ = suspended; }
    bool StepsSuspended() const { return stepsSuspended_; }

signals:
    // Cells of the map were set (by a stroke, a fill, a paste...): the set of those touched.
    void cellsChanged(const mossgrove::LevelCells& cells);
    void blanked();
    // The panel's values changed as the user edited them.
    void panelChanged();
    // Map, header and panel were replaced together; views show the new panel.
    void levelReplaced();
    // An undo or redo put a state back: the level is shown again as a whole.
    void restored();

private:
    void ApplyCells(const CellEdits& cells);
    void Restored();

    LevelSnapshot level_;
    LevelSnapshot strokeStart_;
    bool inStroke_ = false;
    bool stepsSuspended_ = false;
    QUndoStack undoStack_;
};

}  // namespace mossgrove
