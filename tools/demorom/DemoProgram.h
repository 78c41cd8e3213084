#pragma once
// The demo cartridge's Game Boy program: it shows level 1 the way the editor draws
// it, built from the cartridge's own tables, and builds it again when Start is
// pressed.

#include <cstdint>
#include <span>
#include <vector>

namespace mossgrove::demo {

// Where the cartridge header's entry jumps to.
inline constexpr std::uint16_t kProgramStart = 0x0150;

struct ProgramPiece {
    std::uint16_t address;
    std::span<const std::uint8_t> bytes;
};

// The pieces of code and where they go in the image: the two interrupt handlers and
// the program after the cartridge header.
std::vector<ProgramPiece> DemoProgram();

}  // namespace mossgrove::demo
