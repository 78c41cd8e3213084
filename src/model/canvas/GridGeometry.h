#pragma once
// One grid of equal cells laid out on a picture: the level canvas (9x8 cells
// of 16 pixels), the tile palette (7 columns of 16-pixel tiles 18 pixels
// apart) and any later grid. It turns pointer positions into cells and cells
// into rectangles, for the picture's own pixels and for the picture shown
// `zoom` times its size, so hit-testing, overlays and zoom agree everywhere.
//
// Positions may be fractional (scaled screens, zoom); a cell is chosen by
// floor, so every physical pixel of a cell belongs to that cell.

#include "model/canvas/ZoomMapping.h"
#include "model/core/RomLayout.h"

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <algorithm>
#include <cmath>

namespace mossgrove {

class GridGeometry {
public:
    // `cellSize` is the square each cell draws, `pitch` the distance from one
    // cell's origin to the next (at least the cell size).
    constexpr GridGeometry(int columns, int rows, int cellSize, int pitch, int zoom = 1)
        : columns_(columns), rows_(rows), cellSize_(cellSize), pitch_(pitch), zoom_(ClampZoom(zoom)) {}

    // The level canvas and the tile palette as the window draws them.
    static constexpr GridGeometry LevelCanvas(int zoom = 1) { return {kLevelColumns, kLevelRows, 16, 16, zoom}; }
    static constexpr GridGeometry Palette(int zoom = 1) { return {7, 8, 16, 18, zoom}; }

    // The same grid on the picture shown `zoom` times its size.
    constexpr GridGeometry Zoomed(int zoom) const { return {columns_, rows_, cellSize_, pitch_, zoom}; }

    constexpr int Columns() const { return columns_; }
    constexpr int Rows() const { return rows_; }
    constexpr int CellCount() const { return columns_ * rows_; }
    constexpr int CellSize() const { return cellSize_; }
    constexpr int Zoom() const { return zoom_; }

    // The cell under a pointer position on the shown picture, not limited to the grid.
    QPoint PixelToCell(QPointF shown) const {
        const QPointF picture = UnzoomedPosition(shown, zoom_);
        return {static_cast<int>(std::floor(picture.x() / pitch_)), static_cast<int>(std::floor(picture.y() / pitch_))};
    }
    // The same, limited to the grid (the pointer may be outside while a button is held).
    QPoint ClampedCellAt(QPointF shown) const { return Clamp(PixelToCell(shown)); }

    constexpr QPoint Clamp(QPoint cell) const {
        return {std::clamp(cell.x(), 0, columns_ - 1), std::clamp(cell.y(), 0, rows_ - 1)};
    }
    constexpr bool Contains(QPoint cell) const {
        return cell.x() >= 0 && cell.y() >= 0 && cell.x() < columns_ && cell.y() < rows_;
    }
    constexpr QRect Bounds() const { return {0, 0, columns_, rows_}; }

    // Row-major numbering. IndexOf does not limit the column: a cell right of
    // the last column reads as the next row's first (the palette relies on it).
    constexpr int IndexOf(QPoint cell) const { return cell.x() + columns_ * cell.y(); }
    constexpr QPoint CellOf(int index) const { return {index % columns_, index / columns_}; }

    // The rectangle a cell, or a block of cells, draws in the picture's pixels.
    constexpr QRect CellToRect(QPoint cell) const {
        return {cell.x() * pitch_, cell.y() * pitch_, cellSize_, cellSize_};
    }
    constexpr QRect CellsToRect(QRect cells) const {
        return {cells.x() * pitch_, cells.y() * pitch_, (cells.width() - 1) * pitch_ + cellSize_,
                (cells.height() - 1) * pitch_ + cellSize_};
    }
    // The same rectangle on the shown picture.
    constexpr QRect ShownRect(QRect picture) const {
        return {picture.x() * zoom_, picture.y() * zoom_, picture.width() * zoom_, picture.height() * zoom_};
    }
    // The pixels a whole grid covers, without the margin after its last cell.
    constexpr QRect PictureRect() const { return CellsToRect(Bounds()); }

private:
    int columns_;
    int rows_;
    int cellSize_;
    int pitch_;
    int zoom_;
};

}  // namespace mossgrove
