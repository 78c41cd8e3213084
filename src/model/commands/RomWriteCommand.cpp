#include "model/commands/RomWriteCommand.h"

namespace mossgrove {

RomWriteCommand::RomWriteCommand(RomWriter& writer, const QString& text, std::vector<RomChange> changes)
    : QUndoCommand(text), writer_(writer), changes_(std::move(changes)) {}

std::optional<OperationError> RomWriteCommand::Push(std::unique_ptr<RomWriteCommand> command,
                                                    const RomWriter::ByteWritten& afterByte) {
    RomWriter& writer = command->writer_;
    if (auto error = writer.Write(command->changes_, afterByte)) return error;
    writer.History().push(command.release());
    return std::nullopt;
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
