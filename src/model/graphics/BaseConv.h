#pragma once

#include <cstdint>
#include <string>

namespace mossgrove {

// n written in the given base (2..32) with digits 0-9 then A-V, no leading zeros.
std::string ToBase(std::uint32_t n, int base);

}  // namespace mossgrove
