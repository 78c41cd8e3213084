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

// Keeps the bytes of `ranges`, runs `write` (which may only write inside them)
// and flushes. When any access fails, the ranges get their earlier bytes back
// and a RomError is thrown whose text says whether that worked.
// `before`, when given, receives the bytes the ranges held before the write.
void WriteAllOrNothing(RomFile& rom, const std::vector<RomRange>& ranges, const std::function<void()>& write,
                       std::vector<std::vector<std::uint8_t>>* before = nullptr);

}  // namespace mossgrove
