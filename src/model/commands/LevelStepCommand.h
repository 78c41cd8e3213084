#pragma once
// The base of the edits of the level in memory: the level before and after.
// Undo puts back the one, redo the other; the first redo, run by push(), finds
// the change already made.

#include "model/commands/LevelStepTarget.h"

#include <QUndoCommand>

namespace mossgrove {

class LevelStepCommand : public QUndoCommand {
public:
    void undo() override;
    void redo() override;

protected:
    // Map: only the map and its source go back (paint, blank); Whole: everything (read).
    enum class Restores { Map, Whole };
    LevelStepCommand(LevelStepTarget& target, const QString& text, LevelSnapshot before, LevelSnapshot after,
                     Restores restores);

private:
    void Put(const LevelSnapshot& level);

    LevelStepTarget& target_;
    LevelSnapshot before_;
    LevelSnapshot after_;
    Restores restores_;
    bool first_ = true;
};

}  // namespace mossgrove
