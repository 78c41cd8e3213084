// Tile art in the model: the pattern encoder against the decoder, where
// metatiles and patterns are used, and the tiles PNG written and read back.

#include "model/graphics/TileDecoder.h"
#include "model/tileart/MetatileUsage.h"
#include "model/tileart/PatternCodec.h"
#include "model/tileart/PatternDraft.h"
#include "model/tileart/TilesPng.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QtEndian>

namespace mossgrove {
namespace {

// The editor's palette, written out here rather than taken from the code.
const QRgb kColour[4] = {qRgb(252, 232, 140), qRgb(220, 180, 92), qRgb(152, 124, 60), qRgb(76, 60, 28)};

// Runs all 65536 pairs of plane bytes: each pair is decoded into its eight pixel values with
// PatternPixel and encoded again, and must give back the same two bytes, so EncodePatternRow
// undoes the decoder for every row.
TEST(PatternCodec, EncodingEveryRowGivesBackItsBytes) {
    for (int low = 0; low < 256; ++low) {
        for (int high = 0; high < 256; ++high) {
            std::array<std::uint8_t, 8> values{};
            for (int x = 0; x < 8; ++x)
                values[std::size_t(x)] = static_cast<std::uint8_t>(PatternPixel(std::uint8_t(low), std::uint8_t(high), x));
            const PlaneBytes row = EncodePatternRow(values);
            ASSERT_EQ(row.low, low) << "high " << high;
            ASSERT_EQ(row.high, high) << "low " << low;
        }
    }
}

// Pixel x sits at bit 7 - x: value 1 at x = 0 gives 0x80 in the low plane, value 2 at x = 6 gives
// 0x02 in the high plane, and value 3 at x = 7 adds 0x01 to both, so low is 0x81 and high 0x03.
TEST(PatternCodec, ValueSetsBitSevenMinusXOfEachPlane) {
    std::array<std::uint8_t, 8> values{};
    values[0] = 1;  // bit 7 of the low plane
    values[6] = 2;  // bit 1 of the high plane
    values[7] = 3;  // bit 0 of both
    EXPECT_EQ(EncodePatternRow(values), (PlaneBytes{0x81, 0x03}));
}

// Row r of a tile is its bytes 2r (low plane) and 2r + 1 (high plane): 0x80 in byte 0 gives pixel
// 0 the value 1, 0x01 in byte 15 gives pixel 63 the value 2, and 0xFF in byte 7 gives all of row
// 3, pixels 24 to 31, the value 2.
TEST(PatternCodec, PatternsAreReadByTileNumberFromTheArea) {
    std::array<std::uint8_t, kTilePatternAreaSize> area{};
    // Row 0 of tile 0 (at 0x9000), row 7 of tile 128 (0x9800), row 3 of tile 129 (0x8810).
    area[0x9000 - kTilePatternsFirst] = 0x80;
    area[0x9800 - kTilePatternsFirst + 15] = 0x01;
    area[0x8810 - kTilePatternsFirst + 7] = 0xFF;
    const PatternSet patterns = PatternsFromArea(area);
    EXPECT_EQ(patterns[0][0], 1);
    EXPECT_EQ(patterns[128][63], 2);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(patterns[129][std::size_t(24 + x)], 2);
    // Ten lit pixels in all, one, one and eight, so no byte reached a tile other than the one each
    // check names.
    int nonZero = 0;
    for (const PatternPixels& pattern : patterns)
        for (std::uint8_t value : pattern) nonZero += value != 0;
    EXPECT_EQ(nonZero, 1 + 1 + 8);
    // Each of the 256 tiles, encoded again, must equal the 16 bytes at PatternOffset(tile) in the
    // area, so reading and writing agree on where a tile lives.
    for (int tile = 0; tile < 256; ++tile) {
        const PatternBytes bytes = EncodePattern(patterns[std::size_t(tile)]);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), area.begin() + (PatternOffset(tile) - kTilePatternsFirst)))
            << tile;
    }
}

// Three levels: level 1 all 5 but two cells of 7, level 2 all 0 with 7 in its
// last cell, level 3 all 0.
std::vector<std::uint8_t> SmallMaps() {
    std::vector<std::uint8_t> maps(3 * kLevelMapSize, 0);
    std::fill_n(maps.begin(), kLevelMapSize, 5);
    maps[10] = 7;
    maps[71] = 7;
    maps[kLevelMapSize + 71] = 7;
    return maps;
}

