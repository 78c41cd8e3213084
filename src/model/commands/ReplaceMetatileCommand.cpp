/*
 * Builds the Replace Metatile step. Run finds the byte runs in the stored maps that hold `from`,
 * turns them into write changes through Changes, and pushes one command that writes them and
 * carries the level-in-memory change.
 */
#include "model/commands/ReplaceMetatileCommand.h"

namespace mossgrove {

std::vector<RomChange> ReplaceMetatileCommand::Changes(std::vector<ByteRun> runs) {
    std::vector<RomChange> changes;
    // Each run becomes one change at its offset, with no `before` bytes given; the run's bytes are
    // moved into `after`.
    for (ByteRun& run : runs) changes.push_back({run.offset, {}, std::move(run.bytes)});
    return changes;
}

Result<bool> ReplaceMetatileCommand::Run(RomWriter& writer, RomOffset mapBase, int from, int to,
                                         LevelInMemory level) {
    std::vector<ByteRun> runs;
    try {
        runs = ReplacementRuns(ReadStoredMaps(writer.Session().File(), mapBase), mapBase, from, to);
    } catch (const RomError& error) {
        // A failed read of the stored maps becomes a RomAccess error before anything is written.
        return OperationError::FromRom(error);
    }
    // No stored cell holds `from`: nothing is written and no step is left, and the caller gets
    // false rather than an error.
    if (runs.empty()) return false;
    if (auto pushed = Push(std::make_unique<ReplaceMetatileCommand>(writer, std::move(runs), std::move(level)));
        !pushed.ok())
        return pushed.error();
    return true;
}

}  // namespace mossgrove
