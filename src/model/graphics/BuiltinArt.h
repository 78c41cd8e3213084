#pragma once
// The editor's own 208x16 picture strip, compiled into the program: thirteen
// 16x16 cells in palette values 0..3. The level canvas takes the blank floor
// (cell 0) and the two sprites (cells 10 and 11) from it; until a ROM is
// loaded it also fills the left end of the tile strip.

namespace mossgrove {

inline constexpr int kBuiltinCells = 13;
inline constexpr int kBuiltinCellSize = 16;
inline constexpr int kBuiltinWidth = kBuiltinCells * kBuiltinCellSize;  // 208
inline constexpr int kBuiltinHeight = kBuiltinCellSize;                 // 16

// Palette value (0..3) of pixel (x, y) of the strip; x 0..207, y 0..15.
// Coordinates outside the strip read as 0.
int BuiltinPixel(int x, int y);

}  // namespace mossgrove
