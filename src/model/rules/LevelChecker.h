#pragma once
// The level check as the editor shows it: the rules' findings, joined by
// findings from another source when one is set, for the level on the canvas
// (with the header the panel describes, so an unwritten field counts) and for
// the levels stored in the ROM. It announces when either may have changed;
// whoever shows findings asks for them then. It only reads.

#include "model/core/Result.h"
#include "model/rules/LevelCheck.h"

#include <QObject>
#include <functional>
#include <vector>

namespace mossgrove {

class EditorModel;

class LevelChecker : public QObject {
    Q_OBJECT
public:
    // More findings for one level: its map, its header and its number (0 for
    // none of the 86). Their order does not matter; they are sorted in.
    using ExtraFindings = std::function<std::vector<Finding>(const LevelMap& map, const LevelHeader& header, int level)>;

    explicit LevelChecker(const EditorModel& model, QObject* parent = nullptr);

    // Findings from elsewhere join the rules' own from now on; a null function
    // removes them. Both kinds of findings are announced as changed.
    void SetExtraFindings(ExtraFindings extra);

    // The rules' findings and the extra ones for one level, sorted.
    std::vector<Finding> Check(const LevelMap& map, const LevelHeader& header, int level) const;

    // Whether the canvas holds a level to check: one read or written, or the blank floor.
    bool HasCanvasLevel() const;
    // The header the canvas level is checked with: the panel's fields, or the
    // header last read or written while a field cannot be read.
    LevelHeader CanvasHeader() const;
    // The canvas level's findings, numbered as the status line numbers it; none without a level.
    std::vector<Finding> CanvasFindings() const;
    // Every level stored in the open ROM, level by level; a failed read is an error.
    Result<std::vector<Finding>> StoredFindings() const;

signals:
    // The level on the canvas changed (a paint, a read, an undo, a field...).
    void canvasChanged();
    // The levels in the ROM may have changed (a write, an undo of one, another ROM).
    void storedChanged();

private:
    const EditorModel& model_;
    ExtraFindings extra_;
};

}  // namespace mossgrove
