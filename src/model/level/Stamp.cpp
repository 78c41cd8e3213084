/*
 * Builds rectangular tile stamps and turns them into cell edits, either placed once and clipped at
 * the map's edges, or repeated across the map from an origin.
 */
#include "model/level/Stamp.h"

#include <cassert>

namespace mossgrove {

namespace {
int Wrap(int value, int size) { return ((value % size) + size) % size; }
}  // namespace

Stamp::Stamp(int width, int height, std::vector<std::uint8_t> tiles)
    : width_(width), height_(height), tiles_(std::move(tiles)) {
    assert(width_ > 0 && height_ > 0 && tiles_.size() == static_cast<std::size_t>(width_ * height_));
}

Stamp Stamp::FromMap(const LevelMap& map, QRect cells) {
    cells = cells.intersected(QRect(0, 0, kLevelColumns, kLevelRows));
    // A rectangle wholly off the map gives the default one-tile stamp.
    if (cells.isEmpty()) return Stamp();
    std::vector<std::uint8_t> tiles;
    for (int row = cells.top(); row <= cells.bottom(); ++row)
        for (int column = cells.left(); column <= cells.right(); ++column)
            tiles.push_back(map[static_cast<std::size_t>(CellIndex(column, row))]);
    return Stamp(cells.width(), cells.height(), std::move(tiles));
}

CellEdits Stamp::PlacedAt(QPoint at) const {
    CellEdits edits;
    for (int row = 0; row < height_; ++row)
        for (int column = 0; column < width_; ++column) {
            const int x = at.x() + column;
            const int y = at.y() + row;
            // Cells beyond any edge are dropped, so a stamp placed at a negative position still
            // paints its visible part.
            if (x < 0 || y < 0 || x >= kLevelColumns || y >= kLevelRows) continue;
            edits.push_back({CellIndex(x, y), At(column, row)});
        }
    return edits;
}

std::uint8_t Stamp::TiledAt(QPoint origin, QPoint cell) const {
    // Offsets wrap on each axis: a 2x2 stamp with origin (3, 1) puts its column 1 on cell (2, 1).
    return At(Wrap(cell.x() - origin.x(), width_), Wrap(cell.y() - origin.y(), height_));
}

}  // namespace mossgrove
