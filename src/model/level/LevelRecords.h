#pragma once
// A level's 9x8 map of metatile numbers and its 14-byte header, and how they
// move between the ROM and the editor. Every byte is one file access, in
// increasing offset order.

#include "model/core/RomFile.h"

#include <array>
#include <cstdint>
#include <functional>

namespace mossgrove {

using LevelMap = std::array<std::uint8_t, kLevelMapSize>;

constexpr int CellIndex(int column, int row) { return row * kLevelColumns + column; }

// Header byte positions.
enum HeaderField : int {
    BallFlag = 0,
    Ball1X,
    Ball1Y,
    BallCount,
    Ball2X,
    Ball2Y,
    SnoopyFlag,
    SnoopyX,
    SnoopyY,
    Music,
    PowerUpFlag,
    PowerUpX,
    PowerUpY,
    PowerUpType,
};

struct LevelHeader {
    std::array<std::uint8_t, kLevelHeaderSize> bytes{};

    std::uint8_t& operator[](HeaderField field) { return bytes[field]; }
    std::uint8_t operator[](HeaderField field) const { return bytes[field]; }
    bool operator==(const LevelHeader&) const = default;

    // A null header is fourteen bytes of 255, which puts every position off the grid.
    bool IsNull() const;
};

constexpr bool IsOnGrid(int column, int row) { return column < kLevelColumns && row < kLevelRows; }

LevelMap ReadLevelMap(const RomFile& rom, RomOffset mapBase, int level);
// onByte(k) runs after the k-th byte (1..72) has been written.
void WriteLevelMap(RomFile& rom, RomOffset mapBase, int level, const LevelMap& map,
                   const std::function<void(int)>& onByte = {});
LevelHeader ReadLevelHeader(const RomFile& rom, RomOffset headerBase, int level);
void WriteLevelHeader(RomFile& rom, RomOffset headerBase, int level, const LevelHeader& header);

}  // namespace mossgrove
