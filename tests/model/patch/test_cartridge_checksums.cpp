// The cartridge header's two checksums: known values, the fix that makes both right,
// and the demo cartridge the other tests open.
#include "model/patch/CartridgeChecksums.h"
#include "model/patch/PatchError.h"
#include "demorom/DemoRom.h"
#include "support/ChecksumOracle.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace mossgrove::patch;
using mossgrove::test::HandChecksums;
using mossgrove::test::HandComputed;
using mossgrove::test::HandFixed;

// Fills the image from a linear congruential step and keeps the high byte of each state, whose
// bits repeat far less often than the low ones. The same size and seed always give the same bytes.
QByteArray Image(qsizetype size, quint32 seed) {
    QByteArray rom(size, Qt::Uninitialized);
    quint32 state = seed;
    for (qsizetype i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        rom[i] = static_cast<char>(state >> 24);
    }
    return rom;
}

// Compares field by field, so a failure names the field and the case.
void ExpectReport(const ChecksumReport& actual, const ChecksumReport& expected, const char* name) {
    EXPECT_EQ(actual.storedHeader, expected.storedHeader) << name;
    EXPECT_EQ(actual.computedHeader, expected.computedHeader) << name;
    EXPECT_EQ(actual.storedGlobal, expected.storedGlobal) << name;
    EXPECT_EQ(actual.computedGlobal, expected.computedGlobal) << name;
}

// Converts the hand count into a ChecksumReport, so both overloads share one comparison.
void ExpectReport(const ChecksumReport& actual, const HandChecksums& expected, const char* name) {
    ExpectReport(actual,
                 ChecksumReport{expected.storedHeader, expected.computedHeader, expected.storedGlobal,
                                expected.computedGlobal},
                 name);
}

TEST(CartridgeChecksums, KnownValues) {
    struct Case {
        const char* name;
        std::function<QByteArray()> make;
        ChecksumReport expected;
        bool headerOk;
        bool globalOk;
    };
    // Zeros with the header checksum 0xE7 and, high byte first, the global sum 0x00E7 stored.
    const auto zerosWith = [](char header, char globalHigh, char globalLow) {
        // 0x150 bytes is the smallest size CheckChecksums accepts. The stored header checksum sits
        // at 0x14D and the global sum at 0x14E and 0x14F.
        QByteArray rom(0x150, '\0');
        rom[0x14D] = header;
        rom[0x14E] = globalHigh;
        rom[0x14F] = globalLow;
        return rom;
    };
    // Worked numbers for "title only": the title bytes sum to 742 = 0x2E6, which is the global
    // sum, and the header checksum is 0 - 742 - 25, which is 1 modulo 256. For "counting bytes",
    // header bytes 0x134 to 0x14C hold 0x34 to 0x4C and sum to 1600, and 0 - 1600 - 25 is 0xA7
    // modulo 256.
    const Case cases[] = {
        // 25 header bytes of 0: 0 - 25 = 0xE7.
        {"all zero", [] { return QByteArray(0x150, '\0'); }, {0x00, 0xE7, 0x0000, 0x0000}, false, true},
        // Each 0xFF step subtracts 0x100; 334 bytes of 0xFF sum to 85170 = 0x14CB2.
        {"all 0xFF", [] { return QByteArray(0x150, '\xFF'); }, {0xFF, 0x00, 0xFFFF, 0x4CB2}, false, false},
        {"title only",
         [] {
             QByteArray rom(0x150, '\0');
             rom.replace(0x134, 10, "MOSSGROVE!");
             return rom;
         },
         {0x00, 0x01, 0x0000, 0x02E6}, false, false},
        // byte i holds i & 0xFF: the stored header byte 0x4D counts in the global sum.
        {"counting bytes, 32 KiB",
         [] {
             QByteArray rom(0x8000, '\0');
             for (qsizetype i = 0; i < rom.size(); ++i)
                 rom[i] = static_cast<char>(i & 0xFF);
             return rom;
         },
         {0x4D, 0xA7, 0x4E4F, 0xBF63}, false, false},
        {"zeros, both right", [&] { return zerosWith('\xE7', 0x00, '\xE7'); }, {0xE7, 0xE7, 0x00E7, 0x00E7}, true, true},
        {"zeros, global bytes swapped", [&] { return zerosWith('\xE7', '\xE7', 0x00); }, {0xE7, 0xE7, 0xE700, 0x00E7},
         true, false},
        // The global sum counts the stored header byte, right or wrong: 0xE6 + 0x00E6.
        {"zeros, header one low", [&] { return zerosWith('\xE6', 0x00, '\xE6'); }, {0xE6, 0xE7, 0x00E6, 0x00E6}, false,
         true},
    };
    // Each case is checked against its table row, and the row against the separate HandComputed
    // count, so a wrong value in either the code or the table shows.
    for (const Case& c : cases) {
        const QByteArray rom = c.make();
        const ChecksumReport report = CheckChecksums(rom);
        ExpectReport(report, c.expected, c.name);
        ExpectReport(c.expected, HandComputed(rom), c.name);
        EXPECT_EQ(report.headerOk(), c.headerOk) << c.name;
        EXPECT_EQ(report.globalOk(), c.globalOk) << c.name;
    }
}

