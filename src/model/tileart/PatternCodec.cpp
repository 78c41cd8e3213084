/*
 * Converts tile patterns between 64 pixel values and the ROM's 16 bytes, one row at a time, and
 * compares whole pattern sets to find what must be written. PatternsFromArea decodes all 256
 * patterns from the area that ReadPatterns reads, placing each one by its tile number through
 * PatternOffset. PatternWrites re-encodes only the patterns that differ.
 */
#include "model/tileart/PatternCodec.h"

#include "model/graphics/TileDecoder.h"

namespace mossgrove {

PatternBytes EncodePattern(const PatternPixels& pixels) {
    PatternBytes bytes{};
    for (int y = 0; y < kPatternSide; ++y) {
        const PlaneBytes row = EncodePatternRow(std::span<const std::uint8_t, kPatternSide>(
            pixels.data() + kPatternSide * y, kPatternSide));
        // Row y's two bytes go to positions 2y and 2y+1, low plane first: row 3 fills bytes 6 and
        // 7.
        bytes[std::size_t(2 * y)] = row.low;
        bytes[std::size_t(2 * y + 1)] = row.high;
    }
    return bytes;
}

PatternPixels DecodePatternPixels(std::span<const std::uint8_t, kTilePatternSize> bytes) {
    PatternPixels pixels{};
    for (int y = 0; y < kPatternSide; ++y)
        for (int x = 0; x < kPatternSide; ++x)
            pixels[std::size_t(kPatternSide * y + x)] =
                static_cast<std::uint8_t>(PatternPixel(bytes[std::size_t(2 * y)], bytes[std::size_t(2 * y + 1)], x));
    return pixels;
}

PatternSet PatternsFromArea(std::span<const std::uint8_t, kTilePatternAreaSize> area) {
    PatternSet patterns{};
    for (int tile = 0; tile < kPatternCount; ++tile)
        patterns[std::size_t(tile)] = DecodePatternPixels(
            area.subspan(PatternOffset(tile) - kTilePatternsFirst).first<kTilePatternSize>());
    return patterns;
}

PatternSet ReadPatterns(const RomFile& rom) {
    std::array<std::uint8_t, kTilePatternAreaSize> area{};
    rom.ReadBytes(kTilePatternsFirst, area);
    return PatternsFromArea(area);
}

std::vector<PatternWrite> PatternWrites(const PatternSet& stored, const PatternSet& edited) {
    std::vector<PatternWrite> writes;
    for (int tile = 0; tile < kPatternCount; ++tile)
        if (stored[std::size_t(tile)] != edited[std::size_t(tile)])
            writes.push_back({tile, PatternOffset(tile), EncodePattern(edited[std::size_t(tile)])});
    return writes;
}

}  // namespace mossgrove
