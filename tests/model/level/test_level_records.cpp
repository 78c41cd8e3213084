// Level maps and headers moved between a private copy of the demo ROM and the
// editor, one byte per access, touching nothing outside their own bytes.
#include "model/core/RomFile.h"
#include "demorom/DemoRom.h"
#include "model/level/LevelRecords.h"
#include "support/GTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace mossgrove {
namespace {

using test::Bytes;
using test::ThrowsRomError;

// The demo ROM in a private temporary file, opened through RomFile.
class LevelRecordsTest : public ::testing::Test {
protected:
    // The file as it is on disk now, read apart from the RomFile under test.
    Bytes OnDisk() const { return file_.OnDisk(); }

    // Every byte except [first, first + count) is as the demo ROM had it.
    void ExpectOnlyChanged(RomOffset first, int count) const {
        // Reads the whole file again, so only bytes that have reached the disk are seen. A size
        // mismatch stops the check before either buffer is indexed past its end.
        const Bytes now = OnDisk();
        ASSERT_EQ(now.size(), original_.size());
        for (std::size_t i = 0; i < now.size(); ++i) {
            // Bytes in the allowed range are skipped but not required to differ, so callers check
            // those contents themselves.
            if (i >= first && i < first + static_cast<std::size_t>(count)) continue;
            ASSERT_EQ(now[i], original_[i]) << "byte at 0x" << std::hex << i << " changed";
        }
    }

