/*
 * Builds the demo cartridge image in memory. A RomBuilder starts from an offset-derived filler,
 * DrawPatterns encodes hand-drawn pixel art as 2bpp tile patterns and returns their tile quads,
 * and FillMetatiles turns those quads into metatile table entries. PutLevel then writes each
 * level's map and header from a generator seeded by the level number, and PutCartridgeHeader adds
 * the header, the program pieces and both checksums. BuildDemoRom keeps this order, because
 * FillMetatiles needs DrawPatterns' quads and the checksums must cover every other byte.
 * DrawnTiles, NullHeaderLevels and TwoBallLevels rebuild or scan an image to report what it holds.
 */
#include "DemoRom.h"

#include "DemoProgram.h"
#include "model/core/RomLayout.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <initializer_list>
#include <set>
#include <stdexcept>
#include <string_view>

namespace mossgrove::demo {
namespace {

// Pixel values 0..3, row by row. Art is written as lines of 8-pixel strings; a line
// with two strings is one row of a 16x16 metatile picture.
using Grid = std::vector<std::vector<std::uint8_t>>;
using Quad = std::array<std::uint8_t, 4>;

// Each 8-character string adds eight pixels to the current row, so a line of two strings makes one
// 16-pixel row. A wrong string length, a character outside '0'..'3' or rows of unequal width throw
// logic_error, and an empty list gives an empty grid.
Grid Art(std::initializer_list<std::initializer_list<std::string_view>> lines) {
    Grid grid;
    for (const auto& line : lines) {
        std::vector<std::uint8_t> row;
        for (std::string_view part : line) {
            if (part.size() != 8) throw std::logic_error("pixel art rows are 8 pixels wide");
            for (char ch : part) {
                if (ch < '0' || ch > '3') throw std::logic_error("pixel values are 0..3");
                row.push_back(static_cast<std::uint8_t>(ch - '0'));
            }
        }
        if (!grid.empty() && row.size() != grid.front().size())
            throw std::logic_error("pixel art rows differ in width");
        grid.push_back(std::move(row));
    }
    return grid;
}

// Square grids only.
template <typename Pick>
Grid Remap(const Grid& in, Pick pick) {
    // The size comes from the row count alone, so every row must also hold n entries. pick
    // receives x, y and the last index m = n - 1.
    const int n = static_cast<int>(in.size());
    Grid out(in.size(), std::vector<std::uint8_t>(in.size()));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) out[y][x] = pick(x, y, n - 1);
    return out;
}
// Mirrors left to right: in a 16-wide grid, out[y][0] takes g[y][15].
Grid FlipH(const Grid& g) { return Remap(g, [&](int x, int y, int m) { return g[y][m - x]; }); }
// Mirrors top to bottom: out[0][x] takes g[m][x].
Grid FlipV(const Grid& g) { return Remap(g, [&](int x, int y, int m) { return g[m - y][x]; }); }
// Swaps rows and columns. A picture pointing up becomes one pointing left, which FourWays relies
// on.
Grid Transpose(const Grid& g) { return Remap(g, [&](int x, int y, int) { return g[x][y]; }); }

// The floor look under a figure: top row and left column in colour 1.
Grid OnFloor(Grid g) {
    // Only zero pixels become 1, so figure pixels in the top row keep their shade.
    for (auto& px : g.front()) px = px ? px : 1;
    // The same rule for the first pixel of each row. The grid is taken by value, so the caller's
    // copy is unchanged.
    for (auto& row : g) row.front() = row.front() ? row.front() : 1;
    return g;
}

class RomBuilder {
public:
    // Any byte that no later step writes keeps the FillerByte pattern of its own offset.
    RomBuilder() : rom_(kDemoRomSize) {
        for (std::uint32_t i = 0; i < kDemoRomSize; ++i) rom_[i] = FillerByte(i);
    }

