/*
 * Writes a set of ranges all or nothing. It saves the bytes the ranges hold, journals them, runs
 * the caller's write and flushes. On a RomError it writes the saved bytes back before rethrowing.
 */
#include "model/core/RomWrite.h"

#include "model/core/RomJournal.h"

#include <vector>

namespace mossgrove {

void WriteAllOrNothing(RomFile& rom, const std::vector<RomRange>& ranges, const std::function<void()>& write,
                       std::vector<std::vector<std::uint8_t>>* keptBytes, RomJournal* journal) {
    std::vector<std::vector<std::uint8_t>> before;
    for (const RomRange& range : ranges) {
        before.emplace_back(range.size);
        rom.ReadBytes(range.first, before.back());
    }
    // Nothing is written until the bytes to put back are on the disk.
    if (journal) journal->Keep(rom, ranges, before);
    try {
        write();
        rom.Flush();
        // The journal is removed only after the flush, so an interruption before it still leaves
        // bytes to put back.
        if (journal) journal->Remove();
    } catch (const RomError& error) {
        std::string outcome;
        try {
            auto kept = before.begin();
            for (const RomRange& range : ranges) {
                for (std::size_t i = 0; i < range.size; ++i)
                    rom.WriteByte(range.first + static_cast<RomOffset>(i), (*kept)[i]);
                ++kept;
            }
            rom.Flush();
            // After a successful restore the journal is discarded; if the restore fails, the
            // journal stays on disk for the next open.
            if (journal) journal->Discard();
            outcome = " Nothing was changed: the bytes already written were put back.";
        } catch (const RomError&) {
            outcome = " The bytes already written could not all be put back, so this part of the ROM may be "
                      "half written. Keep a backup before trying again.";
        }
        // Keeps the first error's errno; the text adds whether the restore worked.
        throw RomError(std::string(error.what()) + "." + outcome, error.errorNumber());
    }
    // Only a write that succeeded hands out the saved bytes, one vector per range in order.
    if (keptBytes) *keptBytes = std::move(before);
}

}  // namespace mossgrove
