#pragma once
// A level as the editor holds it: the map, the header as last read or written
// (the sprites follow it), the header panel's values, and where it came from.

#include "model/level/HeaderMapping.h"
#include "model/level/LevelRecords.h"

#include <cstdint>

namespace mossgrove {

// Which level a map and header came from: none yet, level 1..86 (read or
// written there), or the blank floor.
struct LevelSource {
    enum class Kind : std::uint8_t { None, Level, Blank };
    Kind kind = Kind::None;
    int level = 0;

    static LevelSource Of(int level) { return {Kind::Level, level}; }
    static LevelSource Blanked() { return {Kind::Blank, 0}; }
    // The level's number when one is held, else 0.
    int Number() const { return kind == Kind::Level ? level : 0; }
    bool operator==(const LevelSource&) const = default;
};

struct LevelSnapshot {
    LevelMap map{};
    LevelHeader header;
    PanelValues panel;
    LevelSource source;

    bool operator==(const LevelSnapshot&) const = default;
};

}  // namespace mossgrove
