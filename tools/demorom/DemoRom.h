#pragma once
// A made-up 64 KiB cartridge image laid out like "Snoopy's Magic Show", so the editor
// and its tests have a ROM to open without shipping the real game. Every byte is
// produced here: the pixel art, the metatile table, the 86 levels and the header.
//
// Bytes outside the cartridge header, the tables and the drawn tile patterns hold
// FillerByte(offset), so a read or write at a wrong offset shows up in tests.

#include <cstdint>
#include <string>
#include <vector>

namespace mossgrove::demo {

inline constexpr std::uint32_t kDemoRomSize = 0x10000;
inline constexpr std::uint8_t kRomSizeCode = 0x01;      // cartridge header: 64 KiB, 4 banks
inline constexpr std::uint8_t kCartridgeType = 0x01;    // MBC1, needed to reach banks 2..3
inline constexpr char kDemoTitle[] = "SNOOPYDEMO";      // 0x134.., zero padded to 16 bytes

// Tile numbers with a drawn pattern. Each "quad" is four tiles in the order
// top-left, top-right, bottom-left, bottom-right.
inline constexpr int kFloorTiles = 0;            // 0 corner, 1 top edge, 2 left edge, 3 plain
inline constexpr int kTeleporterTiles = 4;       // quad 4..7
inline constexpr int kBirdTiles = 8;             // quad 8..11, the Woodstock-like bird
inline constexpr int kPusherTiles = 16;          // quads for up, down, left, right: 16..31
inline constexpr int kWallTiles = 128;           // quad 128..131 (128 lands at 0x9800)
inline constexpr int kCrackedWallTiles = 132;    // quad 132..135
inline constexpr int kFlashTiles = 136;          // 136 and 137, alternating
inline constexpr int kPushableWallTiles = 140;   // quads for north, south, west, east: 140..155
inline constexpr int kRubbleTiles = 156;         // quad 156..159, the knocked-down wall
inline constexpr int kDigitTiles = 160;          // 160..175, hex digits 0..F
inline constexpr int kUnusedEntryTile = 255;     // a cross, used only by raw entry 9

// Metatile numbers the game gives a meaning to. Every other metatile shows its own
// number in hex over a floor, so all 256 look different.
namespace metatile {
inline constexpr int kFloor = 0;
inline constexpr int kTeleporter = 1;
inline constexpr int kKnockedDownWall = 3;
inline constexpr int kPusherUp = 4;              // 5 down, 6 left, 7 right
inline constexpr int kFlashingWall = 9;          // drawn from entry 32
inline constexpr int kWoodstock = 16;
inline constexpr int kFakeFlashingWall = 32;
inline constexpr int kSolidWall = 33;
inline constexpr int kBreakableWall = 34;
inline constexpr int kPushableNorth = 35;        // 36 south, 37 west, 38 east
}  // namespace metatile

inline constexpr int kWoodstocksPerLevel = 4;

// The level whose map breaks the game's rules on purpose, so the level check
// has something to show: one Woodstock walled in where Snoopy cannot reach it.
inline constexpr int kBrokenLevel = 2;

std::vector<std::uint8_t> BuildDemoRom();

// Writes BuildDemoRom() to path; throws std::runtime_error when that fails.
void WriteDemoRom(const std::string& path);

// The byte the image holds at offset where nothing else is placed.
std::uint8_t FillerByte(std::uint32_t offset);

// Tile numbers that have a drawn pattern, ascending.
std::vector<int> DrawnTiles();

// Levels (1..86) whose header is all 255, and levels with balls in play and two balls.
std::vector<int> NullHeaderLevels(const std::vector<std::uint8_t>& rom);
std::vector<int> TwoBallLevels(const std::vector<std::uint8_t>& rom);
std::vector<int> NullHeaderLevels();
std::vector<int> TwoBallLevels();

}  // namespace mossgrove::demo
