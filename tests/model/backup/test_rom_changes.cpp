// Comparing two ROM images: which levels, which metatile entries, and
// whether anything else differs, including images of different sizes.
#include "model/backup/RomChanges.h"

#include "demorom/DemoRom.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <functional>
#include <numeric>
#include <vector>

namespace {

using namespace mossgrove;

// Builds the demo ROM and copies its bytes into a new QByteArray, so each call gives the test an
// image it can edit without affecting any other.
QByteArray DemoRomBytes() {
    const auto bytes = demo::BuildDemoRom();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// XOR with 0x5A always changes the byte, because the mask is nonzero: 0x00 becomes 0x5A and 0x5A
// becomes 0x00. Flipping the same offset twice would restore it, so each case flips any offset
// only once.
void Flip(QByteArray& rom, qsizetype offset) { rom[offset] = static_cast<char>(rom[offset] ^ 0x5A); }

// Both ends are included: Range(41, 86) holds the 46 numbers 41 through 86, and Range(0, 71) holds
// the 72 cell numbers 0 to 71.
std::vector<int> Range(int first, int last) {
    std::vector<int> values(static_cast<std::size_t>(last - first + 1));
    std::iota(values.begin(), values.end(), first);
    return values;
}

// Levels are numbered from 1, so level kLevelCount + 1 gives the offset one past level 86's last
// map byte. kMapTableEnd - 1 is therefore that level's cell 71.
constexpr qsizetype kMapTableEnd = LevelMapOffset(kLevelMapTable, kLevelCount + 1);
// In the same way, this is one past level 86's last header byte, the first byte after the header
// table.
constexpr qsizetype kHeaderTableEnd = LevelHeaderOffset(kLevelHeaderTable, kLevelCount + 1);
// One past the last byte of the last metatile entry. The cases address entry n at kMetatileTable +
// 4 * n.
constexpr qsizetype kMetatileTableEnd = kMetatileTable + kMetatileCount * kMetatileEntrySize;

// One table row. `edit` turns the original into the current image, and `expected` is what
// CompareRoms must return. `level`, `cells` and `headerChanged` are what ChangedCells and
// HeaderChanged must give for that single level.
struct EditCase {
    const char* name;
    std::function<void(QByteArray&)> edit;
    RomChanges expected;
    int level;                 // the level whose cells and header are checked
    std::vector<int> cells;    // its changed cells
    bool headerChanged;
};

// gtest prints a parameter through PrintTo when one is found, so a failing case shows its name
// rather than the raw bytes of a struct that holds a std::function.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

// The cases run from single flips inside each table, through flips on the bytes just outside each
// table's bounds, to images that are grown, shrunk, cut or emptied. A cut reports every level and
// entry whose bytes are lost on one side, and it always sets otherBytes.
const EditCase kEdits[] = {
    {"Nothing", [](QByteArray&) {}, {{}, {}, false}, 1, {}, false},
    {"MapCellOfLevel1", [](QByteArray& r) { Flip(r, kLevelMapTable + 5); }, {{1}, {}, false}, 1, {5}, false},
    {"FirstAndLastCellOfLevel2",
     [](QByteArray& r) {
         // The first byte of level 2's map, its cell 0.
         Flip(r, LevelMapOffset(kLevelMapTable, 2));
         // Its cell 71, kLevelMapSize - 1 bytes past the start.
         Flip(r, LevelMapOffset(kLevelMapTable, 2) + kLevelMapSize - 1);
     },
     {{2}, {}, false}, 2, {0, 71}, false},
    {"LastCellOfLevel86", [](QByteArray& r) { Flip(r, kMapTableEnd - 1); }, {{86}, {}, false}, 86, {71}, false},
    {"HeaderByteOfLevel86", [](QByteArray& r) { Flip(r, kHeaderTableEnd - 1); }, {{86}, {}, false}, 86, {}, true},
    {"FirstHeaderByteOfLevel1", [](QByteArray& r) { Flip(r, kLevelHeaderTable); }, {{1}, {}, false}, 1, {}, true},
    {"MapAndHeaderOfLevel40",
     [](QByteArray& r) {
         // Cell 9 of level 40's map.
         Flip(r, LevelMapOffset(kLevelMapTable, 40) + 9);
         // Byte 3 of level 40's header, which marks its header as changed.
         Flip(r, LevelHeaderOffset(kLevelHeaderTable, 40) + 3);
         // Level 7's first header byte adds level 7 to the list, which comes back in ascending
         // order as {7, 40}. Only level 40's cells and header are checked.
         Flip(r, LevelHeaderOffset(kLevelHeaderTable, 7));
     },
     {{7, 40}, {}, false}, 40, {9}, true},
    {"MetatileEntry9", [](QByteArray& r) { Flip(r, kMetatileTable + 4 * 9 + 3); }, {{}, {9}, false}, 1, {}, false},
    // The game draws metatile 9 from entry 32, so that is the entry that changed.
    {"MetatileEntry32", [](QByteArray& r) { Flip(r, MetatileOffset(9)); }, {{}, {32}, false}, 1, {}, false},
    {"FirstAndLastMetatileEntries",
     [](QByteArray& r) {
         // Byte 0 of entry 0.
         Flip(r, kMetatileTable);
         // The last byte of entry 255.
         Flip(r, kMetatileTableEnd - 1);
     },
     {{}, {0, 255}, false}, 1, {}, false},
    {"ByteOutsideTheTables", [](QByteArray& r) { Flip(r, 0x5000); }, {{}, {}, true}, 1, {}, false},
    {"ByteJustBeforeTheMetatileTable", [](QByteArray& r) { Flip(r, kMetatileTable - 1); }, {{}, {}, true}, 1, {}, false},
    {"ByteJustAfterTheMetatileTable", [](QByteArray& r) { Flip(r, kMetatileTableEnd); }, {{}, {}, true}, 1, {}, false},
    {"ByteJustBeforeTheMapTable", [](QByteArray& r) { Flip(r, kLevelMapTable - 1); }, {{}, {}, true}, 1, {}, false},
    {"ByteBetweenMapsAndHeaders", [](QByteArray& r) { Flip(r, kMapTableEnd); }, {{}, {}, true}, 86, {}, false},
    {"ByteJustAfterTheHeaderTable", [](QByteArray& r) { Flip(r, kHeaderTableEnd); }, {{}, {}, true}, 86, {}, false},
    {"FirstAndLastByteOfTheFile",
     [](QByteArray& r) {
         // Offset 0 lies outside every table, so only otherBytes is set.
         Flip(r, 0);
         // The file's last byte also lies outside every table.
         Flip(r, r.size() - 1);
     },
     {{}, {}, true}, 1, {}, false},
    {"OneByteLonger", [](QByteArray& r) { r.append('\0'); }, {{}, {}, true}, 86, {}, false},
    {"ShorterByOneByte", [](QByteArray& r) { r.chop(1); }, {{}, {}, true}, 86, {}, false},
    // Cut inside level 41's header: it and every later header are gone.
    {"CutInsideTheHeaders", [](QByteArray& r) { r.truncate(LevelHeaderOffset(kLevelHeaderTable, 41) + 3); },
     {Range(41, 86), {}, true}, 41, {}, true},
    // Cut after the first cell of level 10: its other cells are gone, and
    // with the headers, which follow the maps, every level has changed.
    {"CutInsideTheMaps", [](QByteArray& r) { r.truncate(LevelMapOffset(kLevelMapTable, 10) + 1); },
     {Range(1, 86), {}, true}, 10, Range(1, 71), true},
    {"CutInsideTheMapsLevel9", [](QByteArray& r) { r.truncate(LevelMapOffset(kLevelMapTable, 10) + 1); },
     {Range(1, 86), {}, true}, 9, {}, true},
    {"CutInsideMetatileEntry200", [](QByteArray& r) { r.truncate(kMetatileTable + 4 * 200 + 2); },
     {Range(1, 86), Range(200, 255), true}, 1, Range(0, 71), true},
    {"Empty", [](QByteArray& r) { r.clear(); }, {Range(1, 86), Range(0, 255), true}, 86, Range(0, 71), true},
};

class RomEdit : public ::testing::TestWithParam<EditCase> {};

TEST_P(RomEdit, IsReportedWhereItWasMade) {
    const EditCase& c = GetParam();
    // Exactly sized copies on the heap, so a read past either end is caught by the sanitizers.
    const QByteArray original = DemoRomBytes();
    QByteArray current = original;
    c.edit(current);
    // Trims any spare capacity that append or chop left behind, so the buffer ends exactly at its
    // last byte.
    current.squeeze();

    // Each case runs with the images in both orders, so CompareRoms, ChangedCells and
    // HeaderChanged must give the same answer whichever side is longer or shorter.
    for (const bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "current against original" : "original against current");
        const QByteArrayView a = swapped ? QByteArrayView(current) : QByteArrayView(original);
        const QByteArrayView b = swapped ? QByteArrayView(original) : QByteArrayView(current);

        const RomChanges changes = CompareRoms(a, b);
        EXPECT_EQ(changes.levels, c.expected.levels);
        EXPECT_EQ(changes.metatileEntries, c.expected.metatileEntries);
        EXPECT_EQ(changes.otherBytes, c.expected.otherBytes);
        // Any() must be true exactly when a level, a metatile entry or another byte is reported.
        EXPECT_EQ(changes.Any(), !c.expected.levels.empty() || !c.expected.metatileEntries.empty() ||
                                     c.expected.otherBytes);

        // The expected cells are built as a bitset of kLevelMapSize bits, so ChangedCells is
        // compared whole: a stray extra cell fails just as a missing one does.
        std::bitset<kLevelMapSize> cells;
        for (int cell : c.cells)
            cells.set(static_cast<std::size_t>(cell));
        EXPECT_EQ(ChangedCells(a, b, c.level), cells);
        EXPECT_EQ(HeaderChanged(a, b, c.level), c.headerChanged);
    }
}

// Each instance is named after EditCase::name, so names must stay unique and use only the letters,
// digits and underscores that gtest accepts.
INSTANTIATE_TEST_SUITE_P(Edits, RomEdit, ::testing::ValuesIn(kEdits),
                         [](const ::testing::TestParamInfo<EditCase>& info) { return info.param.name; });

// Checks every level boundary. The last byte of each map or header must belong to that level
// alone, so an off-by-one in the level arithmetic would show up as a neighbouring level.
TEST(RomChanges, EveryLevelAndEntryIsSeenOnItsOwn) {
    const QByteArray original = DemoRomBytes();
    for (int level = 1; level <= kLevelCount; ++level) {
        for (const bool header : {false, true}) {
            QByteArray current = original;
            Flip(current, header ? LevelHeaderOffset(kLevelHeaderTable, level) + kLevelHeaderSize - 1
                                 : LevelMapOffset(kLevelMapTable, level) + kLevelMapSize - 1);
            const RomChanges changes = CompareRoms(original, current);
            EXPECT_EQ(changes, (RomChanges{{level}, {}, false})) << "level " << level << (header ? " header" : " map");
            EXPECT_EQ(HeaderChanged(original, current, level), header);
            // A header edit leaves no cell changed, and a map edit changes exactly one.
            EXPECT_EQ(ChangedCells(original, current, level).count(), header ? 0u : 1u);
        }
    }
    for (int entry = 0; entry < kMetatileCount; ++entry) {
        QByteArray current = original;
        // entry % kMetatileEntrySize moves the flipped byte through each position of an entry in
        // turn. With 4-byte entries, entry 5 has its byte 1 flipped and entry 7 its byte 3.
        Flip(current, kMetatileTable + kMetatileEntrySize * entry + (entry % kMetatileEntrySize));
        EXPECT_EQ(CompareRoms(original, current), (RomChanges{{}, {entry}, false})) << "entry " << entry;
    }
}

// Both images stop at the start of level 3's map. Bytes missing on both sides are not a
// difference, so neither the cut levels nor two empty views report anything.
TEST(RomChanges, ImagesThatAreShortInTheSameWayDoNotDiffer) {
    QByteArray shortImage = DemoRomBytes();
    shortImage.truncate(LevelMapOffset(kLevelMapTable, 3));
    const QByteArray sameShortImage = shortImage;
    EXPECT_FALSE(CompareRoms(shortImage, sameShortImage).Any());
    EXPECT_FALSE(CompareRoms(QByteArrayView(), QByteArrayView()).Any());
    // Level 50 lies wholly past the cut in both images.
    EXPECT_TRUE(ChangedCells(shortImage, sameShortImage, 50).none());
    EXPECT_FALSE(HeaderChanged(shortImage, sameShortImage, 50));
}

// Level numbers outside 1..86 name no cells and no header. This holds against an image that
// differs throughout and against an empty one.
TEST(RomChanges, LevelsOutsideOneTo86HaveNoCellsAndNoHeader) {
    const QByteArray original = DemoRomBytes();
    // The same size as the demo with every byte 0x7E, so the two images differ in content but not
    // in length.
    const QByteArray inverted(original.size(), '\x7E');
    for (int level : {-1, 0, 87, 1000}) {
        EXPECT_TRUE(ChangedCells(original, inverted, level).none()) << level;
        EXPECT_FALSE(HeaderChanged(original, inverted, level)) << level;
        EXPECT_TRUE(ChangedCells(original, QByteArrayView(), level).none()) << level;
    }
}

}  // namespace
