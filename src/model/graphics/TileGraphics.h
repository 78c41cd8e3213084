#pragma once
// The off-screen images the views copy metatiles from: the strip of all 256
// metatiles rendered from the ROM, and the editor's own built-in strip.

#include "model/graphics/TileDecoder.h"

#include <QImage>
#include <QPoint>
#include <functional>

namespace mossgrove {

inline constexpr int kCellSize = 16;
inline constexpr QRgb kTileStripBackground = 0xFFC0FFC0;  // (192, 255, 192)
inline constexpr int kFullStripWidth = kMetatileCount * kCellSize;  // 4096
inline constexpr int kNarrowStripWidth = kFullStripWidth - kCellSize;  // 4080

// Built-in cells the editor draws.
inline constexpr int kBuiltinBlankFloor = 0;
inline constexpr int kBuiltinSnoopy = 10;
inline constexpr int kBuiltinBall = 11;

// The program's own 208x16 image, in the four palette colours.
QImage MakeBuiltinStrip();

// Copies a 16x16 cell of `source` (cell n at x = 16n) to `target` at `at`.
// Parts of the cell beyond the source's width come out as `outside`.
void CopyCell(const QImage& source, int cell, QImage& target, QPoint at, QRgb outside);

class TileGraphics {
public:
    // The strip starts `stripWidth` wide, holding the built-in art on the background.
    explicit TileGraphics(const RomFile& rom, int stripWidth = kFullStripWidth);

    TileDecoder decoder;
    QImage TileStrip;
    const QImage BuiltinStrip;

    // Narrows or widens the strip, keeping what fits; new columns are background.
    void SetStripWidth(int width);

    // Renders all 256 metatiles from the ROM into TileStrip (metatile 9 from entry 32),
    // with two reads of the file: the metatile table, then the pattern area.
    // quadTiles receives the last metatile's four tile numbers. Throws RomError,
    // leaving TileStrip and quadTiles as they were.
    void RenderStrip(std::array<std::uint8_t, 4>& quadTiles);

    void CopyStripCell(int metatile, QImage& target, QPoint at) const;
    void CopyBuiltinCell(int cell, QImage& target, QPoint at) const;

private:
    const RomFile& rom_;
};

}  // namespace mossgrove