    // Members initialise in declaration order, so file_ exists before path_ and rom_ take
    // references into it; moving file_ below them would bind them to an unbuilt object.
    test::TempRomFile file_{demo::BuildDemoRom()};
    const std::string& path_ = file_.Path();
    // A second build, kept apart from the file, is the reference every comparison uses and is
    // never written to.
    const Bytes original_ = demo::BuildDemoRom();
    RomFile& rom_ = file_.rom;
};

// Expected inclusive first and last ROM offsets of one level's map and header.
struct LevelPlace {
    int level;
    RomOffset mapFirst, mapLast, headerFirst, headerLast;
};

// Parameterised fixture: each LevelPlace runs against its own fresh copy of the demo ROM.
class LevelPlaces : public LevelRecordsTest, public ::testing::WithParamInterface<LevelPlace> {};

TEST_P(LevelPlaces, ReadsTheLevelsOwnBytes) {
    const LevelPlace& p = GetParam();
    // Maps lie 72 bytes apart from 0x60AD and headers 14 bytes apart from 0x7900. For level 86
    // that gives 0x60AD + 85 * 72 = 0x7895 and 0x7900 + 85 * 14 = 0x7DA6.
    EXPECT_EQ(LevelMapOffset(kLevelMapTable, p.level), p.mapFirst);
    EXPECT_EQ(LevelMapOffset(kLevelMapTable, p.level) + kLevelMapSize - 1, p.mapLast);
    EXPECT_EQ(LevelHeaderOffset(kLevelHeaderTable, p.level), p.headerFirst);
    EXPECT_EQ(LevelHeaderOffset(kLevelHeaderTable, p.level) + kLevelHeaderSize - 1, p.headerLast);

    // The read goes through the RomFile and is compared with the separate reference, so it must
    // return exactly this level's table bytes and not a neighbour's. The four-iterator std::equal
    // also fails on a length mismatch.
    const LevelMap map = ReadLevelMap(rom_, kLevelMapTable, p.level);
    EXPECT_TRUE(std::equal(map.begin(), map.end(), original_.begin() + p.mapFirst, original_.begin() + p.mapLast + 1));
    const LevelHeader header = ReadLevelHeader(rom_, kLevelHeaderTable, p.level);
    EXPECT_TRUE(std::equal(header.bytes.begin(), header.bytes.end(), original_.begin() + p.headerFirst,
                           original_.begin() + p.headerLast + 1));
}

// The first and last levels pin both ends of each table; the lambda names the runs Level1 and
// Level86.
INSTANTIATE_TEST_SUITE_P(FirstAndLast, LevelPlaces,
                         ::testing::Values(LevelPlace{1, 0x60AD, 0x60F4, 0x7900, 0x790D},
                                           LevelPlace{86, 0x7895, 0x78DC, 0x7DA6, 0x7DB3}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

// Nine cells per row: CellIndex(x, y) is y * 9 + x. The bottom-right cell (8, 7) is 63 + 8 = 71,
// the last of the 72 map bytes.
TEST(LevelGrid, CellsLieRowByRow) {
    EXPECT_EQ(CellIndex(0, 0), 0);
    EXPECT_EQ(CellIndex(8, 0), 8);
    EXPECT_EQ(CellIndex(0, 1), 9);
    EXPECT_EQ(CellIndex(8, 7), 71);
}

TEST(LevelGrid, HeaderFieldsNameTheirBytes) {
    // The three fields land on bytes 13, 0 and 8. A header with only those set is not null, while
    // one whose every byte is 255 is.
    LevelHeader header;
    header[PowerUpType] = 1;
    header[BallFlag] = 128;
    header[SnoopyY] = 7;
    EXPECT_EQ(header.bytes[13], 1);
    EXPECT_EQ(header.bytes[0], 128);
    EXPECT_EQ(header.bytes[8], 7);
    EXPECT_FALSE(header.IsNull());
    header.bytes.fill(255);
    EXPECT_TRUE(header.IsNull());
}

TEST_F(LevelRecordsTest, MapWrittenReadsBackAndTouchesNothingElse) {
    LevelMap map{};
    // 255 - 3 * i runs 255, 252, … down to 42 at i = 71, every value cast to a byte.
    for (int i = 0; i < kLevelMapSize; ++i) map[i] = static_cast<std::uint8_t>(255 - 3 * i);  // unlike the demo's
    // Puts a known value in the last cell, so the on-disk check below can find it at first + 71.
    map[CellIndex(8, 7)] = 0xA5;
    WriteLevelMap(rom_, kLevelMapTable, 40, map);

    EXPECT_EQ(ReadLevelMap(rom_, kLevelMapTable, 40), map);
    // Level 40 starts 39 maps after level 1: 0x60AD + 72 * 39 = 0x6BA5.
    const RomOffset first = 0x60AD + 72 * 39;
    EXPECT_EQ(OnDisk()[first + 71], 0xA5);
    ExpectOnlyChanged(first, kLevelMapSize);
}

TEST_F(LevelRecordsTest, HeaderWrittenReadsBackAndTouchesNothingElse) {
    LevelHeader header;
    for (int i = 0; i < kLevelHeaderSize; ++i) header.bytes[i] = static_cast<std::uint8_t>(0xC0 + i);
    // Level 86 holds the last header in the table, so a write running long would show in the byte
    // after 0x7DB3.
    WriteLevelHeader(rom_, kLevelHeaderTable, 86, header);

    // The read-back goes through the same RomFile, and ExpectOnlyChanged then checks the disk
    // itself.
    EXPECT_EQ(ReadLevelHeader(rom_, kLevelHeaderTable, 86), header);
    ExpectOnlyChanged(0x7DA6, kLevelHeaderSize);
}

TEST_F(LevelRecordsTest, OnByteRunsAfterEachByteIsOnDisk) {
    LevelMap map{};
    // Inverting each of level 1's bytes makes every new byte differ from the old one, so each
    // callback can tell a written byte from an unwritten one.
    for (int i = 0; i < kLevelMapSize; ++i) map[i] = static_cast<std::uint8_t>(original_[0x60AD + i] ^ 0xFF);

    std::vector<int> calls;
    // k counts the bytes written so far, from 1 up to 72, and the callback reads the disk while
    // the write is still in progress.
    WriteLevelMap(rom_, kLevelMapTable, 1, map, [&](int k) {
        calls.push_back(k);
        const Bytes now = OnDisk();
        // Byte k - 1 is written already, byte k not yet.
        EXPECT_EQ(now[0x60AD + k - 1], map[k - 1]) << "onByte(" << k << ")";
        // After the last byte there is no unwritten byte left to compare.
        if (k < kLevelMapSize) {
            EXPECT_EQ(now[0x60AD + k], original_[0x60AD + k]) << "onByte(" << k << ")";
        }
    });

    // The calls must come in order, one per byte, with none skipped or repeated.
    std::vector<int> expected(kLevelMapSize);
    for (int k = 1; k <= kLevelMapSize; ++k) expected[k - 1] = k;
    EXPECT_EQ(calls, expected);
}

TEST_F(LevelRecordsTest, MapWriteFailingPartWayReachesTheCaller) {
    constexpr int kFailingWrite = 30;  // the 31st byte
    // The hook sees each write on this RomFile with its running index. Returning ENOSPC for index
    // 30 makes the 31st write fail, and every other write gets 0.
    rom_.SetFaultHook([](RomIoOp op, long index) { return op == RomIoOp::Write && index == kFailingWrite ? ENOSPC : 0; });
    LevelMap map{};
    map.fill(0x5A);

    std::vector<int> calls;
    // ThrowsRomError checks both that a RomError escapes and that it carries ENOSPC.
    EXPECT_TRUE(ThrowsRomError([&] { WriteLevelMap(rom_, kLevelMapTable, 2, map, [&](int k) { calls.push_back(k); }); },
                               ENOSPC));
    // Bytes before the failure were written and announced; none after it.
    EXPECT_EQ(calls.size(), static_cast<std::size_t>(kFailingWrite));
    // Level 2's map follows level 1's 72 bytes.
    const RomOffset first = 0x60AD + 72;
    const Bytes now = OnDisk();
    for (int i = 0; i < kLevelMapSize; ++i)
        EXPECT_EQ(now[first + i], i < kFailingWrite ? 0x5A : original_[first + i]) << "cell " << i;
    // With the loop above, this requires the 30 written bytes to hold 0x5A and every byte outside
    // them to be unchanged.
    ExpectOnlyChanged(first, kFailingWrite);
}

TEST_F(LevelRecordsTest, HeaderWriteFailureReachesTheCaller) {
    // Fails the sixth header write, index 5, so at most the first five bytes of level 3's header
    // may change.
    rom_.SetFaultHook([](RomIoOp op, long index) { return op == RomIoOp::Write && index == 5 ? EIO : 0; });
    LevelHeader header;
    header.bytes.fill(7);
    EXPECT_THROW(WriteLevelHeader(rom_, kLevelHeaderTable, 3, header), RomError);
    // Level 3's header is two 14-byte headers past 0x7900, at 0x791C.
    ExpectOnlyChanged(0x7900 + 14 * 2, 5);
}

TEST_F(LevelRecordsTest, ReadFailureReachesTheCaller) {
    // Index 71 is the last of the 72 map reads, so the error comes after 71 good reads and must
    // still reach the caller.
    rom_.SetFaultHook([](RomIoOp op, long index) { return op == RomIoOp::Read && index == 71 ? EIO : 0; });
    EXPECT_TRUE(ThrowsRomError([&] { ReadLevelMap(rom_, kLevelMapTable, 5); }, EIO));
}

TEST_F(LevelRecordsTest, HeaderCutOffByTheFileEndIsAnError) {
    // The file is cut through its path, behind the open RomFile, so it now ends five bytes into
    // level 1's header.
    std::filesystem::resize_file(path_, 0x7900 + 5);
    // The expected code is 0, unlike the errno values the fault-hook cases expect.
    EXPECT_TRUE(ThrowsRomError([&] { ReadLevelHeader(rom_, kLevelHeaderTable, 1); }, 0))
        << "a read past the end of the file";
}

}  // namespace
}  // namespace mossgrove