// The counts take a map as 72 cells: 5 fills level 1 but cells 10 and 71, 70 cells; 0 fills level
// 2 but its cell 71 and all of level 3, 71 + 72. A level counts once however many of its cells
// hold the metatile, and UsageText uses the singular only for a count of 1.
TEST(MetatileUsage, CountsCellsAndLevels) {
    const auto usage = CountMetatileUsage(SmallMaps());
    EXPECT_EQ(usage[5], (MetatileUsage{70, 1}));
    EXPECT_EQ(usage[7], (MetatileUsage{3, 2}));
    EXPECT_EQ(usage[0], (MetatileUsage{71 + 72, 2}));
    EXPECT_EQ(usage[9], (MetatileUsage{0, 0}));
    EXPECT_EQ(UsageText(usage[7]), "Used in 3 cells of 2 levels");
    EXPECT_EQ(UsageText({1, 1}), "Used in 1 cell of 1 level");
    EXPECT_EQ(UsageText({}), "Used in 0 cells of 0 levels");
}

// Levels are numbered from 1 and hits come sorted by level, then cell; a metatile no map holds
// gives an empty list.
TEST(MetatileUsage, FindsEveryCellByLevelThenCell) {
    EXPECT_EQ(FindMetatile(SmallMaps(), 7), (std::vector<CellRef>{{1, 10}, {1, 71}, {2, 71}}));
    EXPECT_TRUE(FindMetatile(SmallMaps(), 200).empty());
    // A short tail is no map.
    std::vector<std::uint8_t> tail = SmallMaps();
    // One byte past the last whole map is not read as a fourth level, so the count stays 3.
    tail.push_back(7);
    EXPECT_EQ(FindMetatile(tail, 7).size(), 3u);
}

// Each run is an offset and the new bytes: cells 10 and 11 merge into one run of two, level 2's
// cell 71 lies at base + 72 + 71, and replacing a metatile by itself, or one no map holds, yields
// no run.
TEST(MetatileUsage, ReplacingTouchesOnlyTheCellsThatHoldIt) {
    std::vector<std::uint8_t> maps = SmallMaps();
    maps[11] = 7;  // next to cell 10: one run of two bytes
    const RomOffset base = 0x1000;
    EXPECT_EQ(ReplacementRuns(maps, base, 7, 9),
              (std::vector<ByteRun>{{base + 10, {9, 9}}, {base + 71, {9}}, {base + 72 + 71, {9}}}));
    EXPECT_TRUE(ReplacementRuns(maps, base, 7, 7).empty());
    EXPECT_TRUE(ReplacementRuns(maps, base, 200, 1).empty());
}

// The table holds four tile numbers per entry, at 4 * m + k. Usage counts metatiles, not bytes:
// tile 40, twice in metatile 1, counts once; 41 counts twice because metatiles 9 and 32 both draw
// entry 32, as MetatileTiles shows; 42 counts none; and tile 0 counts all 256, each metatile
// holding a zero byte.
TEST(MetatileUsage, PatternsCountTheMetatilesThatDrawThem) {
    std::vector<std::uint8_t> table(kMetatileTableSize, 0);
    // Metatile 1 draws tile 40 twice; entry 32 (metatiles 9 and 32) draws 41; entry 9 is never drawn.
    table[4 * 1 + 0] = 40;
    table[4 * 1 + 3] = 40;
    table[4 * 32 + 2] = 41;
    table[4 * 9 + 1] = 42;
    const auto usage = CountPatternUsage(table);
    EXPECT_EQ(usage[40], 1);
    EXPECT_EQ(usage[41], 2);
    EXPECT_EQ(usage[42], 0);
    EXPECT_EQ(usage[0], 256);
    EXPECT_EQ(MetatileTiles(table, 9), (std::array<std::uint8_t, 4>{0, 0, 41, 0}));
}

// Tile 4 has a wall of 2 down column 3. Paint returns false when nothing changes or the pixel lies
// off the pattern, and the fill from (0, 0) stops at the wall, filling columns 0 to 2 and never
// reaching tile 5.
TEST(PatternDraft, PencilAndFillStayInsideOnePatternUntilSaved) {
    PatternSet stored{};
    for (int y = 0; y < 8; ++y) stored[4][std::size_t(8 * y + 3)] = 2;  // a wall down column 3 of tile 4
    PatternDraft draft;
    draft.SetStored(stored);
    EXPECT_FALSE(draft.HasChanges());
    EXPECT_FALSE(draft.Paint(4, 3, 0, 2)) << "the pixel holds 2 already";
    EXPECT_TRUE(draft.Fill(4, 0, 0, 1));  // the left of the wall only
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(draft.Pixel(4, x, y), x < 3 ? 1 : x == 3 ? 2 : 0) << x << "," << y;
    EXPECT_EQ(draft.Pixel(5, 0, 0), 0) << "a fill never leaves its pattern";
    EXPECT_TRUE(draft.Paint(5, 7, 7, 3));
    EXPECT_FALSE(draft.Paint(5, 8, 0, 3)) << "outside the pattern";
    const std::vector<PatternWrite> writes = draft.Writes();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].tile, 4);
    // Value 1 at x = 0, 1 and 2 sets bits 7, 6 and 5 of the low plane, 0xE0; value 2 at x = 3 sets
    // bit 4 of the high plane, 0x10.
    EXPECT_EQ(writes[0].bytes[0], 0xE0);  // row 0: 1 1 1 2 0 0 0 0
    EXPECT_EQ(writes[0].bytes[1], 0x10);
    EXPECT_EQ(writes[1].tile, 5);
    // Stored again as drawn (after the write): nothing left to save, edits kept until discarded.
    PatternSet drawn = stored;
    drawn[4] = draft.Pattern(4);
    drawn[5] = draft.Pattern(5);
    // Once the drawn patterns are stored there is nothing to save; Discard then drops the later
    // paint and goes back to the stored 3, not the 0 the pixel first held.
    draft.SetStored(drawn);
    EXPECT_FALSE(draft.HasChanges());
    EXPECT_TRUE(draft.Paint(5, 7, 7, 0));
    draft.Discard();
    EXPECT_EQ(draft.Pixel(5, 7, 7), 3);
}

