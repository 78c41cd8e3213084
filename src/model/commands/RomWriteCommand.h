#pragma once
// The base of the edits that write to the ROM file. Push() writes the bytes
// through the undoable writer and, only when they reached the disk, puts the
// command on the history. Undo writes the earlier bytes back and redo the new
// ones again, each only if the file still holds what the step left there.
//
// A new ROM edit derives from it, names its step and gives its bytes:
//   class MyEditCommand final : public RomWriteCommand {
//   public:
//       MyEditCommand(RomWriter& writer, std::vector<std::uint8_t> bytes)
//           : RomWriteCommand(writer, QStringLiteral("My Edit"), {{kOffset, {}, std::move(bytes)}}) {}
//   };
//   if (auto written = RomWriteCommand::Push(std::make_unique<MyEditCommand>(writer, bytes)); !written.ok()) ...

#include "model/core/RomWriter.h"

#include <QUndoCommand>
#include <memory>
#include <optional>

namespace mossgrove {

class RomWriteCommand : public QUndoCommand {
public:
    // Writes `command`'s bytes all or nothing and pushes it on the writer's
    // history. On failure nothing is written, no step is left and the error
    // says why. `afterByte` runs after each byte written. When the file holds
    // the bytes already, nothing is written and no step is left either.
    static Result<void> Push(std::unique_ptr<RomWriteCommand> command, const RomWriter::ByteWritten& afterByte = {});

    void undo() override;
    void redo() override;

    const std::vector<RomChange>& Changes() const { return changes_; }

protected:
    RomWriteCommand(RomWriter& writer, const QString& text, std::vector<RomChange> changes);

    // After the bytes were put back (forward false) or written again: what
    // must be shown again. A picture that cannot follow is reported with
    // Writer().ReportFailure and the step stays.
    virtual void Follow(bool /*forward*/) {}
    RomWriter& Writer() { return writer_; }

private:
    void Apply(bool forward);
    // Where the step stands on the history: its own index, or inside a macro the macro's.
    int Position() const;

    RomWriter& writer_;
    std::vector<RomChange> changes_;
    // The file holds the `after` bytes; a step asked to go where it is does
    // nothing, so a macro can be put back together after a failed step in it.
    bool applied_ = true;
};

}  // namespace mossgrove
