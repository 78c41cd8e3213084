#pragma once
// Decodes the game's 8x8 2-bit-per-pixel tile patterns into one quarter of the
// 16x16 scratch image, in the editor's fixed four-colour palette. Patterns are
// read from the ROM every time they are drawn; nothing is cached.

#include "model/core/RomFile.h"

#include <QImage>
#include <array>
#include <cstdint>

namespace mossgrove {

// The four fixed colours for pixel values 0..3 (the ROM's palette registers are not used).
QRgb PaletteColor(int value);
inline constexpr QRgb kPicTileBackground = 0xFF8080FF;  // (128, 128, 255)

// Value 0..3 of pixel x (0 = leftmost) of a pattern row given by its two plane bytes.
constexpr int PatternPixel(std::uint8_t low, std::uint8_t high, int x) {
    const int bit = 7 - x;
    return (((high >> bit) & 1) << 1) | ((low >> bit) & 1);
}

// The 64 colours of an 8x8 pattern, row by row, from its 16 bytes in file order.
void DecodePattern(const std::uint8_t* pattern, QRgb* pixels);

class TileDecoder {
public:
    explicit TileDecoder(const RomFile& rom);

    // Working store: the pattern's file offset and its bytes in plane order
    // (0..7 the low-plane bytes of rows 0..7, 8..15 the high-plane bytes).
    RomOffset PatternAddr = 0;
    std::array<std::uint8_t, kTilePatternSize> PatternBytes{};

    // 16x16 scratch image a metatile is painted into, quarter by quarter.
    QImage PicTile;

    // Paints tile's pattern into quarter (posX, posY) of PicTile. Throws RomError.
    void DrawQuadrant(std::uint8_t tile, int posX, int posY);
    // Paints the pattern at PatternAddr into quarter (posX, posY) of canvas.
    // Attributes 0 draws the tile as stored (the only form the game's levels use).
    // Throws RomError, or std::invalid_argument for a quarter outside 0..1 or a
    // canvas that is not a 32-bit image of at least 16x16 pixels.
    void GetTile(int posX, int posY, QImage& canvas, std::uint8_t attributes = 0);

    // The four quarters of a metatile, top-left, top-right, bottom-left, bottom-right.
    void DrawMetatile(const std::array<std::uint8_t, 4>& quadTiles);

private:
    const RomFile& rom_;
};

}  // namespace mossgrove
