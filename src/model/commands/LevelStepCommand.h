#pragma once
// Every edit of the level in memory, by the name of its step ("Paint",
// "Read Level #3", "Shift Level Left"...): the level before and after. Undo
// puts back the one, redo the other; the first redo, run by push(), finds the
// change already made. A step that is already where it is asked to go does
// nothing, so a macro of steps can be put back together after a failure.

#include "model/commands/LevelStepTarget.h"

#include <QUndoCommand>

namespace mossgrove {

class LevelStepCommand final : public QUndoCommand {
public:
    // Map: only the map and its source go back (paint, fill, blank), so panel
    // values typed since stay; Whole: everything (read, shift, a moved character).
    enum class Restores { Map, Whole };

    LevelStepCommand(LevelStepTarget& target, const QString& text, LevelSnapshot before, LevelSnapshot after,
                     Restores restores);

    void undo() override;
    void redo() override;

private:
    void Put(const LevelSnapshot& level);

    LevelStepTarget& target_;
    LevelSnapshot before_;
    LevelSnapshot after_;
    Restores restores_;
    bool applied_ = true;  // made before it is pushed
};

}  // namespace mossgrove
