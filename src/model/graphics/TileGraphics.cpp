/*
 * Builds two off-screen strips of 16x16 cells and copies single cells out of them. The built-in
 * strip is generated once, pixel by pixel, from the palette. The tile strip starts as background
 * with the built-in cells at its left, and RenderStrip later fills it with every metatile read
 * from the ROM. CopyCell is the one copier behind both Copy methods: it clips to the target, and
 * it paints any part of the cell that lies beyond the source in a fill colour.
 */
#include "model/graphics/TileGraphics.h"

#include "model/graphics/BuiltinArt.h"

#include <algorithm>
#include <vector>

namespace mossgrove {

// Each pixel is the palette colour of BuiltinPixel at that spot. Format_RGB32 lets each scan line
// be written as a plain QRgb array.
QImage MakeBuiltinStrip() {
    QImage image(kBuiltinCells * kBuiltinCellSize, kBuiltinCellSize, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) line[x] = PaletteColor(BuiltinPixel(x, y));
    }
    return image;
}

// Rows and columns that fall outside the target are skipped. Source pixels that do not exist
// become `outside`. For example, cell 255 of a 4080-wide strip asks for x 4080 to 4095, all past
// the width, so the whole cell comes out in `outside`.
void CopyCell(const QImage& source, int cell, QImage& target, QPoint at, QRgb outside) {
    for (int y = 0; y < kCellSize; ++y) {
        const int ty = at.y() + y;
        if (ty < 0 || ty >= target.height()) continue;
        const auto* from = y < source.height() ? reinterpret_cast<const QRgb*>(source.constScanLine(y)) : nullptr;
        auto* to = reinterpret_cast<QRgb*>(target.scanLine(ty));
        for (int x = 0; x < kCellSize; ++x) {
            const int tx = at.x() + x;
            if (tx < 0 || tx >= target.width()) continue;
            const int sx = cell * kCellSize + x;
            to[tx] = (from && sx >= 0 && sx < source.width()) ? from[sx] : outside;
        }
    }
}

// The members are built in the order they are declared, so BuiltinStrip already exists when the
// constructor body copies its cells into the fresh strip.
TileGraphics::TileGraphics(const RomFile& rom, int stripWidth)
    : decoder(rom),
      TileStrip(stripWidth, kCellSize, QImage::Format_RGB32),
      BuiltinStrip(MakeBuiltinStrip()),
      rom_(rom) {
    TileStrip.fill(kTileStripBackground);
    for (int cell = 0; cell < kBuiltinCells; ++cell) CopyBuiltinCell(cell, TileStrip, QPoint(cell * kCellSize, 0));
}

// Narrowing drops the rightmost columns. Widening keeps every old column and leaves the new ones
// in background, because `kept` is the smaller of the two widths.
void TileGraphics::SetStripWidth(int width) {
    if (width == TileStrip.width()) return;
    QImage resized(width, kCellSize, QImage::Format_RGB32);
    resized.fill(kTileStripBackground);
    const int kept = std::min(width, TileStrip.width());
    for (int y = 0; y < kCellSize; ++y)
        std::copy_n(reinterpret_cast<const QRgb*>(TileStrip.constScanLine(y)), kept,
                    reinterpret_cast<QRgb*>(resized.scanLine(y)));
    TileStrip = std::move(resized);
}

void TileGraphics::RenderStrip(std::array<std::uint8_t, 4>& quadTiles) {
    // Two positioned reads per render, nothing kept between renders: the whole
    // metatile table, then the whole pattern area. Each of the 256 patterns is
    // decoded once from those bytes and copied into every quarter that uses it.
    std::array<std::uint8_t, kMetatileTableSize> table{};
    rom_.ReadBytes(kMetatileTable, table);
    std::vector<std::uint8_t> patterns(kTilePatternAreaSize);
    rom_.ReadBytes(kTilePatternsFirst, patterns);

    // Holds one 8x8 pattern per tile number, 64 pixels in row order. Every quarter that uses a
    // pattern reads it from here.
    std::array<std::array<QRgb, 64>, 256> decoded{};
    for (int tile = 0; tile < 256; ++tile)
        DecodePattern(patterns.data() + (PatternOffset(tile) - kTilePatternsFirst), decoded[std::size_t(tile)].data());

    // Render into a copy so that a failed read leaves the previous strip whole.
    QImage strip = TileStrip.copy();
    std::array<std::uint8_t, 4> entry{};
    for (int m = 0; m < kMetatileCount; ++m) {
        // MetatileOffset gives a file position, so subtracting the table's start turns it into an
        // index into the bytes read at once.
        const std::size_t at = MetatileOffset(m) - kMetatileTable;
        std::copy_n(table.begin() + static_cast<std::ptrdiff_t>(at), kMetatileEntrySize, entry.begin());
        for (int q = 0; q < 4; ++q) {
            // Quarters 0 and 1 fill the top half of the cell and 2 and 3 the bottom half, left
            // then right. For example, m = 3 and q = 3 gives columns 56 to 63 and rows 8 to 15.
            const int left = m * kCellSize + q % 2 * 8;
            const int columns = std::min(8, strip.width() - left);
            if (columns <= 0) continue;  // a narrowed strip has no room for the last cell
            const QRgb* pixels = decoded[entry[std::size_t(q)]].data();
            for (int y = 0; y < 8; ++y)
                std::copy_n(pixels + 8 * y, columns, reinterpret_cast<QRgb*>(strip.scanLine(q / 2 * 8 + y)) + left);
        }
    }
    // The strip and quadTiles are assigned only here, after both reads, so leaving the function
    // any earlier changes neither of them. `entry` still holds the last metatile's quarters.
    TileStrip = std::move(strip);
    quadTiles = entry;
}

void TileGraphics::CopyStripCell(int metatile, QImage& target, QPoint at) const {
    CopyCell(TileStrip, metatile, target, at, kTileStripBackground);
}

void TileGraphics::CopyBuiltinCell(int cell, QImage& target, QPoint at) const {
    CopyCell(BuiltinStrip, cell, target, at, kTileStripBackground);
}

}  // namespace mossgrove
