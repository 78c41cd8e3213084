#pragma once
// A block of metatiles the brush paints, its top-left cell under the pointer:
// one metatile (the current tile), cells captured from the map, or what was
// pasted. Also the shape cells travel in on the clipboard.

#include "model/level/LevelRecords.h"

#include <QRect>
#include <bitset>
#include <cstdint>
#include <vector>

namespace mossgrove {

// A set of the map's 72 cells, by index.
using LevelCells = std::bitset<kLevelMapSize>;

struct CellEdit {
    int index;
    std::uint8_t tile;

    bool operator==(const CellEdit&) const = default;
};
using CellEdits = std::vector<CellEdit>;

class Stamp {
public:
    Stamp() : Stamp(0) {}
    explicit Stamp(std::uint8_t tile) : width_(1), height_(1), tiles_{tile} {}
    // `tiles` row by row; width * height of them.
    Stamp(int width, int height, std::vector<std::uint8_t> tiles);

    // The cells of `map` inside `cells` (a rectangle of columns and rows).
    static Stamp FromMap(const LevelMap& map, QRect cells);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool IsSingle() const { return width_ == 1 && height_ == 1; }
    std::uint8_t At(int column, int row) const { return tiles_[static_cast<std::size_t>(row * width_ + column)]; }
    std::uint8_t TopLeft() const { return tiles_.front(); }
    const std::vector<std::uint8_t>& Tiles() const { return tiles_; }

    // The stamp placed with its top-left cell at `at`, clipped at the map's edge.
    CellEdits PlacedAt(QPoint at) const;
    // The tile the stamp, repeated from `origin` in every direction, puts on `cell`.
    std::uint8_t TiledAt(QPoint origin, QPoint cell) const;

    bool operator==(const Stamp&) const = default;

private:
    int width_;
    int height_;
    std::vector<std::uint8_t> tiles_;
};

}  // namespace mossgrove