// The mix (tile * 7 + i * 3 + i / 8) % 4 puts all four values in each tile, tile 0 starting 0, 3,
// 2, 1, so a swapped colour or a misplaced tile shows up.
PatternSet Sample() {
    PatternSet patterns{};
    for (int tile = 0; tile < 256; ++tile)
        for (int i = 0; i < kPatternPixels; ++i)
            patterns[std::size_t(tile)][std::size_t(i)] = static_cast<std::uint8_t>((tile * 7 + i * 3 + i / 8) % 4);
    return patterns;
}

QByteArray Png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The header is read by PNG's fixed layout: width and height at bytes 16 and 20, colour type at
// 25, and the PLTE length in the four bytes before its name, 12 for four RGB entries. The sheet
// holds 16 tiles a row, so pixel (26, 13) is tile 19's pixel (2, 5).
TEST(TilesPng, ExportIsAnIndexedPngOfTheFourColoursReadBackUnchanged) {
    const PatternSet patterns = Sample();
    const QByteArray png = TilesToPng(patterns);
    ASSERT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
    EXPECT_EQ(qFromBigEndian<quint32>(png.constData() + 16), 128u);  // width
    EXPECT_EQ(qFromBigEndian<quint32>(png.constData() + 20), 128u);  // height
    EXPECT_EQ(png[25], 3) << "colour type: palette";
    const qsizetype plte = png.indexOf("PLTE");
    ASSERT_GT(plte, 0);
    EXPECT_EQ(qFromBigEndian<quint32>(png.constData() + plte - 4), 12u) << "four palette entries";
    for (int i = 0; i < 4; ++i) {
        const auto* rgb = reinterpret_cast<const uchar*>(png.constData() + plte + 4 + 3 * i);
        EXPECT_EQ(qRgb(rgb[0], rgb[1], rgb[2]), kColour[i]) << i;
    }
    const QImage image = QImage::fromData(png, "PNG");
    EXPECT_EQ(image.pixelIndex(8 * 3 + 2, 8 * 1 + 5), patterns[16 + 3][5 * 8 + 2]);

    const auto parsed = ParseTilesPng(png);
    ASSERT_TRUE(parsed.ok()) << parsed.error().message.toStdString();
    EXPECT_EQ(parsed.value(), patterns);
    EXPECT_TRUE(PatternWrites(patterns, parsed.value()).empty());
}

