#pragma once
// The editor's working state beside the level document. The model owns it and
// hands it out read-only; it changes only through the model's methods.

#include "model/core/RomLayout.h"

#include <array>
#include <cstdint>

namespace mossgrove {

// The level map and header live in the level document; this is the rest.
struct EditorState {
    std::int16_t currentTile = 0;
    int selectedLevel = 1;  // the level Read and Write To Level act on
    RomOffset levelMapBase = 0;
    RomOffset levelHeaderBase = 0;
    std::array<std::uint8_t, 4> quadTiles{};
};

}  // namespace mossgrove
