#pragma once
// Edits of the level map worked out without changing it: what a fill, a
// replace or a shift would set. The level document then applies them as one step.

#include "model/level/Stamp.h"

#include <QRect>
#include <optional>

namespace mossgrove {

// The 4-connected area of cells equal to the one at `start` (inside `limit`
// when given; a start outside it fills nothing), each set to the stamp tiled
// from `start`.
CellEdits FloodFill(const LevelMap& map, QPoint start, const Stamp& stamp, std::optional<QRect> limit = std::nullopt);

// Every cell holding the metatile at `start` (inside `limit` when given), set
// to the stamp tiled from `start`.
CellEdits ReplaceAll(const LevelMap& map, QPoint start, const Stamp& stamp, std::optional<QRect> limit = std::nullopt);

// The map with every cell that holds metatile `from` set to `to`.
LevelMap ReplacedMap(LevelMap map, int from, int to);

// Every cell inside `cells` set to `tile`.
CellEdits FillRect(QRect cells, std::uint8_t tile);

// The map moved by (dx, dy) cells, wrapping round at the edges.
LevelMap ShiftedMap(const LevelMap& map, int dx, int dy);
// A grid position after the same move; positions off the grid stay as they are.
QPoint ShiftedPosition(QPoint position, int dx, int dy);

// The cells the edits touch that change the map.
LevelCells ChangedCells(const LevelMap& map, const CellEdits& edits);

}  // namespace mossgrove