// Colours are matched by shade, greys 255, 170, 85 and 0 standing for values 0 to 3 as kColour
// does, while a palette that is not the editor's, or a one-bit image, is read by its indices.
TEST(TilesPng, AcceptsTheEditorColoursAndTheGreysInAnyImage) {
    const PatternSet patterns = Sample();
    const QImage indexed = TilesImage(patterns);
    const QRgb greys[4] = {qRgb(255, 255, 255), qRgb(170, 170, 170), qRgb(85, 85, 85), qRgb(0, 0, 0)};
    QImage mixed(128, 128, QImage::Format_RGB32);   // left half the editor's colours, right half greys
    QImage grey(128, 128, QImage::Format_Grayscale8);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const int value = indexed.pixelIndex(x, y);
            mixed.setPixel(x, y, x < 64 ? kColour[value] : greys[value]);
            grey.setPixel(x, y, greys[value]);
        }
    // A palette image whose palette is not the editor's, but whose indices are 0..3.
    QImage otherPalette = indexed;
    otherPalette.setColorTable({qRgb(1, 2, 3), qRgb(4, 5, 6), qRgb(7, 8, 9), qRgb(10, 11, 12)});
    // One bit per pixel: indices 0 and 1 only.
    PatternSet twoShades{};
    for (int tile = 0; tile < 256; ++tile)
        for (int i = 0; i < kPatternPixels; ++i) twoShades[std::size_t(tile)][std::size_t(i)] = (tile + i) % 2;
    const QImage indexedTwo = TilesImage(twoShades);
    QImage mono(128, 128, QImage::Format_Mono);
    mono.setColorTable({qRgb(9, 9, 9), qRgb(200, 0, 0)});
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) mono.setPixel(x, y, uint(indexedTwo.pixelIndex(x, y)));
    // Qt must read the image back as Format_Mono, or the one-bit path would go untested.
    ASSERT_EQ(QImage::fromData(Png(mono)).format(), QImage::Format_Mono);
    const auto parsedMono = ParseTilesPng(Png(mono));
    ASSERT_TRUE(parsedMono.ok()) << parsedMono.error().message.toStdString();
    EXPECT_EQ(parsedMono.value(), twoShades);

    for (const QImage& image : {mixed, grey, otherPalette, mixed.convertToFormat(QImage::Format_ARGB32)}) {
        const auto parsed = ParseTilesPng(Png(image));
        ASSERT_TRUE(parsed.ok()) << parsed.error().message.toStdString();
        EXPECT_EQ(parsed.value(), patterns);
    }
}

TEST(TilesPng, RefusesWhatItCannotReadNamingWhy) {
    const PatternSet patterns = Sample();
    const QByteArray good = TilesToPng(patterns);
    QImage extra = TilesImage(patterns).convertToFormat(QImage::Format_RGB32);
    extra.setPixel(37, 90, qRgb(255, 0, 0));
    extra.setPixel(100, 100, qRgb(0, 255, 0));
    QImage fiveColours = TilesImage(patterns);
    fiveColours.setColorTable({kColour[0], kColour[1], kColour[2], kColour[3], qRgb(1, 2, 3)});
    fiveColours.setPixel(5, 2, 4);
    QImage translucent = TilesImage(patterns).convertToFormat(QImage::Format_ARGB32);
    translucent.setPixel(0, 0, qRgba(252, 232, 140, 128));
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList words;
    };
    // Each message must hold every listed word; dropping the last 12 bytes removes the data-less
    // IEND chunk, and the damaged case overwrites bytes inside the IDAT data.
    const std::vector<Case> cases = {
        {"extra colour", Png(extra), {"pixel (37, 90)", "#ff0000"}},
        {"five colours", Png(fiveColours), {"pixel (5, 2)", "#010203"}},
        {"translucent", Png(translucent), {"pixel (0, 0)", "alpha 128"}},
        {"wrong size", Png(TilesImage(patterns).copy(0, 0, 128, 120)), {"128x120", "must be 128x128"}},
        {"too big", Png(QImage(4096, 4096, QImage::Format_Mono)), {"4096x4096", "must be 128x128"}},
        {"not a PNG", QByteArray("GIF89a not a picture"), {"not a PNG file"}},
        {"empty", QByteArray(), {"not a PNG file"}},
        {"truncated", good.left(good.size() / 2), {"cut off"}},
        {"no end", good.left(good.size() - 12), {"cut off"}},
        {"damaged data", QByteArray(good).replace(good.indexOf("IDAT") + 8, 8, QByteArray(8, 'x')), {"damaged"}},
    };
    for (const Case& c : cases) {
        const auto parsed = ParseTilesPng(c.bytes);
        ASSERT_FALSE(parsed.ok()) << c.name;
        const QString message = parsed.error().message;
        for (const QString& word : c.words) EXPECT_TRUE(message.contains(word)) << c.name << ": " << message.toStdString();
    }
}

// Only tiles 3 and 200 change, so two writes come back in tile order; tile 3 sits at 0x9000 + 16 *
// 3 = 0x9030, while tile 200 counts as 200 - 256 = -56 and sits 56 patterns below 0x9000.
TEST(PatternCodec, OnlyChangedPatternsAreWrittenWhereTheirTileLives) {
    const PatternSet stored = Sample();
    PatternSet edited = stored;
    edited[3][0] ^= 1;
    edited[200][63] ^= 2;
    const std::vector<PatternWrite> writes = PatternWrites(stored, edited);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].tile, 3);
    EXPECT_EQ(writes[0].offset, 0x9030u);
    EXPECT_EQ(writes[0].bytes, EncodePattern(edited[3]));
    EXPECT_EQ(writes[1].tile, 200);
    EXPECT_EQ(writes[1].offset, 0x9000u - 16 * 56);
    EXPECT_EQ(DecodePatternPixels(writes[1].bytes), edited[200]);
}

}  // namespace
}  // namespace mossgrove
