/*
 * Works out map edits as lists of cell and tile pairs, or as new maps, without changing the map
 * passed in. Fills choose cells by looking at the original map, so the tiles they would set never
 * affect which cells are chosen. ChangedCells then tells which edits actually differ from the map.
 */
#include "model/level/MapEdits.h"

#include <vector>

namespace mossgrove {

namespace {

const QRect kWholeMap(0, 0, kLevelColumns, kLevelRows);

// A remainder that stays in 0..size-1 for negative values too: Wrap(-1, 9) is 8.
int Wrap(int value, int size) { return ((value % size) + size) % size; }

std::uint8_t TileAt(const LevelMap& map, QPoint cell) {
    return map[static_cast<std::size_t>(CellIndex(cell.x(), cell.y()))];
}

}  // namespace

CellEdits FloodFill(const LevelMap& map, QPoint start, const Stamp& stamp, std::optional<QRect> limit) {
    const QRect area = limit ? limit->intersected(kWholeMap) : kWholeMap;
    if (!area.contains(start)) return {};
    const std::uint8_t target = TileAt(map, start);
    LevelCells seen;
    std::vector<QPoint> pending{start};
    // A cell is marked when it is queued, so each cell is pushed and edited once.
    seen.set(static_cast<std::size_t>(CellIndex(start.x(), start.y())));
    CellEdits edits;
    while (!pending.empty()) {
        const QPoint cell = pending.back();
        pending.pop_back();
        // A cell is edited even when the stamp's tile equals its current one; ChangedCells filters
        // those out.
        edits.push_back({CellIndex(cell.x(), cell.y()), stamp.TiledAt(start, cell)});
        for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
            const QPoint next = cell + step;
            // The fill spreads only through cells of area that hold the start's original tile.
            if (!area.contains(next) || TileAt(map, next) != target) continue;
            const auto index = static_cast<std::size_t>(CellIndex(next.x(), next.y()));
            if (seen[index]) continue;
            seen.set(index);
            pending.push_back(next);
        }
    }
    return edits;
}

CellEdits ReplaceAll(const LevelMap& map, QPoint start, const Stamp& stamp, std::optional<QRect> limit) {
    const QRect area = limit ? limit->intersected(kWholeMap) : kWholeMap;
    // Only the start must be on the map; it may lie outside limit, which restricts just the cells
    // scanned.
    if (!kWholeMap.contains(start)) return {};
    const std::uint8_t target = TileAt(map, start);
    CellEdits edits;
    for (int row = area.top(); row <= area.bottom(); ++row)
        for (int column = area.left(); column <= area.right(); ++column)
            if (TileAt(map, {column, row}) == target)
                edits.push_back({CellIndex(column, row), stamp.TiledAt(start, {column, row})});
    return edits;
}

CellEdits FillRect(QRect cells, std::uint8_t tile) {
    // Parts of the rectangle off the map are dropped; a rectangle wholly off it gives no edits.
    cells = cells.intersected(kWholeMap);
    CellEdits edits;
    for (int row = cells.top(); row <= cells.bottom(); ++row)
        for (int column = cells.left(); column <= cells.right(); ++column) edits.push_back({CellIndex(column, row), tile});
    return edits;
}

LevelMap ReplacedMap(LevelMap map, int from, int to) {
    for (std::uint8_t& cell : map)
        if (cell == from) cell = static_cast<std::uint8_t>(to);
    return map;
}

LevelMap ShiftedMap(const LevelMap& map, int dx, int dy) {
    LevelMap shifted{};
    for (int row = 0; row < kLevelRows; ++row)
        for (int column = 0; column < kLevelColumns; ++column)
            shifted[static_cast<std::size_t>(CellIndex(Wrap(column + dx, kLevelColumns), Wrap(row + dy, kLevelRows)))] =
                map[static_cast<std::size_t>(CellIndex(column, row))];
    return shifted;
}

QPoint ShiftedPosition(QPoint position, int dx, int dy) {
    // Off-grid positions, such as a null header's 255s, stay as they are rather than wrapping onto
    // the grid.
    if (!kWholeMap.contains(position)) return position;
    return {Wrap(position.x() + dx, kLevelColumns), Wrap(position.y() + dy, kLevelRows)};
}

LevelCells ChangedCells(const LevelMap& map, const CellEdits& edits) {
    LevelCells changed;
    for (const CellEdit& edit : edits)
        if (map[static_cast<std::size_t>(edit.index)] != edit.tile) changed.set(static_cast<std::size_t>(edit.index));
    return changed;
}

}  // namespace mossgrove
