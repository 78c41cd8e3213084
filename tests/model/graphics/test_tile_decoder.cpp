// Decoding 2-bit-per-pixel tile patterns read from a file into quarters of the
// 16x16 scratch image, and the base conversion behind the decimal-digit method.
#include "model/core/RomFile.h"
#include "BaseConv.h"
#include "model/graphics/TileDecoder.h"
#include "support/GTestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <array>
#include <cerrno>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace mossgrove {
namespace {

using test::Bytes;
using test::TempRomFile;
using test::ThrowsRomError;
using Pattern = std::array<std::uint8_t, 16>;  // file order: low, high, low, high, ...

// The editor's palette, written out here rather than taken from the code.
const QRgb kColour[4] = {qRgb(252, 232, 140), qRgb(220, 180, 92), qRgb(152, 124, 60), qRgb(76, 60, 28)};
// The colour the isolation test expects in every PicTile pixel no draw has touched; it matches
// none of the four palette colours, so QuarterRows reads it as '?'.
const QRgb kScratchBackground = qRgb(128, 128, 255);

// The pixel value the decimal-digit method gives: both plane bytes written in
// base 2 and read as decimal numbers, the high one doubled, the two added; the
// digit at position 7 - x is pixel x.
int DecimalDigitMethod(std::uint8_t low, std::uint8_t high, int x) {
    // Each bit of the low byte becomes a decimal digit 0 or 1: 0xB1 is 10110001 in base 2, which
    // is read as the number ten million one hundred ten thousand and one.
    const unsigned long long l = std::stoull(ToBase(low, 2));
    // Doubling turns the high plane's digits into 0 or 2. Each decimal position then sums to at
    // most 1 + 2 = 3, so adding the planes never carries into the next digit.
    const unsigned long long h = 2 * std::stoull(ToBase(high, 2));
    const unsigned long long r = h + l;
    // The digit for pixel x sits at the 10^(7-x) place. Every lower digit is at most 3, so the
    // dropped fraction stays below 0.34 and llround gives the same result as cutting it off. For
    // MixedRows row 0, r = 12310023; with x = 2 the quotient is 123.10023, which rounds to 123.
    const long long shifted = std::llround(static_cast<double>(r) / std::pow(10.0, 7 - x));
    // Keeping the last decimal digit gives low bit plus twice the high bit at bit 7 - x. Pixel 0
    // is therefore the most significant bit: 123 % 10 = 3 in the example above.
    return static_cast<int>(shifted % 10);
}

// A file as long as the editor reads, every pattern slot holding 0xEE unless placed.
Bytes RomWith(std::initializer_list<std::pair<RomOffset, Pattern>> patterns) {
    // Every byte nobody places is 0xEE. Reading the wrong slot therefore paints 0xEE rows,
    // 33303330 by the decimal-digit method, rather than the pattern the case expects.
    Bytes bytes(kMinimumRomSize, 0xEE);
    // Nothing checks bounds, so each offset plus 16 must lie inside kMinimumRomSize. Where
    // placements overlap, later ones overwrite earlier ones.
    for (const auto& [at, pattern] : patterns) std::copy(pattern.begin(), pattern.end(), bytes.begin() + at);
    return bytes;
}

// Expected pixel values of a pattern, rows of digits, by the decimal-digit method.
std::vector<std::string> ExpectedRows(const Pattern& p) {
    std::vector<std::string> rows;
    for (int y = 0; y < 8; ++y) {
        std::string row;
        // Row y takes its low plane from byte 2y and its high plane from byte 2y + 1, matching the
        // file order in Pattern.
        for (int x = 0; x < 8; ++x) row += static_cast<char>('0' + DecimalDigitMethod(p[2 * y], p[2 * y + 1], x));
        rows.push_back(row);
    }
    return rows;
}

// Palette values read back from quarter (qx, qy) of an image; '?' for any other colour.
std::vector<std::string> QuarterRows(const QImage& image, int qx, int qy) {
    std::vector<std::string> rows;
    for (int y = 0; y < 8; ++y) {
        std::string row;
        for (int x = 0; x < 8; ++x) {
            // Quarter (qx, qy) covers x from qx*8 to qx*8+7 and y likewise, so quarter (1, 0)
            // reads columns 8 to 15 of rows 0 to 7.
            const QRgb pixel = image.pixel(qx * 8 + x, qy * 8 + y);
            char digit = '?';
            // A pixel matching no palette entry keeps '?', so background or stray colours make the
            // row comparison fail visibly.
            for (int v = 0; v < 4; ++v)
                if (pixel == kColour[v]) digit = static_cast<char>('0' + v);
            row += digit;
        }
        rows.push_back(row);
    }
    return rows;
}

// ---- ToBase ----

struct BaseCase {
    std::uint32_t n;
    int base;
    const char* text;
};

class ToBaseCases : public ::testing::TestWithParam<BaseCase> {};

TEST_P(ToBaseCases, WritesDigitsWithoutLeadingZeros) {
    EXPECT_EQ(ToBase(GetParam().n, GetParam().base), GetParam().text);
}

// Zero writes "0", not an empty string. Digits past 9 are capital letters, so 31 in base 32 is V.
// 35 in base 3 is 1·27 + 0·9 + 2·3 + 2, which gives 1022. 0xFFFFFFFF in base 32 splits its 32 bits
// into 2 + 6·5, which gives 3 and six Vs.
INSTANTIATE_TEST_SUITE_P(Values, ToBaseCases,
                         ::testing::Values(BaseCase{0, 2, "0"}, BaseCase{255, 2, "11111111"}, BaseCase{6, 2, "110"},
                                           BaseCase{1, 2, "1"}, BaseCase{0, 32, "0"}, BaseCase{255, 16, "FF"},
                                           BaseCase{31, 32, "V"}, BaseCase{32, 32, "10"}, BaseCase{35, 3, "1022"},
                                           BaseCase{1234567890, 10, "1234567890"},
                                           BaseCase{0xFFFFFFFFu, 2, "11111111111111111111111111111111"},
                                           BaseCase{0xFFFFFFFFu, 16, "FFFFFFFF"},
                                           BaseCase{0xFFFFFFFFu, 32, "3VVVVVV"}));

TEST(ToBase, RefusesBasesOutsideTwoToThirtyTwo) {
    // Each refused base is streamed into the failure message, so the base that failed to throw is
    // named.
    for (int base : {-2, 0, 1, 33, 64}) EXPECT_THROW(ToBase(5, base), std::invalid_argument) << "base " << base;
}

// ---- the decoder against the decimal-digit method ----

TEST(PatternPixel, AgreesWithTheDecimalDigitMethodForEveryBytePair) {
    // The loops cover all 256 × 256 byte pairs at all eight x positions: 524,288 comparisons.
    int mismatches = 0;
    for (int low = 0; low < 256; ++low)
        for (int high = 0; high < 256; ++high)
            for (int x = 0; x < 8; ++x) {
                const int fast = PatternPixel(static_cast<std::uint8_t>(low), static_cast<std::uint8_t>(high), x);
                const int slow = DecimalDigitMethod(static_cast<std::uint8_t>(low), static_cast<std::uint8_t>(high), x);
                // The && means mismatches is counted only when the two disagree. Every mismatch is
                // counted, but only the first five are reported, which keeps a broken decoder from
                // flooding the output.
                if (fast != slow && ++mismatches <= 5)
                    ADD_FAILURE() << "low " << low << " high " << high << " x " << x << ": " << fast << " vs " << slow;
            }
    EXPECT_EQ(mismatches, 0);
}

// The same comparison through the painting path: a file holding all 65,536
// (low, high) pairs, eight to a pattern, each pattern painted and read back.
TEST(GetTile, PaintsEveryBytePairAsTheDecimalDigitMethodSays) {
    // There are 131,072 bytes: pair i is stored at 2i as (i & 0xFF, i >> 8), so pair 300 holds low
    // 44 and high 1. The 8192 patterns of 16 bytes each hold eight pairs apiece.
    Bytes pairs(2 * 65536);
    for (int i = 0; i < 65536; ++i) {
        pairs[2 * i] = static_cast<std::uint8_t>(i & 0xFF);
        pairs[2 * i + 1] = static_cast<std::uint8_t>(i >> 8);
    }
    TempRomFile file(pairs);
    TileDecoder decoder(file.rom);
    int mismatches = 0;
    for (int k = 0; k < 8192; ++k) {
        // k cycles the quarter through (0,0), (1,0), (0,1), (1,1), so every quarter paints a share
        // of the pairs.
        const int qx = k % 2, qy = (k / 2) % 2;
        // Setting PatternAddr and calling GetTile directly skips the tile-number-to-address step
        // that DrawQuadrant performs, so any 16-byte slot of this file can be drawn.
        decoder.PatternAddr = static_cast<RomOffset>(16 * k);
        decoder.GetTile(qx, qy, decoder.PicTile, 0);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // Pattern k holds pairs 8k to 8k+7, one per row: for k = 3 and y = 2 the row is
                // pair 26, low 26 and high 0.
                const int pair = 8 * k + y;
                const QRgb want = kColour[DecimalDigitMethod(pair & 0xFF, pair >> 8, x)];
                if (decoder.PicTile.pixel(qx * 8 + x, qy * 8 + y) != want && ++mismatches <= 5)
                    ADD_FAILURE() << "pattern " << k << " row " << y << " x " << x;
            }
    }
    EXPECT_EQ(mismatches, 0);
}

