/*
 * Puts ROM writes on the history only after the writer has written them, and moves the bytes back
 * and forth on undo and redo through the writer. applied_ records which bytes the file holds, so a
 * step asked to go where it already is does nothing. Follow lets each derived command show the
 * result again.
 */
#include "model/commands/RomWriteCommand.h"

namespace mossgrove {

RomWriteCommand::RomWriteCommand(RomWriter& writer, const QString& text, std::vector<RomChange> changes)
    : QUndoCommand(text), writer_(writer), changes_(std::move(changes)) {}

Result<void> RomWriteCommand::Push(std::unique_ptr<RomWriteCommand> command, const RomWriter::ByteWritten& afterByte) {
    RomWriter& writer = command->writer_;
    // The write comes before the push, so a failed write leaves no step on the history.
    if (auto written = writer.Write(command->changes_, afterByte); !written.ok()) return written;
    // A write that changed nothing has nothing to undo.
    if (RomWriter::Unchanged(command->changes_)) return {};
    writer.History().push(command.release());
    return {};
}

void RomWriteCommand::undo() { Apply(false); }

// The first redo, run by push(), finds the write done.
void RomWriteCommand::redo() { Apply(true); }

void RomWriteCommand::Apply(bool forward) {
    // Nothing happens when the step is already in the asked state, or while steps are suspended.
    if (applied_ == forward || writer_.StepsSuspended()) return;
    // When the writer does not apply the bytes, applied_ keeps its old value and Follow is not
    // run, so nothing is shown for bytes that were not put back.
    if (!writer_.Apply(text(), changes_, forward, Position())) return;
    applied_ = forward;
    Follow(forward);
}

namespace {

bool Holds(const QUndoCommand* command, const QUndoCommand* step) {
    if (command == step) return true;
    for (int i = 0; i < command->childCount(); ++i)
        if (Holds(command->child(i), step)) return true;
    return false;
}

}  // namespace

// Searches the top-level commands and, recursively, their children; gives -1 when the step is not
// on the stack.
int RomWriteCommand::Position() const {
    const QUndoStack& stack = writer_.History();
    for (int i = 0; i < stack.count(); ++i)
        if (Holds(stack.command(i), this)) return i;
    return -1;
}

}  // namespace mossgrove