    // Encodes the 8x8 block (tx, ty) of grid as the 2bpp pattern of tile.
    void Pattern(int tile, const Grid& grid, int tx = 0, int ty = 0) {
        // set::insert returns false for a tile already present, so drawing any tile a second time
        // throws. drawn_ is also what DrawnTiles reports.
        if (!drawn_.insert(tile).second) throw std::logic_error("tile drawn twice");
        const RomOffset at = PatternOffset(tile);
        for (int y = 0; y < 8; ++y) {
            std::uint8_t low = 0, high = 0;
            for (int x = 0; x < 8; ++x) {
                // grid.at throws if block (tx, ty) lies outside the grid.
                const int v = grid.at(ty * 8 + y).at(tx * 8 + x);
                // Row y takes two bytes: the low byte holds bit 0 of each pixel and the high byte
                // holds bit 1, with pixel x in bit 7 - x. For example, value 2 at x = 0 sets only
                // bit 7 of high, and value 3 sets bit 7 of both bytes.
                low |= static_cast<std::uint8_t>((v & 1) << (7 - x));
                high |= static_cast<std::uint8_t>((v >> 1) << (7 - x));
            }
            rom_[at + 2 * y] = low;
            rom_[at + 2 * y + 1] = high;
        }
    }

    // A 16x16 picture as tiles first..first+3 (top-left, top-right, bottom-left, bottom-right).
    Quad Quad16(int first, const Grid& grid) {
        Quad tiles{};
        // q % 2 picks the block column and q / 2 the block row, so q = 0..3 maps to blocks (0,0),
        // (1,0), (0,1), (1,1).
        for (int q = 0; q < 4; ++q) {
            tiles[q] = static_cast<std::uint8_t>(first + q);
            Pattern(first + q, grid, q % 2, q / 2);
        }
        return tiles;
    }

    // Raw table entry; entry 9 is reachable here even though the game never reads it.
    void Entry(int entry, const Quad& tiles) {
        // Writes the four tile numbers at kMetatileTable + kMetatileEntrySize * entry. The entry
        // number is not checked.
        std::copy(tiles.begin(), tiles.end(), rom_.begin() + kMetatileTable + kMetatileEntrySize * entry);
    }

