#pragma once
// Every level of the ROM as a picture, for the level overview: each level's
// map and header read from the file and drawn as a read would show them, with
// Snoopy and the balls at the header's positions.

#include "model/canvas/LevelRenderer.h"

#include <QImage>
#include <vector>

namespace mossgrove {

// Pictures of levels 1..86 in order (index 0 is level 1), 144x128 each.
// Throws RomError when a read fails.
std::vector<QImage> RenderLevelOverview(const RomFile& rom, const TileGraphics& graphics, RomOffset mapBase,
                                        RomOffset headerBase);

}  // namespace mossgrove
