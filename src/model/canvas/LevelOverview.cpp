/*
 * Renders levels 1..kLevelCount in order through RenderStoredLevel with default sprites; a
 * RomError from any read ends it with no result.
 */
#include "model/canvas/LevelOverview.h"

namespace mossgrove {

std::vector<QImage> RenderLevelOverview(const RomFile& rom, const TileGraphics& graphics, RomOffset mapBase,
                                        RomOffset headerBase) {
    std::vector<QImage> pictures;
    pictures.reserve(kLevelCount);
    for (int level = 1; level <= kLevelCount; ++level)
        pictures.push_back(RenderStoredLevel(graphics, rom, mapBase, headerBase, level));
    return pictures;
}

}  // namespace mossgrove
