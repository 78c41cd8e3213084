#pragma once
// What a ROM offset is to the game, in the user's words: "level 1's map",
// "tile 5's pattern", "metatile 12". Messages about bytes of the ROM name
// their places with it.

#include "model/core/RomLayout.h"

#include <QString>

#include <vector>

namespace mossgrove {

// The place `offset` lies in ("level 1's map"); empty for a byte of no table the editor knows.
QString RomPlaceOf(RomOffset offset);

// A count of bytes by place, in offset order: "2 bytes of level 1's map and
// 1 byte of tile 5's pattern"; bytes outside the known tables are counted as
// "elsewhere in the ROM". `offsets` ascending.
QString DescribeBytes(const std::vector<RomOffset>& offsets);

}  // namespace mossgrove
