#pragma once
// What the game's rules say about a level before anyone plays it: the map and
// the header in, findings out. Errors mean the level cannot start or cannot be
// finished, and are reported only when the tiles' meanings make that certain
// (whatever may be passable counts as passable); warnings mean it is probably
// not what the designer wanted.

#include "model/core/RomFile.h"
#include "model/level/LevelRecords.h"

#include <QPoint>
#include <QString>
#include <optional>
#include <vector>

namespace mossgrove {

enum class Severity { Error, Warning };

// One thing wrong with a level. Plain data, so findings from elsewhere (a
// script's own rules) can join the rules' own.
struct Finding {
    QString rule;                // "woodstock-unreachable"...
    Severity severity = Severity::Error;
    int level = 0;               // 1..86; 0 for a level that is none of them
    std::optional<QPoint> cell;  // (column, row), where one applies
    QString message;             // one sentence for the designer

    bool operator==(const Finding&) const = default;
};

// The rule ids.
namespace rules {
inline constexpr char kWoodstockCount[] = "woodstock-count";
inline constexpr char kSnoopyOffGrid[] = "snoopy-off-grid";
inline constexpr char kSnoopyInWall[] = "snoopy-in-wall";
inline constexpr char kWoodstockUnreachable[] = "woodstock-unreachable";
inline constexpr char kTeleporterCount[] = "teleporter-count";
inline constexpr char kBallOffGrid[] = "ball-off-grid";
inline constexpr char kBallInWall[] = "ball-in-wall";
inline constexpr char kPowerUpOffGrid[] = "powerup-off-grid";
inline constexpr char kPowerUpInWall[] = "powerup-in-wall";
inline constexpr char kPowerUpType[] = "powerup-type";
inline constexpr char kOverlap[] = "overlap";
inline constexpr char kUndefinedTile[] = "undefined-tile";
inline constexpr char kNullHeader[] = "null-header";
}  // namespace rules

// Metatiles the rules give a meaning to.
inline constexpr std::uint8_t kTeleporterTile = 1;
inline constexpr std::uint8_t kWoodstockTile = 16;
inline constexpr std::uint8_t kFakeFlashingWallTile = 32;
inline constexpr std::uint8_t kSolidWallTile = 33;
inline constexpr int kWoodstocksToCollect = 4;

// Every finding of the level `map` and `header` (numbered `level` in the
// findings), errors first; within a severity in the order of the rules above,
// and cell by cell, row by row.
std::vector<Finding> CheckLevel(const LevelMap& map, const LevelHeader& header, int level);

// The findings of each of `levels` as stored in the ROM, level by level in
// that order. Throws RomError when a read fails.
std::vector<Finding> CheckStoredLevels(const RomFile& rom, RomOffset mapBase, RomOffset headerBase,
                                       const std::vector<int>& levels);
// 1, 2, ... 86.
std::vector<int> AllLevels();

// Orders findings as the check gives them: by level, errors before warnings,
// and otherwise as they came (a stable sort).
void SortFindings(std::vector<Finding>& findings);

struct FindingCount {
    int errors = 0;
    int warnings = 0;
};
FindingCount CountFindings(const std::vector<Finding>& findings);

// "error" or "warning".
QString SeverityName(Severity severity);
// "2 errors, 1 warning"; "no errors, no warnings".
QString CountText(FindingCount count);
// What the status line says of a level's findings: "Level check: 2 errors, 1 warning".
QString CheckSummary(const std::vector<Finding>& findings);

}  // namespace mossgrove
