#pragma once
// A level as plain bytes, the form every export and import format shares,
// and the error those formats report. Kept free of the other model headers
// but the result type, so the formats can be read and written without a ROM.

#include "model/core/Result.h"

#include <QString>

#include <array>
#include <cstdint>
#include <string_view>

namespace mossgrove::exchange {

inline constexpr int kFirstLevel = 1;
inline constexpr int kLastLevel = 86;
inline constexpr int kColumns = 9;
inline constexpr int kRows = 8;
inline constexpr int kMapSize = kColumns * kRows;  // cell (c, r) is index r * 9 + c
inline constexpr int kHeaderSize = 14;

using MapBytes = std::array<std::uint8_t, kMapSize>;
using HeaderBytes = std::array<std::uint8_t, kHeaderSize>;

struct LevelRecord {
    int level = 0;  // 1..86
    MapBytes map{};
    HeaderBytes header{};

    bool operator==(const LevelRecord&) const = default;
};

// The header's bytes by name, in the order the game stores them.
inline constexpr std::array<std::string_view, kHeaderSize> kHeaderFieldNames = {
    "BallFlag", "Ball1X",  "Ball1Y", "BallCount",   "Ball2X",   "Ball2Y",   "SnoopyFlag",
    "SnoopyX",  "SnoopyY", "Music",  "PowerUpFlag", "PowerUpX", "PowerUpY", "PowerUpType",
};

// An import gives its value or an Input error that says where (level, row,
// column, header field) but not which file: the caller knows that.

}  // namespace mossgrove::exchange
