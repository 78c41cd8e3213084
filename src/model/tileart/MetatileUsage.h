#pragma once
// Where metatiles and patterns are used: counted from the 86 level maps and the
// metatile table as stored in the ROM. The counting works on bytes; reading
// them is one positioned read each.

#include "model/core/RomFile.h"

#include <QString>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace mossgrove {

inline constexpr int kStoredMapsSize = kLevelCount * kLevelMapSize;  // 6192

struct CellRef {
    int level = 1;  // 1..86
    int cell = 0;   // 0..71, row by row
    bool operator==(const CellRef&) const = default;
};

struct MetatileUsage {
    int cells = 0;
    int levels = 0;
    bool operator==(const MetatileUsage&) const = default;
};

// The 86 maps as stored, level 1 first. Throws RomError.
std::vector<std::uint8_t> ReadStoredMaps(const RomFile& rom, RomOffset mapBase);
// The metatile table as stored (1024 bytes, raw entries). Throws RomError.
std::vector<std::uint8_t> ReadMetatileTable(const RomFile& rom);

// How many cells of how many levels hold each metatile. `maps` holds whole
// maps, level 1 first; a short tail is ignored.
std::array<MetatileUsage, kMetatileCount> CountMetatileUsage(std::span<const std::uint8_t> maps);
// Every cell that holds `metatile`, by level and then cell.
std::vector<CellRef> FindMetatile(std::span<const std::uint8_t> maps, int metatile);

// New bytes for a run of neighbouring offsets in the ROM.
struct ByteRun {
    RomOffset offset = 0;
    std::vector<std::uint8_t> bytes;
    bool operator==(const ByteRun&) const = default;
};
// The map bytes that replacing metatile `from` by `to` in every stored map
// changes, neighbouring cells joined into one run; nothing when from == to.
std::vector<ByteRun> ReplacementRuns(std::span<const std::uint8_t> maps, RomOffset mapBase, int from, int to);

// The four tile numbers metatile m draws (metatile 9 reads entry 32).
std::array<std::uint8_t, 4> MetatileTiles(std::span<const std::uint8_t> table, int metatile);
// For each tile number, how many of the 256 metatiles draw it at least once.
std::array<int, 256> CountPatternUsage(std::span<const std::uint8_t> table);

// "Used in N cells of M levels", with the singulars where they fit.
QString UsageText(const MetatileUsage& usage);

}  // namespace mossgrove
