#pragma once
// The game's 8x8 tile patterns as pixel values and as the 16 bytes the ROM
// holds: per row a low-plane byte then a high-plane byte, bit 7 - x of each
// giving the low and high bit of pixel x. Encoding is the decoder's inverse.

#include "model/core/RomFile.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace mossgrove {

inline constexpr int kPatternSide = 8;
inline constexpr int kPatternPixels = kPatternSide * kPatternSide;
inline constexpr int kPatternCount = 256;

// Pixel values 0..3, row by row.
using PatternPixels = std::array<std::uint8_t, kPatternPixels>;
// File order: low, high, low, high, ... for rows 0..7.
using PatternBytes = std::array<std::uint8_t, kTilePatternSize>;

struct PlaneBytes {
    std::uint8_t low = 0;
    std::uint8_t high = 0;
    bool operator==(const PlaneBytes&) const = default;
};

// The two plane bytes of one row of eight pixel values (only their two low bits count).
constexpr PlaneBytes EncodePatternRow(std::span<const std::uint8_t, kPatternSide> values) {
    PlaneBytes row;
    for (int x = 0; x < kPatternSide; ++x) {
        const int bit = 7 - x;
        row.low = static_cast<std::uint8_t>(row.low | ((values[std::size_t(x)] & 1) << bit));
        row.high = static_cast<std::uint8_t>(row.high | (((values[std::size_t(x)] >> 1) & 1) << bit));
    }
    return row;
}

PatternBytes EncodePattern(const PatternPixels& pixels);
PatternPixels DecodePatternPixels(std::span<const std::uint8_t, kTilePatternSize> bytes);

// All 256 patterns by tile number (not by file order: tile 0 sits at 0x9000).
using PatternSet = std::array<PatternPixels, kPatternCount>;

// The patterns from the whole pattern area (0x8810..0x980F, 4096 bytes).
PatternSet PatternsFromArea(std::span<const std::uint8_t, kTilePatternAreaSize> area);
// All patterns as stored, in one positioned read. Throws RomError.
PatternSet ReadPatterns(const RomFile& rom);

// The 16 bytes to write for one changed pattern.
struct PatternWrite {
    int tile = 0;
    RomOffset offset = 0;
    PatternBytes bytes{};
};
// One write per pattern of `edited` that differs from `stored`, by tile number.
std::vector<PatternWrite> PatternWrites(const PatternSet& stored, const PatternSet& edited);

}  // namespace mossgrove
