#include "model/graphics/TileGraphics.h"

#include "model/graphics/BuiltinArt.h"

#include <QPainter>

namespace mossgrove {

QImage MakeBuiltinStrip() {
    QImage image(kBuiltinCells * kBuiltinCellSize, kBuiltinCellSize, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) line[x] = PaletteColor(BuiltinPixel(x, y));
    }
    return image;
}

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

TileGraphics::TileGraphics(const RomFile& rom)
    : decoder(rom),
      TileStrip(kFullStripWidth, kCellSize, QImage::Format_RGB32),
      BuiltinStrip(MakeBuiltinStrip()),
      rom_(rom) {
    TileStrip.fill(kTileStripBackground);
    QPainter painter(&TileStrip);
    painter.drawImage(0, 0, BuiltinStrip);
}

void TileGraphics::SetStripWidth(int width) {
    if (width == TileStrip.width()) return;
    QImage resized(width, kCellSize, QImage::Format_RGB32);
    resized.fill(kTileStripBackground);
    QPainter painter(&resized);
    painter.drawImage(0, 0, TileStrip);
    painter.end();
    TileStrip = std::move(resized);
}

void TileGraphics::RenderStrip(std::array<std::uint8_t, 4>& quadTiles) {
    // Render into a copy so that a failed read leaves the previous strip whole.
    QImage strip = TileStrip.copy();
    for (int m = 0; m < kMetatileCount; ++m) {
        rom_.ReadBytes(MetatileOffset(m), quadTiles);
        decoder.DrawMetatile(quadTiles);
        CopyCell(decoder.PicTile, 0, strip, QPoint(m * kCellSize, 0), kTileStripBackground);
    }
    TileStrip = std::move(strip);
}

void TileGraphics::CopyStripCell(int metatile, QImage& target, QPoint at) const {
    CopyCell(TileStrip, metatile, target, at, kTileStripBackground);
}

void TileGraphics::CopyBuiltinCell(int cell, QImage& target, QPoint at) const {
    CopyCell(BuiltinStrip, cell, target, at, kTileStripBackground);
}

}  // namespace mossgrove
