/*
 * undo and redo flip applied_ and do nothing when the step is already in the requested state or
 * the target suspends steps. Put restores either the whole snapshot or only the map and its
 * source.
 */
#include "model/commands/LevelStepCommand.h"

namespace mossgrove {

LevelStepCommand::LevelStepCommand(LevelStepTarget& target, const QString& text, LevelSnapshot before,
                                   LevelSnapshot after, Restores restores)
    : QUndoCommand(text), target_(target), before_(std::move(before)), after_(std::move(after)), restores_(restores) {}

void LevelStepCommand::undo() {
    // While steps are suspended, neither the level nor applied_ changes.
    if (!applied_ || target_.StepsSuspended()) return;
    Put(before_);
    applied_ = false;
}

void LevelStepCommand::redo() {
    if (applied_ || target_.StepsSuspended()) return;
    Put(after_);
    applied_ = true;
}

void LevelStepCommand::Put(const LevelSnapshot& level) {
    if (restores_ == Restores::Whole)
        target_.Restore(level);
    else
        target_.RestoreMap(level.map, level.source);
}

}  // namespace mossgrove
