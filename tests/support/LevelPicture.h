#pragma once
// The pictures the editor shows, worked out pixel by pixel from the ROM's bytes
// with none of the editor's drawing code: a metatile entry's four 2bpp patterns
// in the four shades, and a level as a read shows it (map cells, then Snoopy and
// the balls from the built-in art where the header puts them). The suites
// judge the renderer, the overview, the exports and the canvas against these.

#include "model/graphics/BuiltinArt.h"

#include <QByteArray>
#include <QImage>
#include <QtGlobal>

namespace mossgrove::test {

inline constexpr QRgb kShade[4] = {0xFFFCE88C, 0xFFDCB45C, 0xFF987C3C, 0xFF4C3C1C};

inline quint8 RomByte(const QByteArray& rom, qsizetype offset) { return static_cast<quint8>(rom.at(offset)); }

// The game's data, at the offsets the game keeps it.
inline constexpr qsizetype kMetatileEntries = 0x3CFE;
inline constexpr qsizetype kLevelMaps = 0x60AD;
inline constexpr qsizetype kLevelHeaders = 0x7900;

// Tiles 0..128 lie from 0x9000 up; 129..255 count back from it (0x8810..0x8FF0).
inline qsizetype PatternAt(int tile) { return tile <= 128 ? 0x9000 + 16 * tile : 0x8000 + 16 * tile; }

// The game draws metatile 9 from entry 32.
inline qsizetype EntryOf(int metatile) { return kMetatileEntries + 4 * (metatile == 9 ? 32 : metatile); }

// Shade (0..3) of pixel (x, y) of the 8x8 pattern of `tile`: bit 7 - x of row y's two bytes.
inline int PatternShade(const QByteArray& rom, int tile, int x, int y) {
    const qsizetype row = PatternAt(tile) + 2 * y;
    return ((RomByte(rom, row + 1) >> (7 - x)) & 1) * 2 + ((RomByte(rom, row) >> (7 - x)) & 1);
}

// Colour of pixel (x, y) of the 16x16 picture of the entry at `entry`: its
// quarters are tiles entry+0 (top left), +1 (top right), +2 and +3.
inline QRgb EntryPixel(const QByteArray& rom, qsizetype entry, int x, int y) {
    const int tile = RomByte(rom, entry + (y / 8) * 2 + x / 8);
    return kShade[PatternShade(rom, tile, x % 8, y % 8)];
}

// The 16x16 picture of the metatile entry at `entry`, decoded straight from the file's bytes.
inline QImage DecodeEntry(const QByteArray& rom, qsizetype entry) {
    QImage image(16, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) image.setPixel(x, y, EntryPixel(rom, entry, x, y));
    return image;
}

// Level `level` (1..86) as "Read Level #" shows it, 144x128: each cell its map
// byte's metatile; with sprites, Snoopy (header bytes 7, 8), ball 1 (bytes 1, 2)
// over him, and ball 2 (bytes 4, 5) when the ball count (byte 3) is neither 0 nor
// 255. A position off the 9x8 grid draws nothing.
inline QImage HandDrawnLevel(const QByteArray& rom, int level, bool sprites = true) {
    if (rom.size() < 0x9810 || level < 1 || level > 86) return {};  // not the game's data: no picture matches
    const qsizetype map = kLevelMaps + 72 * (level - 1);
    const qsizetype header = kLevelHeaders + 14 * (level - 1);
    const auto at = [&](int xByte, int yByte, int column, int row) {
        return RomByte(rom, header + xByte) == column && RomByte(rom, header + yByte) == row;
    };
    const int count = RomByte(rom, header + 3);
    const bool secondBall = count != 0 && count != 255;
    constexpr int kSnoopy = 10, kBall = 11;  // cells of the built-in art
    QImage picture(144, 128, QImage::Format_RGB32);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 144; ++x) {
            const int column = x / 16, row = y / 16;
            int builtin = -1;
            if (sprites && at(7, 8, column, row)) builtin = kSnoopy;
            if (sprites && (at(1, 2, column, row) || (secondBall && at(4, 5, column, row)))) builtin = kBall;
            picture.setPixel(x, y, builtin >= 0
                                       ? kShade[BuiltinPixel(16 * builtin + x % 16, y % 16)]
                                       : EntryPixel(rom, EntryOf(RomByte(rom, map + 9 * row + column)), x % 16, y % 16));
        }
    return picture;
}

}  // namespace mossgrove::test
