/*
 * Counts and locates the use of metatiles and patterns in raw byte buffers, each read in one call.
 * The maps buffer holds level maps back to back, level 1 first. CountMetatileUsage and
 * FindMetatile walk that buffer, and ReplacementRuns turns FindMetatile's cells back into ROM
 * offsets and joins neighbouring ones. The metatile table buffer is indexed relative to
 * kMetatileTable through MetatileOffset, which CountPatternUsage applies to every metatile.
 */
#include "model/tileart/MetatileUsage.h"

#include <QString>

namespace mossgrove {

std::vector<std::uint8_t> ReadStoredMaps(const RomFile& rom, RomOffset mapBase) {
    std::vector<std::uint8_t> maps(kStoredMapsSize);
    rom.ReadBytes(mapBase, maps);
    return maps;
}

std::vector<std::uint8_t> ReadMetatileTable(const RomFile& rom) {
    std::vector<std::uint8_t> table(kMetatileTableSize);
    rom.ReadBytes(kMetatileTable, table);
    return table;
}

std::array<MetatileUsage, kMetatileCount> CountMetatileUsage(std::span<const std::uint8_t> maps) {
    std::array<MetatileUsage, kMetatileCount> usage{};
    const std::size_t levels = maps.size() / kLevelMapSize;
    for (std::size_t level = 0; level < levels; ++level) {
        // `seen` is reset for each level, so a level counts once however many of its cells hold
        // the metatile: a map full of metatile 5 adds 72 cells and 1 level.
        std::array<bool, kMetatileCount> seen{};
        for (std::uint8_t metatile : maps.subspan(level * kLevelMapSize, kLevelMapSize)) {
            ++usage[metatile].cells;
            if (!seen[metatile]) {
                seen[metatile] = true;
                ++usage[metatile].levels;
            }
        }
    }
    return usage;
}

std::vector<CellRef> FindMetatile(std::span<const std::uint8_t> maps, int metatile) {
    std::vector<CellRef> cells;
    // The buffer is rounded down to whole maps: 150 bytes give 144, so the 6 tail bytes are
    // skipped.
    const std::size_t whole = maps.size() / kLevelMapSize * kLevelMapSize;
    for (std::size_t i = 0; i < whole; ++i)
        if (maps[i] == metatile)
            cells.push_back({static_cast<int>(i / kLevelMapSize) + 1, static_cast<int>(i % kLevelMapSize)});
    return cells;
}

std::vector<ByteRun> ReplacementRuns(std::span<const std::uint8_t> maps, RomOffset mapBase, int from, int to) {
    std::vector<ByteRun> runs;
    if (from == to) return runs;
    for (const CellRef& ref : FindMetatile(maps, from)) {
        const RomOffset offset = LevelMapOffset(mapBase, ref.level) + static_cast<RomOffset>(ref.cell);
        // FindMetatile yields cells in ascending order, so only the last run can continue; a cell
        // directly after the run's last byte extends it.
        if (runs.empty() || runs.back().offset + runs.back().bytes.size() != offset) runs.push_back({offset, {}});
        runs.back().bytes.push_back(static_cast<std::uint8_t>(to));
    }
    return runs;
}

std::array<std::uint8_t, 4> MetatileTiles(std::span<const std::uint8_t> table, int metatile) {
    // `table` starts at kMetatileTable, so the entry's ROM offset is turned into an index into the
    // buffer.
    const std::size_t at = MetatileOffset(metatile) - kMetatileTable;
    return {table[at], table[at + 1], table[at + 2], table[at + 3]};
}

std::array<int, 256> CountPatternUsage(std::span<const std::uint8_t> table) {
    std::array<int, 256> usage{};
    for (int metatile = 0; metatile < kMetatileCount; ++metatile) {
        std::array<bool, 256> seen{};
        for (std::uint8_t tile : MetatileTiles(table, metatile)) {
            // A metatile that draws the same tile more than once counts once for that tile.
            if (seen[tile]) continue;
            seen[tile] = true;
            ++usage[tile];
        }
    }
    return usage;
}

QString UsageText(const MetatileUsage& usage) {
    return QStringLiteral("Used in %1 %2 of %3 %4")
        .arg(usage.cells)
        .arg(usage.cells == 1 ? QStringLiteral("cell") : QStringLiteral("cells"))
        .arg(usage.levels)
        .arg(usage.levels == 1 ? QStringLiteral("level") : QStringLiteral("levels"));
}

}  // namespace mossgrove
