#pragma once
// A write command that either reaches the disk whole or leaves the ROM as it was.

#include "model/core/RomFile.h"

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <vector>

namespace mossgrove {

struct RomRange {
    RomOffset first;
    std::size_t size;
};

// Bytes of the ROM before and after a write; an undo step keeps them.
struct RomChange {
    RomOffset offset;
    std::vector<std::uint8_t> before;
    std::vector<std::uint8_t> after;
};

class RomJournal;

// Keeps the bytes of `ranges`, runs `write` (which may only write inside them)
// and flushes. When any access fails, the ranges get their earlier bytes back
// and a RomError is thrown whose text says whether that worked.
// `before`, when given, receives the bytes the ranges held before the write.
// With a `journal`, the kept bytes are also written to it and on the disk
// before `write` runs, and it is removed once the ROM is flushed; it stays
// only when the bytes could not be put back (see RomJournal.h).
void WriteAllOrNothing(RomFile& rom, const std::vector<RomRange>& ranges, const std::function<void()>& write,
                       std::vector<std::vector<std::uint8_t>>* before = nullptr, RomJournal* journal = nullptr);

}  // namespace mossgrove
