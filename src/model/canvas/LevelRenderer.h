#pragma once
// The level picture: the map's cells copied from the metatile strip, then,
// when sprites are drawn, Snoopy and the balls from the built-in strip at the
// header's positions. The canvas, the command line's exports and the
// end-to-end check all draw it here.

#include "model/graphics/TileGraphics.h"
#include "model/level/HeaderMapping.h"
#include "model/level/LevelRecords.h"

#include <QImage>
#include <optional>

namespace mossgrove {

inline constexpr int kLevelPictureWidth = kLevelColumns * kCellSize;  // 144
inline constexpr int kLevelPictureHeight = kLevelRows * kCellSize;    // 128

// Ball 2 shows only while the "number of balls" list has "2 Balls" selected.
constexpr bool SecondBallShown(std::optional<std::uint8_t> selectedBallCount) {
    return selectedBallCount == kTwoBalls;
}
// The same rule for a level just read from the ROM, whose list follows its header.
bool SecondBallShownAfterRead(const LevelHeader& header);

struct SpriteOptions {
    bool drawSprites = true;
    bool secondBall = false;
};

// Draws into the top-left 144x128 pixels of `canvas`, leaving the rest alone.
void RenderLevel(const TileGraphics& graphics, const LevelMap& map, const LevelHeader& header, SpriteOptions sprites,
                 QImage& canvas);
// A new 144x128 picture.
QImage RenderLevelImage(const TileGraphics& graphics, const LevelMap& map, const LevelHeader& header,
                        SpriteOptions sprites);
// Level `level` as reading it shows it: its map and header read from `rom`,
// sprites drawn (unless `drawSprites` is false) with the list as a read leaves it.
// Throws RomError when a read fails.
QImage RenderStoredLevel(const TileGraphics& graphics, const RomFile& rom, RomOffset mapBase, RomOffset headerBase,
                         int level, bool drawSprites = true);
// The built-in blank floor in every cell, as "Blank Level" shows it.
void RenderBlankFloor(const TileGraphics& graphics, QImage& canvas);

}  // namespace mossgrove
