// The made-up cartridge that the editor's tests open: its header, its tables and its
// levels must look like the game's, byte for byte where the editor reads.
#include "model/core/RomLayout.h"
#include "demorom/DemoProgram.h"
#include "demorom/DemoRom.h"
#include "support/GTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace mossgrove;
using namespace mossgrove::demo;
using Rom = std::vector<std::uint8_t>;

// Built once on first use and shared by every test here, so each test reads the same image without
// rebuilding it; tests that need a fresh build call BuildDemoRom themselves.
const Rom& DemoRom() {
    static const Rom rom = BuildDemoRom();
    return rom;
}

// Pixel values of a metatile, 16x16 row by row, decoded from its four 2bpp tiles.
std::vector<int> RenderMetatile(const Rom& rom, RomOffset entry) {
    // Each pattern row is two bytes, low plane then high plane, with bit 7 as the leftmost pixel,
    // so a pixel's colour is 2 * high + low in 0..3.
    std::vector<int> pixels(256);
    for (int q = 0; q < 4; ++q) {
        const RomOffset pattern = PatternOffset(rom[entry + q]);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const int low = (rom[pattern + 2 * y] >> (7 - x)) & 1;
                const int high = (rom[pattern + 2 * y + 1] >> (7 - x)) & 1;
                // q picks the quadrant: q / 2 is the top or bottom half and q % 2 the left or
                // right half. For q = 3, y = 0, x = 0 the index is (8 + 0) * 16 + 8 + 0 = 136.
                pixels[(q / 2 * 8 + y) * 16 + q % 2 * 8 + x] = 2 * high + low;
            }
    }
    return pixels;
}

TEST(DemoRomImage, IsA64KiBCartridgeWithValidHeader) {
    const Rom& rom = DemoRom();
    ASSERT_EQ(rom.size(), 0x10000u);
    EXPECT_EQ(std::string(rom.begin() + kIdentOffset, rom.begin() + kIdentOffset + kIdentLength), kIdentText);
    EXPECT_EQ(rom[0x148], 0x01);  // 64 KiB
    EXPECT_TRUE(std::all_of(rom.begin() + 0x104, rom.begin() + 0x134, [](auto b) { return b == 0; }));
    EXPECT_EQ(Rom(rom.begin() + 0x100, rom.begin() + 0x104), (Rom{0x00, 0xC3, 0x50, 0x01}));

    // The header checksum starts at 0 and subtracts each byte plus one over 0x134..0x14C, wrapping
    // in eight bits; the result must sit at 0x14D.
    std::uint8_t x = 0;
    for (int i = 0x134; i <= 0x14C; ++i) x = static_cast<std::uint8_t>(x - rom[i] - 1);
    EXPECT_EQ(rom[0x14D], x);
    // The global checksum is the 16-bit sum of every byte except its own two, stored high byte
    // first at 0x14E.
    unsigned sum = 0;
    for (std::size_t i = 0; i < rom.size(); ++i)
        if (i != 0x14E && i != 0x14F) sum += rom[i];
    EXPECT_EQ((rom[0x14E] << 8) | rom[0x14F], static_cast<int>(sum & 0xFFFF));
}

TEST(DemoRomImage, BuildsAndWritesTheSameBytesEveryTime) {
    // Comparing a fresh build with the shared one shows the builder gives the same bytes each
    // time, and the file written to disk must hold those same bytes.
    EXPECT_EQ(BuildDemoRom(), DemoRom());
    const std::string path = ::testing::TempDir() + "mossgrove_demo_rom.gb";
    WriteDemoRom(path);
    EXPECT_EQ(mossgrove::test::ReadFileBytes(path), DemoRom());
    std::filesystem::remove(path);
}

TEST(DemoRomImage, WriteToAMissingDirectoryThrows) {
    // Writing must fail with an exception when the folder is missing, rather than leave the caller
    // without an image.
    EXPECT_THROW(WriteDemoRom(::testing::TempDir() + "no/such/dir/demo.gb"), std::runtime_error);
}

