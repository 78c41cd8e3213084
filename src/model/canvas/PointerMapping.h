#pragma once
// Where a pointer position lands. Positions may be fractional on scaled
// screens; a cell is chosen by floor, so every physical pixel of a cell
// belongs to that cell.

#include "model/core/RomLayout.h"

#include <QPoint>
#include <QPointF>
#include <algorithm>
#include <cmath>

namespace mossgrove {

inline constexpr int kPaletteTiles = 56;
inline constexpr int kPaletteColumns = 7;
inline constexpr int kPaletteSpacing = 18;

// The level-canvas cell under a position, clamped to the 9x8 grid (the pointer
// may be outside the canvas while a button is held).
inline QPoint CanvasCellAt(QPointF position, int cellSize) {
    const auto cell = [cellSize](double pixel, int count) {
        return std::clamp(static_cast<int>(std::floor(pixel / cellSize)), 0, count - 1);
    };
    return QPoint(cell(position.x(), kLevelColumns), cell(position.y(), kLevelRows));
}

// The metatile a press on the tile palette picks. The column is not limited:
// the margin right of the seventh column reads as the next row's first tile.
inline int PaletteIndexAt(QPointF position) {
    const int column = static_cast<int>(std::floor(position.x() / kPaletteSpacing));
    const int row = static_cast<int>(std::floor(position.y() / kPaletteSpacing));
    return column + kPaletteColumns * row;
}

}  // namespace mossgrove
