#include "model/core/RomWriter.h"

namespace mossgrove {

namespace {

// Writes each change's bytes (`after`, or `before` when going back), one byte per access.
void WriteChangeBytes(RomFile& rom, const std::vector<RomChange>& changes, bool forward) {
    for (const RomChange& change : changes) {
        const auto& bytes = forward ? change.after : change.before;
        for (std::size_t i = 0; i < bytes.size(); ++i) rom.WriteByte(change.offset + static_cast<RomOffset>(i), bytes[i]);
    }
}

}  // namespace

RomWriter::RomWriter(RomSession& session, QUndoStack& history, std::function<void(bool)> suspendSteps,
                     QObject* parent)
    : QObject(parent), session_(session), history_(history), suspendSteps_(std::move(suspendSteps)) {
    connect(&history_, &QUndoStack::indexChanged, this, &RomWriter::AfterStackMove);
}

Result<void> RomWriter::Write(std::vector<RomChange>& changes, const ByteWritten& afterByte) {
    // Bytes the file holds already are not written: no question, no backup, no write.
    bool unchanged = true;
    try {
        for (RomChange& change : changes) {
            change.before = session_.ReadBytes(change.offset, change.after.size());
            unchanged = unchanged && change.before == change.after;
        }
    } catch (const RomError& error) {
        return OperationError::FromRom(error);
    }
    if (unchanged) {
        // What a write reports byte by byte is reported all the same.
        if (afterByte)
            for (std::size_t c = 0; c < changes.size(); ++c)
                for (std::size_t i = 0; i < changes[c].after.size(); ++i) afterByte(c, i);
        return {};
    }
    if (outsideChangeQuestion_ && session_.ChangedOutside()) {
        if (!outsideChangeQuestion_(session_.OpenPath()))
            return OperationError{OperationError::Kind::Declined,
                                  QStringLiteral("Not written: %1 was changed by another program.").arg(session_.OpenPath())};
        session_.MarkSeen();
    }
    if (auto written = session_.Apply(changes, afterByte); !written.ok()) return written.error();
    return {};
}

bool RomWriter::Fail(OperationError error, bool forward, int position) {
    failure_ = std::move(error);
    // Undo of step k failed: the stack must stand after it again; redo failed: before it.
    restoreIndex_ = forward ? position : position + 1;
    suspended_ = true;
    suspendSteps_(true);
    return false;
}

bool RomWriter::Apply(const QString& step, const std::vector<RomChange>& changes, bool forward, int position) {
    const QString done = forward ? QStringLiteral("redone") : QStringLiteral("undone");
    if (!session_.IsOpen())
        return Fail({OperationError::Kind::Refused, QStringLiteral("No ROM is open, so \"%1\" cannot be %2.").arg(step, done)},
                    forward, position);
    std::vector<RomRange> ranges;
    try {
        for (const RomChange& change : changes) {
            const auto& expected = forward ? change.before : change.after;
            if (session_.ReadBytes(change.offset, expected.size()) != expected)
                return Fail({OperationError::Kind::Refused,
                             QStringLiteral("\"%1\" cannot be %2: the bytes it changed in %3 are no longer what "
                                            "Mossgrove left there, so another program has changed the file since. "
                                            "Nothing was changed.")
                                 .arg(step, done, session_.OpenPath())},
                            forward, position);
            ranges.push_back({change.offset, expected.size()});
        }
    } catch (const RomError& error) {
        return Fail(OperationError::FromRom(error), forward, position);
    }
    if (auto written = session_.Write(ranges, [&](RomFile& rom) { WriteChangeBytes(rom, changes, forward); });
        !written.ok())
        return Fail(written.error(), forward, position);
    return true;
}

void RomWriter::AfterStackMove() {
    if (!failure_ || unwinding_) return;
    // Put the stack back where the failed step stands. The steps skipped since
    // the failure are still where they were and stay; the steps really moved
    // before it (earlier steps of the move, or of the same macro) go back.
    suspended_ = false;
    suspendSteps_(false);
    unwinding_ = true;
    history_.setIndex(restoreIndex_);
    unwinding_ = false;
    const OperationError error = *failure_;
    failure_.reset();
    emit undoFailed(error);
}

}  // namespace mossgrove
