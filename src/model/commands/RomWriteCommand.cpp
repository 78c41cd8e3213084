#include "model/commands/RomWriteCommand.h"

namespace mossgrove {

RomWriteCommand::RomWriteCommand(RomWriter& writer, const QString& text, std::vector<RomChange> changes)
    : QUndoCommand(text), writer_(writer), changes_(std::move(changes)) {}

Result<void> RomWriteCommand::Push(std::unique_ptr<RomWriteCommand> command, const RomWriter::ByteWritten& afterByte) {
    RomWriter& writer = command->writer_;
    if (auto written = writer.Write(command->changes_, afterByte); !written.ok()) return written;
    // A write that changed nothing has nothing to undo.
    if (RomWriter::Unchanged(command->changes_)) return {};
    writer.History().push(command.release());
    return {};
}

void RomWriteCommand::undo() { Apply(false); }

void RomWriteCommand::redo() {
    // The first redo, run by push(), finds the write done.
    if (first_) {
        first_ = false;
        return;
    }
    Apply(true);
}

void RomWriteCommand::Apply(bool forward) {
    if (writer_.StepsSuspended()) return;
    if (!writer_.Apply(text(), changes_, forward, Position())) return;
    Follow(forward);
}

int RomWriteCommand::Position() const {
    const QUndoStack& stack = writer_.History();
    for (int i = 0; i < stack.count(); ++i)
        if (stack.command(i) == this) return i;
    return -1;
}

}  // namespace mossgrove
