/*
 * Maps a metatile number to a fixed English text through one switch. Several numbers share a text,
 * and any number not listed, including negatives and values above the table's range, gets the
 * default fallback. The returned pointer is a string literal, so it stays valid for the whole
 * program.
 */
#include "model/canvas/TileDescriptions.h"

namespace mossgrove {

const char* TileDescription(int tile) {
    switch (tile) {
    case 0: return "A Blank floor square.";
    case 1:
        return "2-Way Teleporter. When two of these are placed within a level, these will teleport anything, "
               "which steps over it, between the two teleporters.";
    // These numbers share a placeholder text that is distinct from the default fallback below.
    case 2: case 8: case 10: case 39: case 40: case 41: case 42: return "??";
    case 3: return "Knocked Down Wall. Acts like a normal floor space.";
    case 4: return "Up Pusher. When stepped on, this tile pushes Snoopy up.";
    case 5: return "Down Pusher. When stepped on, this tile pushes Snoopy down.";
    case 6: return "Left Pusher. When stepped on, this tile pushes Snoopy to the left.";
    case 7: return "Right Pusher. When stepped on, this tile pushes Snoopy to the right.";
    case 9: return "Flashing Wall. This wall appears and disappears.";
    case 16: return "Woodstock. Snoopy must collect 4 of these in order to complete the level.";
    case 32: return "Fake Flashing Wall. This looks like a flashing wall, but it just acts like a solid wall.";
    case 33: return "Solid Wall. Neither Snoopy nor the ball may pass this tile.";
    case 34: return "Breakable Wall. This wall disappears when Snoopy faces it while pressing A.";
    case 35: return "North Pushable Wall. Snoopy can push this wall north one tile.";
    case 36: return "South Pushable Wall. Snoopy can push this wall south one tile.";
    case 37: return "West Pushable Wall. Snoopy can push this wall west one tile.";
    case 38: return "East Pushable Wall. Snoopy can push this wall east one tile.";
    // Reached for every number no case lists.
    default: return "Unused / Undefined.";
    }
}

}  // namespace mossgrove
