#pragma once
// The editor's working state, owned by the main window for the whole run.

#include "model/core/RomLayout.h"

#include <array>
#include <cstdint>

namespace mossgrove {

// The level map and header live in the level document; this is the rest.
struct EditorState {
    std::int16_t currentTile = 0;
    int selectedLevel = 1;  // the level selector's value, shown while a level is drawn
    int cellSize = 0;
    RomOffset levelMapBase = 0;
    RomOffset levelHeaderBase = 0;
    bool painting = false;
    bool startupDone = false;
    std::array<std::uint8_t, 4> quadTiles{};
};

}  // namespace mossgrove