// ---- decoder cases, in every quarter ----

struct DecodeCase {
    const char* name;
    Pattern pattern;
    std::vector<std::string> rows;
};

class DecodeCases : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeCases, PaintsThePatternInEveryQuarter) {
    const DecodeCase& c = GetParam();
    // Tile 3's pattern is read from 0x9000 + 16·3, the same address rule the TilePlaces cases show
    // for tiles below 128.
    TempRomFile file(RomWith({{0x9000 + 16 * 3, c.pattern}}));
    TileDecoder decoder(file.rom);
    for (int q = 0; q < 4; ++q) {
        // q / 2 and q % 2 turn q = 0 to 3 into the quarters (0,0), (1,0), (0,1), (1,1).
        decoder.DrawQuadrant(3, q % 2, q / 2);
        EXPECT_EQ(QuarterRows(decoder.PicTile, q % 2, q / 2), c.rows) << "quarter " << q;
    }
    // A typo in a hand-written case is reported by this separate check, not mistaken for a decoder
    // fault.
    EXPECT_EQ(ExpectedRows(c.pattern), c.rows) << "the decimal-digit method disagrees with the case";
}

std::vector<std::string> Same(const char* row) { return std::vector<std::string>(8, row); }

// Every row of the pattern gets the same low and high bytes, so each case's eight rows are
// identical.
Pattern Planes(std::uint8_t low, std::uint8_t high) {
    Pattern p{};
    for (int y = 0; y < 8; ++y) {
        p[2 * y] = low;
        p[2 * y + 1] = high;
    }
    return p;
}

