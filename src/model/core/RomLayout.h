#pragma once
// Where "Snoopy's Magic Show" keeps the data the editor reads and writes.
// All offsets are 0-based file offsets into the ROM image.

#include <cstdint>

namespace mossgrove {

using RomOffset = std::uint32_t;

inline constexpr RomOffset kIdentOffset = 0x134;         // "SNOOPY", start of the cartridge title
inline constexpr char kIdentText[] = "SNOOPY";
inline constexpr int kIdentLength = 6;

inline constexpr RomOffset kMetatileTable = 0x3CFE;      // 256 entries x 4 tile numbers
inline constexpr int kMetatileCount = 256;
inline constexpr int kMetatileEntrySize = 4;
inline constexpr int kMetatileTableSize = kMetatileCount * kMetatileEntrySize;  // 1024

inline constexpr RomOffset kLevelMapTable = 0x60AD;      // 86 maps x 72 bytes
inline constexpr RomOffset kLevelHeaderTable = 0x7900;   // 86 headers x 14 bytes
inline constexpr int kLevelCount = 86;
inline constexpr int kLevelColumns = 9;
inline constexpr int kLevelRows = 8;
inline constexpr int kLevelMapSize = kLevelColumns * kLevelRows;  // 72
inline constexpr int kLevelHeaderSize = 14;

inline constexpr RomOffset kTilePatternsFirst = 0x8810;  // 2bpp patterns, 16 bytes each
inline constexpr RomOffset kTilePatternsLast = 0x980F;
inline constexpr RomOffset kTilePatternBase = 0x9000;    // tile 0; tiles 129..255 lie below it
inline constexpr int kTilePatternSize = 16;
inline constexpr int kTilePatternAreaSize = kTilePatternsLast - kTilePatternsFirst + 1;  // 4096, all 256 patterns

// The smallest file that holds every byte the editor reads.
inline constexpr RomOffset kMinimumRomSize = kTilePatternsLast + 1;

// The largest Game Boy cartridge: a larger file is not the game, whatever it holds.
inline constexpr std::uint64_t kMaxRomSize = std::uint64_t{8} * 1024 * 1024;

// The game reads metatile 9 from entry 32; entry 9 itself is never used.
constexpr RomOffset MetatileOffset(int metatile) {
    const int entry = metatile == 9 ? 32 : metatile;
    return kMetatileTable + static_cast<RomOffset>(kMetatileEntrySize * entry);
}

// Tile numbers are signed relative to 0x9000, except 128 which lands at 0x9800.
constexpr RomOffset PatternOffset(int tile) {
    const int signedIndex = ((tile + 127) % 256) - 127;
    return static_cast<RomOffset>(static_cast<int>(kTilePatternBase) + kTilePatternSize * signedIndex);
}

constexpr RomOffset LevelMapOffset(RomOffset base, int level) {
    return base + static_cast<RomOffset>(kLevelMapSize * (level - 1));
}

constexpr RomOffset LevelHeaderOffset(RomOffset base, int level) {
    return base + static_cast<RomOffset>(kLevelHeaderSize * (level - 1));
}

}  // namespace mossgrove
