#pragma once

namespace mossgrove {

// What a metatile does in the game, as shown beside the tile preview.
const char* TileDescription(int tile);

}  // namespace mossgrove