TEST(DemoRomImage, HoldsFillerEverywhereNothingIsPlaced) {
    const Rom& rom = DemoRom();
    // Every region the builder fills is marked; any byte left unmarked must be the filler for its
    // offset.
    std::vector<bool> placed(rom.size());
    auto mark = [&](RomOffset from, RomOffset count) { std::fill_n(placed.begin() + from, count, true); };
    mark(0x100, 0x50);  // cartridge header
    for (const ProgramPiece& piece : DemoProgram()) mark(piece.address, piece.bytes.size());
    mark(kMetatileTable, kMetatileCount * kMetatileEntrySize);
    mark(kLevelMapTable, kLevelCount * kLevelMapSize);
    mark(kLevelHeaderTable, kLevelCount * kLevelHeaderSize);
    for (int tile : DrawnTiles()) mark(PatternOffset(tile), kTilePatternSize);
    for (std::uint32_t i = 0; i < rom.size(); ++i) {
        if (!placed[i]) {
            // ASSERT stops at the first bad offset, so one misplaced region reports a single
            // failure instead of thousands.
            ASSERT_EQ(rom[i], FillerByte(i)) << "offset " << i;
        }
    }
}

TEST(DemoRomTiles, PixelArtIsStoredInGameBoyPlaneOrder) {
    const Rom& rom = DemoRom();
    // Floor corner: top row colour 1, then colour 1 only in the left column.
    Rom corner{0xFF, 0x00};
    // Rows 1 to 7 set only bit 7 of the low plane: colour 1 in the leftmost pixel, colour 0
    // elsewhere; with the first row that makes 16 bytes.
    for (int y = 1; y < 8; ++y) corner.insert(corner.end(), {0x80, 0x00});
    const RomOffset at = PatternOffset(kFloorTiles);
    EXPECT_EQ(Rom(rom.begin() + at, rom.begin() + at + 16), corner);
    // Flashing wall A starts with a row of colour 3: both planes set.
    EXPECT_EQ(rom[PatternOffset(kFlashTiles)], 0xFF);
    EXPECT_EQ(rom[PatternOffset(kFlashTiles) + 1], 0xFF);
}

TEST(DemoRomTiles, Tiles128And129SitAtTheEndsOfThePatternArea) {
    const Rom& rom = DemoRom();
    const std::vector<int> drawn = DrawnTiles();
    // Each tile must land at its expected offset, be listed as drawn and hold at least one
    // non-zero byte, so both ends of the pattern area are really painted.
    for (auto [tile, offset] : {std::pair{128, 0x9800u}, std::pair{129, 0x8810u}}) {
        SCOPED_TRACE(tile);
        ASSERT_EQ(PatternOffset(tile), offset);
        // binary_search relies on DrawnTiles coming back sorted.
        EXPECT_TRUE(std::binary_search(drawn.begin(), drawn.end(), tile));
        EXPECT_TRUE(std::any_of(rom.begin() + offset, rom.begin() + offset + 16, [](auto b) { return b != 0; }));
    }
}

TEST(DemoRomTiles, MetatilesUseDrawnTilesFromBothHalvesOfTheTileNumbers) {
    const Rom& rom = DemoRom();
    const std::vector<int> drawn = DrawnTiles();
    // The set collects the tile number of all four quadrants of every metatile.
    std::set<int> used;
    for (int m = 0; m < kMetatileCount; ++m)
        for (int q = 0; q < 4; ++q) used.insert(rom[MetatileOffset(m) + q]);
    for (int tile : used) EXPECT_TRUE(std::binary_search(drawn.begin(), drawn.end(), tile)) << tile;
    // Tile numbers below 128, exactly 128 and above 128 must all appear, so metatiles draw on both
    // halves of the tile numbering.
    EXPECT_LT(*used.begin(), 128);
    EXPECT_TRUE(used.count(128));
    EXPECT_GT(std::count_if(used.begin(), used.end(), [](int t) { return t > 128; }), 0);
}

