#pragma once
// How often a metatile is used, counted from the ROM's bytes on their own:
// the oracle of the tile art suites' usage texts.

#include <QByteArray>
#include <cstdint>
#include <utility>

namespace mossgrove::test {

// Cells and levels holding `metatile`, from the 86 maps of 72 bytes at 0x60AD.
inline std::pair<int, int> UsageIn(const QByteArray& rom, int metatile) {
    int cells = 0, levels = 0;
    for (int level = 0; level < 86; ++level) {
        int here = 0;
        for (int cell = 0; cell < 72; ++cell) here += std::uint8_t(rom[0x60AD + 72 * level + cell]) == metatile;
        cells += here;
        levels += here > 0;
    }
    return {cells, levels};
}

}  // namespace mossgrove::test