    // Both members are public: PutLevel and PutCartridgeHeader write rom_ directly, and DrawnTiles
    // reads drawn_.
    std::vector<std::uint8_t> rom_;
    std::set<int> drawn_;
};

// The tile quads from DrawPatterns, handed to FillMetatiles.
struct Looks {
    Quad teleporter, bird, rubble, wall, cracked;
    std::array<Quad, 4> pushers, pushables;  // up/north, down/south, left/west, right/east
};

// Derives down with FlipV, left with Transpose and right by mirroring left. Each direction takes
// four consecutive tiles, so the tiles start at first, first+4, first+8 and first+12, sixteen
// tiles in all. OnFloor runs after turning the picture, so the floor edge always stays at the top
// and left.
std::array<Quad, 4> FourWays(RomBuilder& b, int first, const Grid& up, bool floor) {
    const Grid left = Transpose(up);
    const std::array<Grid, 4> ways{up, FlipV(up), left, FlipH(left)};
    std::array<Quad, 4> quads{};
    for (int i = 0; i < 4; ++i) quads[i] = b.Quad16(first + 4 * i, floor ? OnFloor(ways[i]) : ways[i]);
    return quads;
}

Looks DrawPatterns(RomBuilder& b) {
    // Floor corner, top edge, left edge, plain floor (tiles 0..3).
    const Grid floor = Art({
        {"11111111", "11111111", "10000000", "00000000"},
        {"10000000", "00000000", "10000000", "00000000"},
        {"10000000", "00000000", "10000000", "00000000"},
        {"10000000", "00000000", "10000000", "00000000"},
        {"10000000", "00000000", "10000000", "00000000"},
        {"10000000", "00000000", "10000000", "00000000"},
        {"10000000", "00000000", "10000000", "00000000"},
        {"10000000", "00000000", "10000000", "00000000"},
    });
    // The floor grid is 32 pixels wide, so tile kFloorTiles + t takes block column t.
    for (int t = 0; t < 4; ++t) b.Pattern(kFloorTiles + t, floor, t, 0);

    // Flashing wall A and B, and the cross that only raw entry 9 uses.
    const Grid marks = Art({
        {"33333333", "00000000", "30000003"},
        {"30000003", "03333330", "03000030"},
        {"30333303", "03000030", "00300300"},
        {"30300303", "03033030", "00033000"},
        {"30300303", "03033030", "00033000"},
        {"30333303", "03000030", "00300300"},
        {"30000003", "03333330", "03000030"},
        {"33333333", "00000000", "30000003"},
    });
    // The 24-wide marks grid holds three blocks, and each goes to its own tile.
    b.Pattern(kFlashTiles, marks, 0, 0);
    b.Pattern(kFlashTiles + 1, marks, 1, 0);
    b.Pattern(kUnusedEntryTile, marks, 2, 0);

    // Hex digits 0..F, four per block.
    const Grid digits = Art({
        {"00000000", "00000000", "00000000", "00000000"},
        {"00333000", "00030000", "00333000", "03333000"},
        {"03000300", "00330000", "03000300", "00000300"},
        {"03000300", "00030000", "00003000", "00333000"},
        {"03000300", "00030000", "00030000", "00000300"},
        {"03000300", "00030000", "00300000", "00000300"},
        {"00333000", "00333000", "03333300", "03333000"},
        {"00000000", "00000000", "00000000", "00000000"},

        {"00000000", "00000000", "00000000", "00000000"},
        {"00003000", "03333300", "00333000", "03333300"},
        {"00033000", "03000000", "03000000", "00000300"},
        {"00303000", "03333000", "03333000", "00003000"},
        {"03003000", "00000300", "03000300", "00030000"},
        {"03333300", "00000300", "03000300", "00030000"},
        {"00003000", "03333000", "00333000", "00030000"},
        {"00000000", "00000000", "00000000", "00000000"},

        {"00000000", "00000000", "00000000", "00000000"},
        {"00333000", "00333000", "00333000", "03333000"},
        {"03000300", "03000300", "03000300", "03000300"},
        {"00333000", "03000300", "03000300", "03333000"},
        {"03000300", "00333300", "03333300", "03000300"},
        {"03000300", "00000300", "03000300", "03000300"},
        {"00333000", "00333000", "03000300", "03333000"},
        {"00000000", "00000000", "00000000", "00000000"},

        {"00000000", "00000000", "00000000", "00000000"},
        {"00333000", "03333000", "03333300", "03333300"},
        {"03000300", "03000300", "03000000", "03000000"},
        {"03000000", "03000300", "03333000", "03333000"},
        {"03000000", "03000300", "03000000", "03000000"},
        {"03000300", "03000300", "03000000", "03000000"},
        {"00333000", "03333000", "03333300", "03000000"},
        {"00000000", "00000000", "00000000", "00000000"},
    });
    // Blocks are laid out four per row: digit 5 takes block column 1, row 1.
    for (int d = 0; d < 16; ++d) b.Pattern(kDigitTiles + d, digits, d % 4, d / 4);

    Looks looks{};
    looks.teleporter = b.Quad16(kTeleporterTiles, OnFloor(Art({
        {"00000000", "00000000"}, {"00033333", "33333000"}, {"00322222", "22222300"},
        {"03221111", "11112230"}, {"03210000", "00001230"}, {"03210033", "33001230"},
        {"03210322", "22301230"}, {"03210321", "12301230"}, {"03210321", "12301230"},
        {"03210322", "22301230"}, {"03210033", "33001230"}, {"03210000", "00001230"},
        {"03221111", "11112230"}, {"00322222", "22222300"}, {"00033333", "33333000"},
        {"00000000", "00000000"},
    })));
    looks.bird = b.Quad16(kBirdTiles, OnFloor(Art({
        {"00000000", "00000000"},
        {"00000003", "03000000"},
        {"00000000", "30300000"},
        {"00000033", "33330000"},
        {"00000311", "11113000"},
        {"00003111", "13111300"},
        {"00003111", "11112230"},
        {"00003111", "11112223"},
        {"00003111", "11113330"},
        {"00031111", "11113000"},
        {"00311111", "11111300"},
        {"03113111", "11111300"},
        {"00311311", "11111300"},
        {"00033111", "11113000"},
        {"00000333", "33330000"},
        {"00000200", "00200000"},
    })));
    looks.rubble = b.Quad16(kRubbleTiles, OnFloor(Art({
        {"00000000", "00000000"}, {"02210000", "00012200"}, {"02331000", "00123310"},
        {"00110022", "00011000"}, {"00000233", "22000000"}, {"02200011", "33100220"},
        {"23310000", "11002331"}, {"01100000", "00000110"}, {"01100000", "00000110"},
        {"13320011", "00001332"}, {"02200133", "11000220"}, {"00000022", "33200000"},
        {"00011000", "22001100"}, {"01332100", "00013320"}, {"00221000", "00001220"},
        {"00000000", "00000000"},
    })));
    // The wall fills its whole cell, so it gets no OnFloor border.
    looks.wall = b.Quad16(kWallTiles, Art({
        {"11111111", "11111113"},
        {"12222222", "32222223"},
        {"12222222", "32222223"},
        {"12222222", "32222223"},
        {"12222222", "32222223"},
        {"13333333", "33333333"},
        {"12223222", "22223223"},
        {"12223222", "22223223"},
        {"12223222", "22223223"},
        {"12223222", "22223223"},
        {"13333333", "33333333"},
        {"12222222", "32222223"},
        {"12222222", "32222223"},
        {"12222222", "32222223"},
        {"12222222", "32222223"},
        {"33333333", "33333333"},
    }));
    looks.cracked = b.Quad16(kCrackedWallTiles, Art({
        {"11111111", "11111113"},
        {"12222220", "32222223"},
        {"12222202", "32222223"},
        {"12222022", "32222223"},
        {"12222022", "32222223"},
        {"13333303", "33333333"},
        {"12223220", "22223223"},
        {"12223222", "02223223"},
        {"12223222", "20223223"},
        {"12223222", "22023223"},
        {"13333333", "33303333"},
        {"12222222", "32220223"},
        {"12202222", "32222023"},
        {"12220222", "32222203"},
        {"12222222", "32222023"},
        {"33333333", "33333333"},
    }));
    const Grid pusherUp = Art({
        {"00000000", "00000000"}, {"00000000", "00000000"}, {"00000002", "20000000"},
        {"00000022", "22000000"}, {"00000222", "22200000"}, {"00002222", "22220000"},
        {"00022222", "22222000"}, {"00222222", "22222200"}, {"02222222", "22222220"},
        {"00002222", "22220000"}, {"00002222", "22220000"}, {"00002222", "22220000"},
        {"00002222", "22220000"}, {"00002222", "22220000"}, {"00000000", "00000000"},
        {"00000000", "00000000"},
    });
    // Pushers stand on floor, so their background gets the floor edge.
    looks.pushers = FourWays(b, kPusherTiles, pusherUp, true);
    const Grid pushableNorth = Art({
        {"33333333", "33333333"}, {"31111111", "11111113"}, {"31111111", "11111113"},
        {"31111113", "31111113"}, {"31111133", "33111113"}, {"31111333", "33311113"},
        {"31113333", "33331113"}, {"31133333", "33333113"}, {"31111333", "33311113"},
        {"31111333", "33311113"}, {"31111333", "33311113"}, {"31111333", "33311113"},
        {"31111111", "11111113"}, {"31111111", "11111113"}, {"31111111", "11111113"},
        {"33333333", "33333333"},
    });
    // Pushable walls draw their own colour-3 frame and get no floor border.
    looks.pushables = FourWays(b, kPushableWallTiles, pushableNorth, false);
    return looks;
}

// Writes a digit entry for every metatile first, then overwrites the entries that have a look.
// Reversing the order would hide the looks behind digits.
void FillMetatiles(RomBuilder& b, const Looks& looks) {
    namespace mt = metatile;
    // Metatiles without a meaning in the game show their number in hex over a floor.
    for (int m = 0; m < kMetatileCount; ++m)
        b.Entry(m, {static_cast<std::uint8_t>(kDigitTiles + m / 16),
                    static_cast<std::uint8_t>(kDigitTiles + m % 16), kFloorTiles + 2, kFloorTiles + 3});
    b.Entry(mt::kFloor, {kFloorTiles, kFloorTiles + 1, kFloorTiles + 2, kFloorTiles + 3});
    b.Entry(mt::kTeleporter, looks.teleporter);
    b.Entry(mt::kKnockedDownWall, looks.rubble);
    for (int i = 0; i < 4; ++i) {
        b.Entry(mt::kPusherUp + i, looks.pushers[i]);
        b.Entry(mt::kPushableNorth + i, looks.pushables[i]);
    }
    b.Entry(mt::kWoodstock, looks.bird);
    b.Entry(mt::kFakeFlashingWall, {kFlashTiles, kFlashTiles + 1, kFlashTiles + 1, kFlashTiles});
    b.Entry(mt::kSolidWall, looks.wall);
    b.Entry(mt::kBreakableWall, looks.cracked);
    b.Entry(mt::kFlashingWall, {kUnusedEntryTile, kUnusedEntryTile, kUnusedEntryTile, kUnusedEntryTile});
}

// Fixed-seed generator so every build lays out the same levels.
class Lcg {
public:
    explicit Lcg(std::uint32_t seed) : state_(seed) {}
    // The state wraps modulo 2^32 through unsigned arithmetic. The upper 16 bits taken modulo
    // bound give a result from 0 to bound - 1, so bound must be at least 1.
    int Next(int bound) {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<int>((state_ >> 16) % static_cast<std::uint32_t>(bound));
    }

private:
    std::uint32_t state_;
};

// Levels whose whole header is written as 255 instead of real contents.
constexpr std::array<int, 4> kNullHeaderLevels{21, 43, 64, 86};
// Cycled by level: level 1 gets 3, level 12 gets 37, and level 13 gets 3 again.
constexpr std::array<std::uint8_t, 12> kMusic{3, 5, 19, 21, 23, 25, 27, 29, 31, 33, 35, 37};

// Closes the first of `woodstocks` whose neighbours are plain floor or solid
// wall in with solid walls, so Snoopy can never reach it.
void WallIn(std::array<std::uint8_t, kLevelMapSize>& map, std::array<bool, kLevelMapSize>& taken,
            const std::array<int, kWoodstocksPerLevel>& woodstocks) {
    // Only the first Woodstock that qualifies is walled in; the function returns right after it.
    for (const int cell : woodstocks) {
        const int column = cell % kLevelColumns, row = cell / kLevelColumns;
        const std::array<int, 4> beside{cell - 1, cell + 1, cell - kLevelColumns, cell + kLevelColumns};
        // A neighbour counts as plain if it is solid wall, or floor that nothing else has taken.
        const bool plain = std::all_of(beside.begin(), beside.end(), [&](int i) {
            return map[i] == metatile::kSolidWall || (!taken[i] && map[i] == metatile::kFloor);
        });
        // Woodstocks are never on the outer wall, so all four neighbours lie on the grid.
        if (!plain || column == 0 || row == 0) continue;
        // The new walls are also marked taken, so freeCell never places header objects on them.
        for (const int i : beside) {
            map[i] = metatile::kSolidWall;
            taken[i] = true;
        }
        return;
    }
    // Reached when no Woodstock qualifies, which aborts the whole build.
    throw std::logic_error("no Woodstock of the broken level can be walled in");
}

void PutLevel(RomBuilder& b, int n) {
    namespace mt = metatile;
    // Adding the level number gives each level its own sequence, yet every build repeats it.
    Lcg rng(0x5EED0000u + static_cast<std::uint32_t>(n));
    std::array<std::uint8_t, kLevelMapSize> map{};
    std::array<bool, kLevelMapSize> taken{};
    // The border is solid wall and marked taken, so freeCell only picks inside cells.
    for (int r = 0; r < kLevelRows; ++r)
        for (int c = 0; c < kLevelColumns; ++c)
            if (r == 0 || c == 0 || r == kLevelRows - 1 || c == kLevelColumns - 1) {
                map[r * kLevelColumns + c] = mt::kSolidWall;
                taken[r * kLevelColumns + c] = true;
            }
    // Each of the two weak spots lands in the top or bottom row, in columns 1 to 7. The border
    // stays taken, so nothing is placed over it later.
    for (int k = 0; k < 2; ++k)  // a few weak spots in the outer wall
        map[(rng.Next(2) ? 0 : kLevelRows - 1) * kLevelColumns + 1 + rng.Next(7)] =
            rng.Next(2) ? mt::kBreakableWall : mt::kFlashingWall;

    // Retries random inside cells until it finds one not yet taken, then marks it taken. If no
    // cell is free it never returns.
    auto freeCell = [&] {  // an unused inside cell
        for (;;) {
            const int i = (1 + rng.Next(kLevelRows - 2)) * kLevelColumns + 1 + rng.Next(kLevelColumns - 2);
            if (!taken[i]) {
                taken[i] = true;
                return i;
            }
        }
    };
    // Solid and breakable walls appear twice, so each is picked twice as often as the other
    // entries.
    static constexpr std::array<std::uint8_t, 11> kInside{
        mt::kSolidWall, mt::kSolidWall, mt::kBreakableWall, mt::kBreakableWall, mt::kFlashingWall,
        mt::kFakeFlashingWall, 35, 36, 37, 38, mt::kKnockedDownWall};
    // Places between 4 and 8 inside pieces.
    for (int k = 4 + rng.Next(5); k > 0; --k) map[freeCell()] = kInside[rng.Next(static_cast<int>(kInside.size()))];
    // Places 0 to 2 pushers, each facing one of the four directions kPusherUp + 0..3.
    for (int k = rng.Next(3); k > 0; --k) map[freeCell()] = static_cast<std::uint8_t>(mt::kPusherUp + rng.Next(4));
    // Only levels whose number divides by 3 get teleporters, and then exactly two.
    if (n % 3 == 0) {  // teleporters come in pairs
        map[freeCell()] = mt::kTeleporter;
        map[freeCell()] = mt::kTeleporter;
    }
    std::array<int, kWoodstocksPerLevel> woodstocks{};
    for (int& cell : woodstocks) map[cell = freeCell()] = mt::kWoodstock;
    // Runs after every Woodstock is placed so WallIn can choose among all of them. It runs before
    // any header position is drawn, so those positions avoid the new walls.
    if (n == kBrokenLevel) WallIn(map, taken, woodstocks);
    std::copy(map.begin(), map.end(), b.rom_.begin() + LevelMapOffset(kLevelMapTable, n));

    std::array<std::uint8_t, kLevelHeaderSize> h{};
    // Stores the column and then the row of a new free cell in h[at] and h[at + 1]. It shares
    // taken with the map, so objects never start on a map piece.
    auto place = [&](int at) {  // things start on free floor cells
        const int i = freeCell();
        h[at] = static_cast<std::uint8_t>(i % kLevelColumns);
        h[at + 1] = static_cast<std::uint8_t>(i / kLevelColumns);
    };
    if (std::find(kNullHeaderLevels.begin(), kNullHeaderLevels.end(), n) != kNullHeaderLevels.end()) {
        h.fill(255);
    } else {
        // Level 17 gets 0, since 17 % 10 is 7. Level 18 gets 96, since 18 % 13 is 5. Level 2 gets
        // 128. A position is stored only when the value is nonzero.
        h[0] = n % 10 == 7 ? 0 : (n % 13 == 5 ? 96 : 128);
        if (h[0] != 0) place(1);
        // Level 2 has a second ball: h[0] is 128 and 2 % 4 is 2.
        const bool twoBalls = h[0] != 0 && n % 4 == 2;
        h[3] = twoBalls ? 96 : 0;
        if (twoBalls) place(4);
        h[6] = 128;
        place(7);
        h[9] = kMusic[static_cast<std::size_t>(n - 1) % kMusic.size()];
        const bool powerUp = n % 3 == 1;
        h[10] = powerUp ? 128 : 0;
        if (powerUp) place(11);
        // Power-up levels alternate 0 and 1 by (n / 3) % 2: level 1 gets 0, level 4 gets 1, level
        // 7 gets 0. Other levels get 255.
        h[13] = powerUp ? static_cast<std::uint8_t>((n / 3) % 2) : 255;
    }
    std::copy(h.begin(), h.end(), b.rom_.begin() + LevelHeaderOffset(kLevelHeaderTable, n));
}

void PutCartridgeHeader(std::vector<std::uint8_t>& rom) {
    // Clears 0x100..0x14F before the entry, title and codes are written into it.
    std::fill(rom.begin() + 0x100, rom.begin() + 0x150, 0);  // logo area stays zero
    // The jump target is stored low byte first: 0x50, 0x01 for 0x0150.
    const std::uint8_t entry[] = {0x00, 0xC3, kProgramStart & 0xFF, kProgramStart >> 8};  // nop; jp program
    std::copy(std::begin(entry), std::end(entry), rom.begin() + 0x100);
    const std::string_view title = kDemoTitle;
    std::copy(title.begin(), title.end(), rom.begin() + kIdentOffset);
    rom[0x147] = kCartridgeType;
    rom[0x148] = kRomSizeCode;
    rom[0x14A] = 0x01;  // non-Japanese
    // Copies the handlers and the main program over the filler at the addresses DemoProgram gives.
    for (const ProgramPiece& piece : DemoProgram())
        std::copy(piece.bytes.begin(), piece.bytes.end(), rom.begin() + piece.address);

    // Header checksum: starting from 0, each byte from 0x134 to 0x14C is subtracted along with 1,
    // wrapping modulo 256. It must run after every header byte above is written.
    std::uint8_t x = 0;
    for (int i = 0x134; i <= 0x14C; ++i) x = static_cast<std::uint8_t>(x - rom[i] - 1);
    rom[0x14D] = x;
    std::uint16_t sum = 0;
    for (std::size_t i = 0; i < rom.size(); ++i)
        if (i != 0x14E && i != 0x14F) sum = static_cast<std::uint16_t>(sum + rom[i]);
    rom[0x14E] = static_cast<std::uint8_t>(sum >> 8);
    rom[0x14F] = static_cast<std::uint8_t>(sum & 0xFF);
}

// True only when every one of the level's kLevelHeaderSize header bytes is 255.
bool IsNullHeader(const std::vector<std::uint8_t>& rom, int n) {
    const auto at = rom.begin() + LevelHeaderOffset(kLevelHeaderTable, n);
    return std::all_of(at, at + kLevelHeaderSize, [](std::uint8_t v) { return v == 255; });
}

}  // namespace