TEST(DemoRomMetatiles, FlashingWallComesFromEntry32AndRawEntry9LooksDifferent) {
    const Rom& rom = DemoRom();
    const RomOffset raw9 = kMetatileTable + 9 * kMetatileEntrySize;
    const RomOffset entry32 = kMetatileTable + 32 * kMetatileEntrySize;
    // Metatile 9 reads entry 32, so raw entry 9 must differ in bytes and in look; a reader that
    // used entry 9 directly would then show the wrong picture.
    ASSERT_EQ(MetatileOffset(9), entry32);
    EXPECT_NE(Rom(rom.begin() + raw9, rom.begin() + raw9 + 4), Rom(rom.begin() + entry32, rom.begin() + entry32 + 4));
    EXPECT_NE(RenderMetatile(rom, raw9), RenderMetatile(rom, entry32));
}

TEST(DemoRomMetatiles, EveryMetatileLooksDifferentExceptTheSharedFlashingWall) {
    const Rom& rom = DemoRom();
    std::vector<std::vector<int>> looks;
    for (int m = 0; m < kMetatileCount; ++m) looks.push_back(RenderMetatile(rom, MetatileOffset(m)));
    for (int a = 0; a < kMetatileCount; ++a)
        for (int b = a + 1; b < kMetatileCount; ++b)
            EXPECT_EQ(looks[a] == looks[b], a == 9 && b == 32) << a << " and " << b;
}

class DemoRomLevel : public ::testing::TestWithParam<int> {
protected:
    Rom Map() const { return Slice(LevelMapOffset(kLevelMapTable, GetParam()), kLevelMapSize); }
    Rom Header() const { return Slice(LevelHeaderOffset(kLevelHeaderTable, GetParam()), kLevelHeaderSize); }

private:
    // Copies count bytes starting at the given offset out of the shared image.
    static Rom Slice(RomOffset at, int count) { return Rom(DemoRom().begin() + at, DemoRom().begin() + at + count); }
};

TEST_P(DemoRomLevel, HeaderIsNullOrStartsEverythingOnFreeFloor) {
    const Rom h = Header();
    const std::vector<int> nulls = NullHeaderLevels(DemoRom());
    const bool listedNull = std::count(nulls.begin(), nulls.end(), GetParam()) == 1;
    // A header of all 255 bytes is a null header; it must be listed as null exactly once, and a
    // non-null header must not be listed.
    if (std::all_of(h.begin(), h.end(), [](auto b) { return b == 255; })) {
        EXPECT_TRUE(listedNull);
        return;
    }
    EXPECT_FALSE(listedNull);
    EXPECT_TRUE(h[0] == 0 || h[0] == 96 || h[0] == 128) << int(h[0]);
    EXPECT_TRUE(h[3] == 0 || h[3] == 96) << int(h[3]);
    EXPECT_EQ(h[6], 128);
    EXPECT_TRUE(h[9] == 3 || h[9] == 5 || (h[9] >= 19 && h[9] <= 37 && h[9] % 2 == 1)) << int(h[9]);
    EXPECT_TRUE(h[10] == 0 || h[10] == 128) << int(h[10]);
    // Byte 13 is 255 exactly when byte 10 is 0; the modulo check then allows only 0, 1 or 255.
    EXPECT_EQ(h[13] == 255, h[10] == 0) << int(h[13]);
    EXPECT_LE(h[13] % 255, 1);

    // Each entry is the header offset of a column, with the row in the next byte; offset 7 is
    // always present, the others only when the header bytes above say so.
    std::vector<int> starts{7};  // Snoopy
    if (h[0] != 0) starts.push_back(1);
    if (h[0] != 0 && h[3] == 96) starts.push_back(4);
    if (h[10] == 128) starts.push_back(11);
    const Rom map = Map();
    std::set<int> cells;
    for (int at : starts) {
        SCOPED_TRACE(at);
        ASSERT_LT(h[at], kLevelColumns);
        ASSERT_LT(h[at + 1], kLevelRows);
        // Cells are numbered row by row: column 3 in row 2 gives cell 2 * kLevelColumns + 3.
        const int cell = h[at + 1] * kLevelColumns + h[at];
        EXPECT_EQ(map[cell], metatile::kFloor);
        // Each start must lie on floor, and no two starts may share a cell.
        EXPECT_TRUE(cells.insert(cell).second) << "two things start on one cell";
    }
}