// Sizes run from the 0x150 minimum and one byte more up to 256 KiB, each with three seeds.
TEST(CartridgeChecksums, AgreeWithAByteByByteCount) {
    for (const qsizetype size : {qsizetype{0x150}, qsizetype{0x151}, qsizetype{0x8000}, qsizetype{0x40000}})
        for (const quint32 seed : {1u, 2u, 3u}) {
            const QByteArray rom = Image(size, seed);
            const ChecksumReport report = CheckChecksums(rom);
            ExpectReport(report, HandComputed(rom), "generated image");
            // Judged by bytes put in place by hand: right once the counted bytes are stored, wrong one off.
            const QByteArray right = HandFixed(rom);
            EXPECT_TRUE(CheckChecksums(right).headerOk());
            EXPECT_TRUE(CheckChecksums(right).globalOk());
            QByteArray wrongHeader = right;
            // Raising the stored header byte by one makes it wrong. That byte also counts in the
            // global sum, so only headerOk is checked here.
            wrongHeader[0x14D] = static_cast<char>(right[0x14D] + 1);
            EXPECT_FALSE(CheckChecksums(wrongHeader).headerOk());
            QByteArray wrongGlobal = right;
            // The global sum leaves out its own two bytes, so flipping a bit of 0x14E changes only
            // the stored global value and leaves the header checksum right.
            wrongGlobal[0x14E] = static_cast<char>(right[0x14E] ^ 0x01);
            EXPECT_TRUE(CheckChecksums(wrongGlobal).headerOk());
            EXPECT_FALSE(CheckChecksums(wrongGlobal).globalOk());
        }
}

TEST(CartridgeChecksums, ImageShorterThanTheHeaderIsRefused) {
    // 0x14F is 335 bytes, one short of the 0x150 that reaches past the last checksum byte.
    for (const qsizetype size : {qsizetype{0}, qsizetype{0x14D}, qsizetype{0x14F}}) {
        const QByteArray rom(size, '\0');
        EXPECT_THROW(CheckChecksums(rom), PatchError) << size;
        EXPECT_THROW(FixedChecksumBytes(rom), PatchError) << size;
        // FixChecksums must refuse before touching the copy, which is compared with the original
        // afterwards.
        QByteArray copy = rom;
        EXPECT_THROW(FixChecksums(copy), PatchError) << size;
        EXPECT_EQ(copy, rom);
    }
    // The message must quote the size it was given, 335 bytes for 0x14F.
    try {
        CheckChecksums(QByteArray(0x14F, '\0'));
    } catch (const PatchError& error) {
        EXPECT_TRUE(error.message().contains("335 bytes")) << error.what();
    }
    EXPECT_NO_THROW(CheckChecksums(QByteArray(0x150, '\0')));
}

TEST(CartridgeChecksums, FixChangesOnlyTheChecksumBytesAndMakesBothRight) {
    for (const qsizetype size : {qsizetype{0x150}, qsizetype{0x8000}, qsizetype{0x10000}})
        for (const quint32 seed : {11u, 12u, 13u, 14u}) {
            const QByteArray before = Image(size, seed);
            // The images are required to start with at least one wrong checksum, so the fix has
            // something to do; a seed that happened to be right would stop the case.
            ASSERT_FALSE(CheckChecksums(before).headerOk() && CheckChecksums(before).globalOk());
            // The three bytes are the header checksum, then the global sum's high and low bytes,
            // matching 0x14D to 0x14F as the checks below show.
            const std::array<quint8, 3> bytes = FixedChecksumBytes(before);
            EXPECT_EQ(bytes, mossgrove::test::HandFixedBytes(before));

            QByteArray rom = before;
            FixChecksums(rom);
            ASSERT_EQ(rom.size(), before.size());
            // Every byte outside 0x14D to 0x14F must be untouched by the fix.
            for (qsizetype i = 0; i < rom.size(); ++i)
                if (i < 0x14D || i > 0x14F) {
                    ASSERT_EQ(rom[i], before[i]) << "offset " << i;
                }
            EXPECT_EQ(static_cast<quint8>(rom[0x14D]), bytes[0]);
            EXPECT_EQ(static_cast<quint8>(rom[0x14E]), bytes[1]);
            EXPECT_EQ(static_cast<quint8>(rom[0x14F]), bytes[2]);

            // Judged by the independent count too: the global sum counts the new header byte.
            const HandChecksums report = HandComputed(rom);
            EXPECT_EQ(report.storedHeader, report.computedHeader);
            EXPECT_EQ(report.storedGlobal, report.computedGlobal);
            EXPECT_TRUE(CheckChecksums(rom).headerOk());
            EXPECT_TRUE(CheckChecksums(rom).globalOk());

            // A second fix must change nothing, since the new header byte was already counted in
            // the global sum the first time.
            QByteArray again = rom;
            FixChecksums(again);
            EXPECT_EQ(again, rom) << "fixing a fixed image changes nothing";
        }
}

// Other tests open the demo ROM, so its checksums must agree both with CheckChecksums and with the
// hand count.
TEST(CartridgeChecksums, DemoRomHeaderAndGlobalChecksumsAreRight) {
    const std::vector<std::uint8_t> bytes = mossgrove::demo::BuildDemoRom();
    const QByteArray rom(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    const ChecksumReport report = CheckChecksums(rom);
    EXPECT_TRUE(report.headerOk());
    EXPECT_TRUE(report.globalOk());
    ExpectReport(report, HandComputed(rom), "demo rom");
}

}  // namespace