// Uses only the low 16 bits of the offset: offset 0x0102 gives 0xA5 ^ 0x02 ^ 0x01 = 0xA6.
std::uint8_t FillerByte(std::uint32_t offset) {
    return static_cast<std::uint8_t>(0xA5 ^ (offset & 0xFF) ^ ((offset >> 8) & 0xFF));
}

// Levels run from 1 to kLevelCount, and PutLevel uses n directly as the level number.
std::vector<std::uint8_t> BuildDemoRom() {
    RomBuilder b;
    FillMetatiles(b, DrawPatterns(b));
    for (int n = 1; n <= kLevelCount; ++n) PutLevel(b, n);
    PutCartridgeHeader(b.rom_);  // last: the global checksum covers everything
    return std::move(b.rom_);
}

void WriteDemoRom(const std::string& path) {
    const auto rom = BuildDemoRom();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // Checked both on opening and after close, so a failed write or flush also throws.
    if (!out) throw std::runtime_error("cannot open " + path + " for writing");
    out.write(reinterpret_cast<const char*>(rom.data()), static_cast<std::streamsize>(rom.size()));
    out.close();
    if (!out) throw std::runtime_error("writing " + path + " failed");
}

// A fresh builder with only the patterns drawn. The set yields the tile numbers in ascending
// order, each once.
std::vector<int> DrawnTiles() {
    RomBuilder b;
    DrawPatterns(b);
    return {b.drawn_.begin(), b.drawn_.end()};
}

std::vector<int> NullHeaderLevels(const std::vector<std::uint8_t>& rom) {
    std::vector<int> levels;
    for (int n = 1; n <= kLevelCount; ++n)
        if (IsNullHeader(rom, n)) levels.push_back(n);
    return levels;
}

// Matches PutLevel's rule for a second ball: a nonzero h[0] and 96 at h[3]. Null headers are
// skipped first.
std::vector<int> TwoBallLevels(const std::vector<std::uint8_t>& rom) {
    std::vector<int> levels;
    for (int n = 1; n <= kLevelCount; ++n) {
        const RomOffset h = LevelHeaderOffset(kLevelHeaderTable, n);
        if (!IsNullHeader(rom, n) && rom[h] != 0 && rom[h + 3] == 96) levels.push_back(n);
    }
    return levels;
}

// Each call builds a complete new image before scanning it.
std::vector<int> NullHeaderLevels() { return NullHeaderLevels(BuildDemoRom()); }
std::vector<int> TwoBallLevels() { return TwoBallLevels(BuildDemoRom()); }

}  // namespace mossgrove::demo
