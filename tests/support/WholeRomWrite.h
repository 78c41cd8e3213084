#pragma once
// The write test_rom_journal_kill's child makes and bench_rom_journal times: every
// byte of every level's map and header, every metatile entry and every tile
// pattern, each turned into another value.

#include "model/core/RomLayout.h"
#include "model/core/RomFile.h"
#include "model/core/RomWrite.h"

#include <vector>

namespace mossgrove::test {

inline std::vector<RomChange> EveryLevelMetatileAndPattern(const RomFile& rom) {
    const struct {
        RomOffset first;
        std::size_t size;
    } tables[] = {
        {kLevelMapTable, std::size_t{kLevelMapSize} * kLevelCount},
        {kLevelHeaderTable, std::size_t{kLevelHeaderSize} * kLevelCount},
        {kMetatileTable, std::size_t{kMetatileTableSize}},
        {kTilePatternsFirst, std::size_t{kTilePatternAreaSize}},
    };
    std::vector<RomChange> changes;
    for (const auto& table : tables) {
        RomChange change{table.first, {}, std::vector<std::uint8_t>(table.size)};
        rom.ReadBytes(table.first, change.after);
        for (std::uint8_t& byte : change.after) byte ^= 0x5A;
        changes.push_back(std::move(change));
    }
    return changes;
}

inline long ByteCount(const std::vector<RomChange>& changes) {
    long bytes = 0;
    for (const RomChange& change : changes) bytes += static_cast<long>(change.after.size());
    return bytes;
}

}  // namespace mossgrove::test
