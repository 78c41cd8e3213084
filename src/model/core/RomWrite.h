#pragma once
// A write command that either reaches the disk whole or leaves the ROM as it was.

#include "model/core/RomFile.h"

#include <cstddef>
#include <functional>
#include <initializer_list>

namespace mossgrove {

struct RomRange {
    RomOffset first;
    std::size_t size;
};

// Keeps the bytes of `ranges`, runs `write` (which may only write inside them)
// and flushes. When any access fails, the ranges get their earlier bytes back
// and a RomError is thrown whose text says whether that worked.
void WriteAllOrNothing(RomFile& rom, std::initializer_list<RomRange> ranges, const std::function<void()>& write);

}  // namespace mossgrove
