/*
 * Moves one level's map and header between the ROM and memory byte by byte, at offsets derived
 * from the table bases and the level number.
 */
#include "model/level/LevelRecords.h"

#include <algorithm>

namespace mossgrove {

bool LevelHeader::IsNull() const {
    // A single byte other than 255 makes the header non-null.
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 255; });
}

LevelMap ReadLevelMap(const RomFile& rom, RomOffset mapBase, int level) {
    LevelMap map{};
    const RomOffset start = LevelMapOffset(mapBase, level);
    for (int i = 0; i < kLevelMapSize; ++i) map[i] = rom.ReadByte(start + static_cast<RomOffset>(i));
    return map;
}

void WriteLevelMap(RomFile& rom, RomOffset mapBase, int level, const LevelMap& map,
                   const std::function<void(int)>& onByte) {
    const RomOffset start = LevelMapOffset(mapBase, level);
    for (int i = 0; i < kLevelMapSize; ++i) {
        rom.WriteByte(start + static_cast<RomOffset>(i), map[i]);
        // Reports how many bytes are written so far, 1 after the first up to kLevelMapSize after
        // the last, so a caller can show progress; an empty function is skipped.
        if (onByte) onByte(i + 1);
    }
}

LevelHeader ReadLevelHeader(const RomFile& rom, RomOffset headerBase, int level) {
    LevelHeader header;
    const RomOffset start = LevelHeaderOffset(headerBase, level);
    for (int i = 0; i < kLevelHeaderSize; ++i) header.bytes[i] = rom.ReadByte(start + static_cast<RomOffset>(i));
    return header;
}

void WriteLevelHeader(RomFile& rom, RomOffset headerBase, int level, const LevelHeader& header) {
    const RomOffset start = LevelHeaderOffset(headerBase, level);
    for (int i = 0; i < kLevelHeaderSize; ++i) rom.WriteByte(start + static_cast<RomOffset>(i), header.bytes[i]);
}

}  // namespace mossgrove
