#pragma once
// What differs between two images of the game: which levels, which raw
// metatile table entries, and whether anything else changed. Used to show
// what a ROM has gained since a backup.

#include "model/core/RomLayout.h"

#include <QByteArrayView>

#include <bitset>
#include <vector>

namespace mossgrove {

struct RomChanges {
    std::vector<int> levels;           // 1..86, ascending: the map or the header differs
    std::vector<int> metatileEntries;  // 0..255, ascending: raw table entries (metatile 9 is entry 32)
    bool otherBytes = false;           // a byte outside those tables differs, or the sizes differ

    bool Any() const { return !levels.empty() || !metatileEntries.empty() || otherBytes; }
    friend bool operator==(const RomChanges&, const RomChanges&) = default;
};

// A byte that lies past the end of one image but not the other counts as changed;
// one that lies past the end of both does not.
RomChanges CompareRoms(QByteArrayView original, QByteArrayView current);

// Bit i is cell i of the level's map (row-major, 9 columns by 8 rows).
// An out-of-range level has no cells and no header: nothing changed.
std::bitset<kLevelMapSize> ChangedCells(QByteArrayView original, QByteArrayView current, int level);
bool HeaderChanged(QByteArrayView original, QByteArrayView current, int level);

}  // namespace mossgrove
