/*
 * Checks one level's map and header against the game's rules and turns the results into text.
 * Checker runs each rule in turn and appends to one list. SortFindings then orders that list only
 * by level and severity, so within a severity the order of the rule calls and of each rule's cell
 * loop is kept. Reachable floods out from a cell through non-wall neighbours and one teleporter
 * pair. It runs both from Snoopy's start and from each unreached Woodstock, to name the walls that
 * part them. CheckStoredLevels reads each level from the ROM and joins their findings, and the
 * helpers at the end count findings and word the status line.
 */
#include "model/rules/LevelCheck.h"

#include "model/canvas/TileDescriptions.h"
#include "model/level/HeaderMapping.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>

namespace mossgrove {

namespace {

using CellSet = std::array<bool, kLevelMapSize>;

// Only these two tiles block movement. Every other metatile, undefined ones included, counts as
// passable, so an unreachable Woodstock is reported only when walls make it certain.
bool IsWall(std::uint8_t tile) { return tile == kSolidWallTile || tile == kFakeFlashingWallTile; }

QString WallName(std::uint8_t tile) {
    return tile == kSolidWallTile ? QStringLiteral("a solid wall") : QStringLiteral("a fake flashing wall");
}

QString At(QPoint cell) { return QStringLiteral("(%1, %2)").arg(cell.x()).arg(cell.y()); }

// Splits a row-major index: the column is the remainder and the row the quotient, as in
// ForEachNeighbour.
QPoint CellAt(int index) { return {index % kLevelColumns, index / kLevelColumns}; }

// Plural(1, "teleporter", "teleporters") gives "1 teleporter" and Plural(3, ...) gives "3
// teleporters". Zero takes the plural form too.
QString Plural(int count, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

// The four cells beside `cell` that lie on the grid.
template <typename Visit>
void ForEachNeighbour(int cell, Visit&& visit) {
    // The column tests stop a cell at a row's end from stepping to the next row's first cell,
    // which index ± 1 alone would do.
    const int column = cell % kLevelColumns, row = cell / kLevelColumns;
    if (column > 0) visit(cell - 1);
    if (column + 1 < kLevelColumns) visit(cell + 1);
    if (row > 0) visit(cell - kLevelColumns);
    if (row + 1 < kLevelRows) visit(cell + kLevelColumns);
}

// The cells Snoopy can get to from `start`: steps to the four neighbours,
// never into a wall nor off the grid, and with exactly two teleporters from
// either one to the other. The search is symmetric, so it also gives the
// cells from which `start` can be reached.
CellSet Reachable(const LevelMap& map, int start) {
    // Unless there are exactly two teleporters, none of them links, and they are then plain
    // passable floor. This matches CountTeleporters' warning.
    std::vector<int> teleporters;
    for (int i = 0; i < kLevelMapSize; ++i)
        if (map[static_cast<std::size_t>(i)] == kTeleporterTile) teleporters.push_back(i);
    const bool paired = teleporters.size() == 2;

    CellSet reached{};
    // The vector serves as a queue. `next` walks it while new cells are appended, and each cell is
    // marked when it is pushed, so it is queued at most once.
    std::vector<int> queue{start};
    // The start is marked even when it is a wall, so a start inside a wall still spreads to its
    // open neighbours.
    reached[static_cast<std::size_t>(start)] = true;
    const auto visit = [&](int cell) {
        if (reached[static_cast<std::size_t>(cell)] || IsWall(map[static_cast<std::size_t>(cell)])) return;
        reached[static_cast<std::size_t>(cell)] = true;
        queue.push_back(cell);
    };
    for (std::size_t next = 0; next < queue.size(); ++next) {
        const int cell = queue[next];
        ForEachNeighbour(cell, visit);
        // The jump goes through `visit` like a step, so the far teleporter is queued only once,
        // whichever way it is first reached.
        if (paired && map[static_cast<std::size_t>(cell)] == kTeleporterTile)
            visit(cell == teleporters[0] ? teleporters[1] : teleporters[0]);
    }
    return reached;
}

// Which kinds of wall border the cells of `region`.
QString WallsAround(const LevelMap& map, const CellSet& region) {
    // Each cell of the region looks at its four neighbours, so any wall on the region's rim
    // counts. When only solid walls are found, or none, the text says solid walls.
    bool solid = false, fake = false;
    for (int cell = 0; cell < kLevelMapSize; ++cell) {
        if (!region[static_cast<std::size_t>(cell)]) continue;
        ForEachNeighbour(cell, [&](int neighbour) {
            const std::uint8_t tile = map[static_cast<std::size_t>(neighbour)];
            solid |= tile == kSolidWallTile;
            fake |= tile == kFakeFlashingWallTile;
        });
    }
    if (solid && fake) return QStringLiteral("solid and fake flashing walls");
    return fake ? QStringLiteral("fake flashing walls") : QStringLiteral("solid walls");
}

struct Character {
    QString name;  // as it starts a sentence
    bool inPlay;
    std::uint8_t x, y;
    const char* offGridRule;  // none for Snoopy, whose place has rules of its own
    const char* inWallRule;
};

class Checker {
public:
    Checker(const LevelMap& map, const LevelHeader& header, int level) : map_(map), header_(header), level_(level) {}

    // The calls run in the order the rule ids are declared, and the stable sort keeps that order
    // within each severity.
    std::vector<Finding> Run() {
        CountWoodstocks();
        CheckSnoopy();
        CountTeleporters();
        for (const Character& character : Characters())
            if (character.inPlay && character.offGridRule) CheckPlace(character);
        if (header_[PowerUpFlag] == kFlagOn) CheckPowerUpType();
        CheckOverlaps();
        CheckTiles();
        if (header_.IsNull())
            Add(rules::kNullHeader, Severity::Warning, std::nullopt,
                QStringLiteral("The header is null (fourteen bytes of 255): no Snoopy, ball or power-up starts in "
                               "this level."));
        // All findings here share level_, so the sort only moves errors ahead of warnings.
        SortFindings(findings_);
        return std::move(findings_);
    }

private:
    void Add(const char* rule, Severity severity, std::optional<QPoint> cell, const QString& message) {
        findings_.push_back({QLatin1String(rule), severity, level_, cell, message});
    }

    std::uint8_t Tile(QPoint cell) const { return map_[static_cast<std::size_t>(CellIndex(cell.x(), cell.y()))]; }

    std::vector<Character> Characters() const {
        // Ball 2 is in play only when balls are on and the count says two. Its coordinates are
        // read either way, but inPlay keeps them out of every check.
        const bool balls = header_[BallFlag] == kFlagOn;
        return {
            {QStringLiteral("Snoopy"), header_[SnoopyFlag] == kFlagOn, header_[SnoopyX], header_[SnoopyY], nullptr, nullptr},
            {QStringLiteral("Ball 1"), balls, header_[Ball1X], header_[Ball1Y], rules::kBallOffGrid, rules::kBallInWall},
            {QStringLiteral("Ball 2"), balls && header_[BallCount] == kTwoBalls, header_[Ball2X], header_[Ball2Y],
             rules::kBallOffGrid, rules::kBallInWall},
            {QStringLiteral("The power-up"), header_[PowerUpFlag] == kFlagOn, header_[PowerUpX], header_[PowerUpY],
             rules::kPowerUpOffGrid, rules::kPowerUpInWall},
        };
    }

    void CountWoodstocks() {
        const auto count = std::count(map_.begin(), map_.end(), kWoodstockTile);
        // With three Woodstocks the message reads "The level has 3 Woodstocks; Snoopy must collect
        // 4." Zero gives "no Woodstock" rather than "0 Woodstocks".
        if (count >= kWoodstocksToCollect) return;
        Add(rules::kWoodstockCount, Severity::Error, std::nullopt,
            QStringLiteral("The level has %1; Snoopy must collect %2.")
                .arg(count == 0 ? QStringLiteral("no Woodstock")
                                : Plural(static_cast<int>(count), "Woodstock", "Woodstocks"))
                .arg(kWoodstocksToCollect));
    }

    void CheckSnoopy() {
        if (header_[SnoopyFlag] != kFlagOn) return;
        const QPoint start(header_[SnoopyX], header_[SnoopyY]);
        // An off-grid start ends Snoopy's checks here, because Tile and Reachable index the map by
        // his cell.
        if (!IsOnGrid(start.x(), start.y())) {
            Add(rules::kSnoopyOffGrid, Severity::Error, std::nullopt,
                QStringLiteral("Snoopy starts off the grid, at column %1, row %2 (columns are 0 to 8, rows 0 to 7).")
                    .arg(start.x())
                    .arg(start.y()));
            return;
        }
        // A start inside a wall is reported, but reachability is still checked from that cell.
        if (IsWall(Tile(start)))
            Add(rules::kSnoopyInWall, Severity::Error, start,
                QStringLiteral("Snoopy starts inside %1 at %2: nothing passes that tile.").arg(WallName(Tile(start)), At(start)));

        const CellSet reached = Reachable(map_, CellIndex(start.x(), start.y()));
        std::vector<int> unreached;
        int woodstocks = 0;
        for (int cell = 0; cell < kLevelMapSize; ++cell) {
            if (map_[static_cast<std::size_t>(cell)] != kWoodstockTile) continue;
            ++woodstocks;
            if (!reached[static_cast<std::size_t>(cell)]) unreached.push_back(cell);
        }
        if (unreached.empty()) return;
        // Snoopy shut in a pocket of his own: the walls to blame are his, not
        // those round the Woodstocks out on the floor. One finding, at his cell.
        if (static_cast<int>(unreached.size()) == woodstocks && ClosedIn(reached, unreached)) {
            Add(rules::kWoodstockUnreachable, Severity::Error, start,
                QCoreApplication::translate("LevelCheck", "Snoopy at %1 is closed in by %2: no Woodstock can be reached.")
                    .arg(At(start), WallsAround(map_, reached)));
            return;
        }
        // One finding per Woodstock is given when only some are unreached, or when no Woodstock's
        // area is larger than Snoopy's. Each finding names the walls round the Woodstock's own
        // area.
        for (const int cell : unreached)
            Add(rules::kWoodstockUnreachable, Severity::Error, CellAt(cell),
                QStringLiteral("The Woodstock at %1 can never be reached: %2 close it in.")
                    .arg(At(CellAt(cell)), WallsAround(map_, Reachable(map_, cell))));
    }

    // Whether Snoopy's area `reached`, which holds none of the Woodstocks
    // `unreached`, is the one closed in: smaller than the largest area that
    // holds one of them. Otherwise the Woodstocks are the ones walled away.
    bool ClosedIn(const CellSet& reached, const std::vector<int>& unreached) const {
        // Example: if Snoopy's area has 3 cells and one unreached Woodstock's area has 40, the
        // result is true and Snoopy is blamed. If every Woodstock area has 3 cells or fewer, the
        // Woodstocks are blamed.
        const auto size = [](const CellSet& cells) { return std::count(cells.begin(), cells.end(), true); };
        const auto snoopy = size(reached);
        return std::any_of(unreached.begin(), unreached.end(),
                           [&](int cell) { return size(Reachable(map_, cell)) > snoopy; });
    }

    void CountTeleporters() {
        const auto count = std::count(map_.begin(), map_.end(), kTeleporterTile);
        // None means no teleporters and two make a pair. One, or three or more, get the warning,
        // and Reachable then links none of them.
        if (count == 0 || count == 2) return;
        Add(rules::kTeleporterCount, Severity::Warning, std::nullopt,
            QStringLiteral("The level has %1; teleporters work only as a pair.")
                .arg(Plural(static_cast<int>(count), "teleporter", "teleporters")));
    }

    void CheckPlace(const Character& character) {
        const QPoint cell(character.x, character.y);
        // Off-grid and in-wall are exclusive, since an off-grid cell cannot be looked up in the
        // map.
        if (!IsOnGrid(cell.x(), cell.y())) {
            Add(character.offGridRule, Severity::Warning, std::nullopt,
                QStringLiteral("%1 starts off the grid, at column %2, row %3.").arg(character.name).arg(cell.x()).arg(cell.y()));
        } else if (IsWall(Tile(cell))) {
            Add(character.inWallRule, Severity::Warning, cell,
                QStringLiteral("%1 starts inside %2 at %3.").arg(character.name, WallName(Tile(cell)), At(cell)));
        }
    }

    void CheckPowerUpType() {
        const int type = header_[PowerUpType];
        // Any value besides the two known types is warned about, and the message shows its number.
        if (type == kPowerUpPower || type == kPowerUpFreezer) return;
        Add(rules::kPowerUpType, Severity::Warning, std::nullopt,
            QStringLiteral("The power-up's type is %1; the game knows 0 (Power) and 1 (Freezer).").arg(type));
    }

    void CheckOverlaps() {
        std::map<int, QStringList> starts;  // by cell index, so in cell order
        for (const Character& character : Characters())
            if (character.inPlay && IsOnGrid(character.x, character.y)) starts[CellIndex(character.x, character.y)] << character.name;
        for (auto& [cell, names] : starts) {
            if (names.size() < 2) continue;
            // Each name after the first has its first letter lowered. Snoopy, Ball 1 and the
            // power-up on one cell give "Snoopy, ball 1 and the power-up all start at (2, 3).",
            // and two names give "both".
            for (qsizetype i = 1; i < names.size(); ++i) names[i][0] = names[i][0].toLower();
            const QString last = names.takeLast();
            Add(rules::kOverlap, Severity::Warning, CellAt(cell),
                QStringLiteral("%1 and %2 %3 start at %4.")
                    .arg(names.join(QStringLiteral(", ")), last,
                         names.size() == 1 ? QStringLiteral("both") : QStringLiteral("all"), At(CellAt(cell))));
        }
    }

    void CheckTiles() {
        for (int cell = 0; cell < kLevelMapSize; ++cell) {
            const int tile = map_[static_cast<std::size_t>(cell)];
            const char* description = TileDescription(tile);
            // Undefined metatiles are recognised only by their description text, so changing
            // either of these two strings in TileDescription changes what this rule reports.
            if (std::strcmp(description, "Unused / Undefined.") != 0 && std::strcmp(description, "??") != 0) continue;
            Add(rules::kUndefinedTile, Severity::Warning, CellAt(cell),
                QStringLiteral("Metatile %1 at %2 has no known meaning in the game.").arg(tile).arg(At(CellAt(cell))));
        }
    }

    // These are references to the caller's map and header, so a Checker must not outlive them.
    // CheckLevel builds one and runs it at once.
    const LevelMap& map_;
    const LevelHeader& header_;
    const int level_;
    std::vector<Finding> findings_;
};

}  // namespace

std::vector<Finding> CheckLevel(const LevelMap& map, const LevelHeader& header, int level) {
    return Checker(map, header, level).Run();
}

std::vector<Finding> CheckStoredLevels(const RomFile& rom, RomOffset mapBase, RomOffset headerBase,
                                       const std::vector<int>& levels) {
    std::vector<Finding> findings;
    for (const int level : levels) {
        // A failed read throws out of the loop, and the findings gathered for earlier levels are
        // lost with it.
        const LevelMap map = ReadLevelMap(rom, mapBase, level);
        const LevelHeader header = ReadLevelHeader(rom, headerBase, level);
        std::vector<Finding> found = CheckLevel(map, header, level);
        findings.insert(findings.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    }
    return findings;
}

std::vector<int> AllLevels() {
    std::vector<int> levels(kLevelCount);
    for (int level = 1; level <= kLevelCount; ++level) levels[static_cast<std::size_t>(level - 1)] = level;
    return levels;
}

void SortFindings(std::vector<Finding>& findings) {
    std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
        if (a.level != b.level) return a.level < b.level;
        // Equal level and equal severity compare false both ways, so stable_sort leaves such
        // findings in the order they came.
        return a.severity == Severity::Error && b.severity != Severity::Error;
    });
}

FindingCount CountFindings(const std::vector<Finding>& findings) {
    FindingCount count;
    // Every severity other than Error counts as a warning.
    for (const Finding& finding : findings) ++(finding.severity == Severity::Error ? count.errors : count.warnings);
    return count;
}

QString SeverityName(Severity severity) {
    return severity == Severity::Error ? QStringLiteral("error") : QStringLiteral("warning");
}

QString CountText(FindingCount count) {
    const auto part = [](int n, const char* one, const char* many) {
        // Zero is written as "no" with the plural: {1, 0} gives "1 error, no warnings".
        return n == 0 ? QStringLiteral("no %1").arg(QLatin1String(many)) : Plural(n, one, many);
    };
    return part(count.errors, "error", "errors") + QStringLiteral(", ") + part(count.warnings, "warning", "warnings");
}

QString CheckSummary(const std::vector<Finding>& findings) {
    return QStringLiteral("Level check: ") + CountText(CountFindings(findings));
}

}  // namespace mossgrove