// In LeftLowRightHigh, row 3's low byte 0x80 sets only bit 7 (pixel 0, value 1) and its high byte
// 0x01 sets only bit 0 (pixel 7, value 2). The row reads 10000002, which fixes the bit-to-pixel
// direction.
INSTANTIATE_TEST_SUITE_P(
    Patterns, DecodeCases,
    ::testing::Values(
        DecodeCase{"AllZero", Planes(0, 0), Same("00000000")},
        DecodeCase{"LowPlaneFull", Planes(255, 0), Same("11111111")},
        DecodeCase{"HighPlaneFull", Planes(0, 255), Same("22222222")},
        DecodeCase{"BothPlanesFull", Planes(255, 255), Same("33333333")},
        DecodeCase{"LeftLowRightHigh",
                   Pattern{0, 0, 0, 0, 0, 0, 0x80, 0x01, 0, 0, 0, 0, 0, 0, 0, 0},
                   {"00000000", "00000000", "00000000", "10000002", "00000000", "00000000", "00000000", "00000000"}},
        // Every row different, so rows cannot be swapped or planes crossed unseen.
        DecodeCase{"MixedRows",
                   Pattern{0xB1, 0x63, 0x01, 0x00, 0x00, 0x80, 0xF0, 0x0F, 0x0F, 0xF0, 0xAA, 0x55, 0x55, 0x55, 0x3C,
                           0xC3},
                   {"12310023", "00000001", "20000000", "11112222", "22221111", "12121212", "03030303", "22111122"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct Quarter {
    int qx, qy;
};

class QuarterIsolation : public ::testing::TestWithParam<Quarter> {};

TEST_P(QuarterIsolation, DrawingAQuarterChangesOnlyItsOwnPixels) {
    const auto [qx, qy] = GetParam();
    // Tile 7 is a full low plane and an empty high plane, so every pixel of the drawn quarter must
    // be kColour[1].
    TempRomFile file(RomWith({{0x9000 + 16 * 7, Planes(0xFF, 0x00)}}));
    TileDecoder decoder(file.rom);
    // ASSERT stops the test on a wrong size before the loops read 256 pixels that might not exist.
    ASSERT_EQ(decoder.PicTile.size(), QSize(16, 16));

    decoder.DrawQuadrant(7, qx, qy);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool inside = x / 8 == qx && y / 8 == qy;
            // Every pixel outside the drawn quarter must still hold kScratchBackground, so a fresh
            // decoder's PicTile has to start filled with that colour.
            EXPECT_EQ(decoder.PicTile.pixel(x, y), inside ? kColour[1] : kScratchBackground) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(All, QuarterIsolation, ::testing::Values(Quarter{0, 0}, Quarter{1, 0}, Quarter{0, 1}, Quarter{1, 1}));

// ---- working store and pattern addresses ----

TEST(GetTile, KeepsThePatternBytesInPlaneOrder) {
    Pattern p{};
    // Bytes 0x10 to 0x1F make every position distinct: even indexes carry the low plane and odd
    // indexes the high plane.
    for (int i = 0; i < 16; ++i) p[i] = static_cast<std::uint8_t>(0x10 + i);
    TempRomFile file(RomWith({{0x9050, p}}));
    TileDecoder decoder(file.rom);

    decoder.DrawQuadrant(5, 1, 1);
    // DrawQuadrant leaves the address it read in PatternAddr: tile 5 gives 0x9000 + 16·5.
    EXPECT_EQ(decoder.PatternAddr, 0x9050u);
    const std::array<std::uint8_t, 16> planeOrder = {0x10, 0x12, 0x14, 0x16, 0x18, 0x1A, 0x1C, 0x1E,
                                                     0x11, 0x13, 0x15, 0x17, 0x19, 0x1B, 0x1D, 0x1F};
    // PatternBytes must hold all eight low bytes, then all eight high bytes, not the interleaved
    // file order.
    EXPECT_EQ(decoder.PatternBytes, planeOrder);
}

struct TilePlace {
    int tile;
    RomOffset offset;
};

class TilePlaces : public ::testing::TestWithParam<TilePlace> {};

// Each tile's pattern is the only one placed, so reading any other slot shows as 0xEE rows.
TEST_P(TilePlaces, DrawsThePatternStoredForTheTile) {
    const auto [tile, offset] = GetParam();
    Pattern p{};
    // The values wrap modulo 256 through the cast, so each tile's pattern differs. Tile 1 starts
    // 7, 36, 65.
    for (int i = 0; i < 16; ++i) p[i] = static_cast<std::uint8_t>(tile * 7 + i * 29);
    TempRomFile file(RomWith({{offset, p}}));
    TileDecoder decoder(file.rom);

    decoder.DrawQuadrant(static_cast<std::uint8_t>(tile), 0, 1);
    EXPECT_EQ(decoder.PatternAddr, offset);
    EXPECT_EQ(QuarterRows(decoder.PicTile, 0, 1), ExpectedRows(p));
}

// Tile 127 expects 0x9000 + 127·16. Tile 129 expects 0x8810, which is 0x9000 − 127·16. Tile 255
// expects 0x8FF0, which is 0x9000 − 16.
INSTANTIATE_TEST_SUITE_P(Signed, TilePlaces,
                         ::testing::Values(TilePlace{0, 0x9000}, TilePlace{127, 0x97F0}, TilePlace{128, 0x9800},
                                           TilePlace{129, 0x8810}, TilePlace{255, 0x8FF0}),
                         [](const auto& info) { return "Tile" + std::to_string(info.param.tile); });

// ---- failures ----

TEST(GetTile, ReadFailuresReachTheCaller) {
    TempRomFile file(RomWith({}));
    TileDecoder decoder(file.rom);
    // The hook returns EIO for every read and 0 for any other operation. The constructor has
    // already run, so only the draw meets the failure.
    file.rom.SetFaultHook([](RomIoOp op, long) { return op == RomIoOp::Read ? EIO : 0; });
    // ThrowsRomError must see the EIO from the hook carried in the thrown error.
    EXPECT_TRUE(ThrowsRomError([&] { decoder.DrawQuadrant(1, 0, 0); }, EIO)) << "the failed read";
}

struct BadTarget {
    const char* name;
    int qx, qy;
    QSize size;
    QImage::Format format;
};

class BadTargets : public ::testing::TestWithParam<BadTarget> {};

// The decoder writes scan lines directly; a quarter or canvas it cannot hold is refused untouched.
TEST_P(BadTargets, AreRefusedWithoutPainting) {
    const BadTarget& t = GetParam();
    TempRomFile file(RomWith({}));
    TileDecoder decoder(file.rom);
    QImage canvas(t.size, t.format);
    canvas.fill(Qt::black);
    // A deep copy of the canvas is taken so the final comparison can prove no pixel changed.
    const QImage before = canvas.copy();
    // A valid pattern address leaves the quarter or the canvas as the only reason to refuse.
    decoder.PatternAddr = 0x9000;
    EXPECT_THROW(decoder.GetTile(t.qx, t.qy, canvas, 0), std::invalid_argument);
    // The canvas must be unchanged, so the checks have to run before any scan line is written.
    EXPECT_EQ(canvas, before);
}

// A quarter coordinate outside 0 to 1, an 8×8 canvas that lacks pixels 8 to 15, and a
// one-byte-per-pixel Grayscale8 canvas must all be refused.
INSTANTIATE_TEST_SUITE_P(
    Targets, BadTargets,
    ::testing::Values(BadTarget{"QuarterRight", 2, 0, {16, 16}, QImage::Format_RGB32},
                      BadTarget{"QuarterBelow", 0, 2, {16, 16}, QImage::Format_RGB32},
                      BadTarget{"QuarterNegative", -1, 0, {16, 16}, QImage::Format_RGB32},
                      BadTarget{"CanvasTooSmall", 1, 1, {8, 8}, QImage::Format_RGB32},
                      BadTarget{"CanvasEightBit", 0, 0, {16, 16}, QImage::Format_Grayscale8}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GetTile, PatternCutOffByTheFileEndIsAnError) {
    // Only 8 of the 16 bytes at 0x9000 exist, so the read comes up short.
    TempRomFile file(Bytes(0x9008, 0));  // tile 0's pattern would run to 0x900F
    TileDecoder decoder(file.rom);
    // The error code 0 says a short read carries no errno, unlike the EIO case.
    EXPECT_TRUE(ThrowsRomError([&] { decoder.DrawQuadrant(0, 0, 0); }, 0)) << "a read past the end of the file";
}

}  // namespace
}  // namespace mossgrove
