/*
 * Turns 2-bit-per-pixel tile patterns into 32-bit pixels in a fixed four-colour palette.
 * DecodePattern works on 16 bytes already in memory; TileDecoder reads the pattern at PatternAddr
 * from the ROM and paints it into one 8x8 quarter of an image, and DrawMetatile fills PicTile's
 * four quarters through DrawQuadrant.
 */
#include "model/graphics/TileDecoder.h"

#include <stdexcept>

namespace mossgrove {

QRgb PaletteColor(int value) {
    static constexpr QRgb kColors[4] = {
        0xFFFCE88C,  // (252, 232, 140)
        0xFFDCB45C,  // (220, 180, 92)
        0xFF987C3C,  // (152, 124, 60)
        0xFF4C3C1C,  // (76, 60, 28)
    };
    // Only the low two bits select a colour, so 5 gives the same colour as 1.
    return kColors[value & 3];
}

void DecodePattern(const std::uint8_t* pattern, QRgb* pixels) {
    // pixels must hold 64 entries; file byte 2y is row y's low plane and byte 2y + 1 its high
    // plane.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) pixels[8 * y + x] = PaletteColor(PatternPixel(pattern[2 * y], pattern[2 * y + 1], x));
}

TileDecoder::TileDecoder(const RomFile& rom) : PicTile(16, 16, QImage::Format_RGB32), rom_(rom) {
    // Filled once at construction, so a quarter never drawn shows this colour.
    PicTile.fill(kPicTileBackground);
}

void TileDecoder::DrawQuadrant(std::uint8_t tile, int posX, int posY) {
    // GetTile reads from PatternAddr, so it is set first.
    PatternAddr = PatternOffset(tile);
    GetTile(posX, posY, PicTile, 0);
}

void TileDecoder::GetTile(int posX, int posY, QImage& canvas, std::uint8_t /*attributes*/) {
    // The rows are written straight into the canvas's 32-bit scan lines.
    if (posX < 0 || posX > 1 || posY < 0 || posY > 1 || canvas.width() < 16 || canvas.height() < 16 ||
        canvas.depth() != 32)
        throw std::invalid_argument("GetTile: quarter (0..1, 0..1) of a 32-bit image of at least 16x16 pixels");
    // One positioned read of the whole pattern: the same bytes as sixteen
    // single-byte reads, and just as uncached.
    std::array<std::uint8_t, kTilePatternSize> raw{};
    rom_.ReadBytes(PatternAddr, raw);
    // The file interleaves each row's low and high plane bytes; they are split into plane order
    // here.
    for (int row = 0; row < 8; ++row) {
        PatternBytes[row] = raw[2 * row];
        PatternBytes[8 + row] = raw[2 * row + 1];
    }
    for (int y = 0; y < 8; ++y) {
        auto* line = reinterpret_cast<QRgb*>(canvas.scanLine(posY * 8 + y)) + posX * 8;
        for (int x = 0; x < 8; ++x) line[x] = PaletteColor(PatternPixel(PatternBytes[y], PatternBytes[8 + y], x));
    }
}

void TileDecoder::DrawMetatile(const std::array<std::uint8_t, 4>& quadTiles) {
    DrawQuadrant(quadTiles[0], 0, 0);
    DrawQuadrant(quadTiles[1], 1, 0);
    DrawQuadrant(quadTiles[2], 0, 1);
    DrawQuadrant(quadTiles[3], 1, 1);
}

}  // namespace mossgrove