TEST_P(DemoRomLevel, MapIsWalledInAndHasFourWoodstocks) {
    const Rom map = Map();
    const std::set<int> walls{metatile::kSolidWall, metatile::kBreakableWall, metatile::kFlashingWall};
    for (int r = 0; r < kLevelRows; ++r) {
        for (int c = 0; c < kLevelColumns; ++c) {
            // Only cells on the outer edge are checked; each must be one of the three wall
            // metatiles.
            if (r == 0 || c == 0 || r == kLevelRows - 1 || c == kLevelColumns - 1) {
                EXPECT_TRUE(walls.count(map[r * kLevelColumns + c])) << c << "," << r;
            }
        }
    }
    EXPECT_EQ(std::count(map.begin(), map.end(), metatile::kWoodstock), kWoodstocksPerLevel);
    // Teleporters must come in an even number.
    EXPECT_EQ(std::count(map.begin(), map.end(), metatile::kTeleporter) % 2, 0);
}

// Range excludes its end, so kLevelCount + 1 runs levels 1 through kLevelCount, each named LevelN.
INSTANTIATE_TEST_SUITE_P(AllLevels, DemoRomLevel, ::testing::Range(1, kLevelCount + 1),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

TEST(DemoRomLevels, CoverNullHeadersTwoBallsAndEveryBallSetting) {
    const Rom& rom = DemoRom();
    // Written out here, not derived from the builder: the levels the editor's tests rely on.
    const std::vector<int> nulls = {21, 43, 64, 86};
    const std::vector<int> twoBalls = {2, 6, 10, 14, 18, 22, 26, 30, 34, 38, 42, 46, 50, 54, 58, 62, 66, 70, 74, 78, 82};
    // The overload that reads the image and the one without it must both give the written-out
    // lists.
    EXPECT_EQ(NullHeaderLevels(rom), nulls);
    EXPECT_EQ(NullHeaderLevels(), nulls);
    EXPECT_EQ(TwoBallLevels(rom), twoBalls);
    EXPECT_EQ(TwoBallLevels(), twoBalls);

    // And the header bytes say the same, level by level.
    for (int n = 1; n <= kLevelCount; ++n) {
        const RomOffset h = LevelHeaderOffset(kLevelHeaderTable, n);
        const bool null = std::count(nulls.begin(), nulls.end(), n) == 1;
        const bool two = std::count(twoBalls.begin(), twoBalls.end(), n) == 1;
        EXPECT_EQ(std::all_of(rom.begin() + h, rom.begin() + h + kLevelHeaderSize, [](auto b) { return b == 255; }), null)
            << "level " << n;
        if (null) continue;
        // Byte 3 is 96 exactly on the two-ball levels and 0 on the rest, and a two-ball level also
        // needs a non-zero byte 0.
        EXPECT_EQ(rom[h + 3], two ? 96 : 0) << "level " << n;
        if (two) {
            EXPECT_NE(rom[h], 0) << "level " << n << " has a second ball but no first";
        }
    }

    std::set<int> ballFlags, powerUpTypes;
    for (int n = 1; n <= kLevelCount; ++n) {
        if (std::count(nulls.begin(), nulls.end(), n)) continue;
        ballFlags.insert(rom[LevelHeaderOffset(kLevelHeaderTable, n)]);
        powerUpTypes.insert(rom[LevelHeaderOffset(kLevelHeaderTable, n) + 13]);
    }
    // The sets must match exactly, so every allowed value of bytes 0 and 13 is used by at least
    // one level.
    EXPECT_EQ(ballFlags, (std::set<int>{0, 96, 128}));
    EXPECT_EQ(powerUpTypes, (std::set<int>{0, 1, 255}));
}

}  // namespace
