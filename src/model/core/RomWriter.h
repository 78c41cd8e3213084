#pragma once
// The one undoable way bytes get into the ROM. A command writes through it and
// keeps the bytes it replaced; its undo and redo hand them back here, and they
// are written only while the file still holds what the command left there.
//
// Use from a command (see model/commands/RomWriteCommand.h for the base that
// does all of this):
//   std::vector<RomChange> changes = {{offset, {}, newBytes}};
//   if (auto error = writer.Write(changes)) return error;   // nothing written, no step
//   writer.History().push(stepHoldingChanges);             // its first redo must do nothing
//   ... in undo()/redo(): writer.Apply(text(), changes, forward, positionOnStack);
// Every step on the history must do nothing when asked to go where it already
// is: after a failure the stack is moved back over the steps it passed.

#include "model/core/Result.h"
#include "model/core/RomSession.h"

#include <QObject>
#include <QString>
#include <QUndoStack>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace mossgrove {

class RomWriter : public QObject {
    Q_OBJECT
public:
    // Steps on `history` call Apply in their undo and redo. From a failed step
    // until the stack stops moving, `suspendSteps(true)` must make every step
    // on it change nothing.
    RomWriter(RomSession& session, QUndoStack& history, std::function<void(bool)> suspendSteps,
              QObject* parent = nullptr);

    RomSession& Session() { return session_; }
    QUndoStack& History() { return history_; }

    using ByteWritten = RomSession::ByteWritten;
    // Writes each change's `after` bytes, one byte per access, in one
    // all-or-nothing write through the session (so the first write of a file
    // waits for its backup), and fills in each change's `before`. On failure
    // the ROM is as it was and the error says why. When the file holds the
    // `after` bytes already nothing is written (Unchanged tells), but
    // `afterByte` still runs for each byte. When another program has changed
    // the file since it was last read or written, the question decides.
    Result<void> Write(std::vector<RomChange>& changes, const ByteWritten& afterByte = {});

    // For a step's undo (forward false) and redo: writes the changes' `before`
    // or `after` bytes back, only if the file holds the other ones. When that
    // cannot be done it returns false, changes nothing, and once the stack has
    // stopped moving puts it back (the step, or the macro holding it, stands at
    // `position` on it) and reports undoFailed.
    bool Apply(const QString& step, const std::vector<RomChange>& changes, bool forward, int position);

    // Whether Write found every change's bytes there already.
    static bool Unchanged(const std::vector<RomChange>& changes) {
        for (const RomChange& change : changes)
            if (change.before != change.after) return false;
        return true;
    }

    // Asked before a write when another program has changed the file since
    // this editor last read or wrote it; false leaves the file alone. Without
    // one, such writes go ahead.
    using OutsideChangeQuestion = std::function<bool(const QString& romPath)>;
    void SetOutsideChangeQuestion(OutsideChangeQuestion question) { outsideChangeQuestion_ = std::move(question); }

    // True from a failed Apply until the stack stops moving.
    bool StepsSuspended() const { return suspended_; }

    // Reports a step that was undone or redone but whose picture could not follow.
    void ReportFailure(const OperationError& error) { emit undoFailed(error); }

signals:
    // An undo or redo could not be done; nothing was changed.
    void undoFailed(const OperationError& error);

private:
    bool Fail(OperationError error, bool forward, int position);
    void AfterStackMove();

    RomSession& session_;
    QUndoStack& history_;
    std::function<void(bool)> suspendSteps_;
    OutsideChangeQuestion outsideChangeQuestion_;
    bool suspended_ = false;
    // While an undo or redo sequence is being unwound after a failure.
    int restoreIndex_ = -1;
    bool unwinding_ = false;
    std::optional<OperationError> failure_;
};

}  // namespace mossgrove
