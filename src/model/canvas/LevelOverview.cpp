#include "model/canvas/LevelOverview.h"

namespace mossgrove {

std::vector<QImage> RenderLevelOverview(const RomFile& rom, const TileGraphics& graphics, RomOffset mapBase,
                                        RomOffset headerBase) {
    std::vector<QImage> pictures;
    pictures.reserve(kLevelCount);
    for (int level = 1; level <= kLevelCount; ++level) {
        const LevelMap map = ReadLevelMap(rom, mapBase, level);
        const LevelHeader header = ReadLevelHeader(rom, headerBase, level);
        pictures.push_back(RenderLevelImage(graphics, map, header, {true, SecondBallShownAfterRead(header)}));
    }
    return pictures;
}

}  // namespace mossgrove
