// The ROM file layer: where the game keeps its data, how a ROM is opened, and
// that every byte goes straight to and from the disk with failures reported.
#include "model/core/RomFile.h"
#include "model/core/RomLayout.h"
#include "support/GTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace mossgrove;
using namespace mossgrove::test;
namespace fs = std::filesystem;

// ---------------------------------------------------------------- layout

struct OffsetCase {
    const char* name;
    RomOffset actual;
    RomOffset expected;
};

class OffsetFunctions : public testing::TestWithParam<OffsetCase> {};

TEST_P(OffsetFunctions, MatchTheGamesLayout) {
    EXPECT_EQ(GetParam().actual, GetParam().expected) << std::hex << "got 0x" << GetParam().actual << ", want 0x"
                                                      << GetParam().expected;
}

INSTANTIATE_TEST_SUITE_P(
    Layout, OffsetFunctions,
    testing::Values(
        OffsetCase{"Metatile0", MetatileOffset(0), 0x3CFE},
        OffsetCase{"Metatile8", MetatileOffset(8), 0x3D1E},
        // Metatile 9 is read from and written to entry 32; entry 9 is never used.
        OffsetCase{"Metatile9SharesEntry32", MetatileOffset(9), 0x3D7E},
        OffsetCase{"Metatile10", MetatileOffset(10), 0x3D26},
        OffsetCase{"Metatile32", MetatileOffset(32), 0x3D7E},
        OffsetCase{"Metatile255", MetatileOffset(255), 0x40FA},
        OffsetCase{"Pattern0", PatternOffset(0), 0x9000},
        OffsetCase{"Pattern1", PatternOffset(1), 0x9010},
        OffsetCase{"Pattern127", PatternOffset(127), 0x97F0},
        // 128 wraps to +128, not -128: the one tile past the end of the signed block.
        OffsetCase{"Pattern128", PatternOffset(128), 0x9800},
        OffsetCase{"Pattern129", PatternOffset(129), 0x8810},
        OffsetCase{"Pattern255", PatternOffset(255), 0x8FF0},
        OffsetCase{"LevelMap1", LevelMapOffset(kLevelMapTable, 1), 0x60AD},
        OffsetCase{"LevelMap2", LevelMapOffset(kLevelMapTable, 2), 0x60F5},
        OffsetCase{"LevelMap86", LevelMapOffset(kLevelMapTable, 86), 0x7895},
        OffsetCase{"LevelHeader1", LevelHeaderOffset(kLevelHeaderTable, 1), 0x7900},
        OffsetCase{"LevelHeader2", LevelHeaderOffset(kLevelHeaderTable, 2), 0x790E},
        OffsetCase{"LevelHeader86", LevelHeaderOffset(kLevelHeaderTable, 86), 0x7DA6},
        // The last byte the editor writes, and the file size that holds every byte it reads.
        OffsetCase{"LastHeaderByte", LevelHeaderOffset(kLevelHeaderTable, 86) + kLevelHeaderSize - 1, 0x7DB3},
        OffsetCase{"LastPatternByte", PatternOffset(128) + kTilePatternSize - 1, 0x980F},
        OffsetCase{"MinimumRomSize", kMinimumRomSize, 0x9810}),
    [](const testing::TestParamInfo<OffsetCase>& info) { return std::string(info.param.name); });

TEST(OffsetFunctionsRange, EveryPatternLiesInsideThePatternBlock) {
    for (int tile = 0; tile < 256; ++tile) {
        EXPECT_GE(PatternOffset(tile), kTilePatternsFirst) << "tile " << tile;
        EXPECT_LE(PatternOffset(tile) + kTilePatternSize - 1, kTilePatternsLast) << "tile " << tile;
    }
}

// ---------------------------------------------------------------- the file

// A private folder per test, removed afterwards.
class RomFileTest : public testing::Test {
protected:
    fs::path Write(const Bytes& bytes, const std::string& name = "rom.gb") const { return folder_.Write(bytes, name); }
    static Bytes ReadBack(const fs::path& path) { return ReadFileBytes(path); }

    // A file of `size` bytes counting up, with the game's identification in place when it fits.
    static Bytes Image(std::size_t size) {
        Bytes bytes(size);
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
        for (int i = 0; i < kIdentLength && kIdentOffset + i < size; ++i) bytes[kIdentOffset + i] = kIdentText[i];
        return bytes;
    }

    TempFolder folder_;
    const fs::path& dir_ = folder_.Path();
};

TEST_F(RomFileTest, OpensAnExistingFileForReadingAndWriting) {
    RomFile rom;
    EXPECT_FALSE(rom.IsOpen());
    rom.RomPath = Write(Image(0x200)).string();
    ASSERT_EQ(rom.Open(), OpenOutcome::Opened);
    EXPECT_TRUE(rom.IsOpen());
    EXPECT_EQ(rom.Size(), 0x200u);
    rom.Close();
    EXPECT_FALSE(rom.IsOpen());
    rom.Close();  // closing twice is harmless
    EXPECT_FALSE(rom.IsOpen());
}

// An open that is refused leaves nothing open and the folder as it was: a path
// that names no file, or a file the system will not open. The tests run as root,
// which ignores permission bits; the hook makes the read-write open fail the way
// it would for an ordinary user.
enum class Target { Missing, Empty, Directory, File };

struct RefusedCase {
    const char* name;
    Target target;
    int error;  // what the hook makes the open fail with; 0: no hook
    OpenOutcome expected;
};

class RomFileRefused : public RomFileTest, public testing::WithParamInterface<RefusedCase> {};

TEST_P(RomFileRefused, LeavesNothingOpenAndTheFolderAsItWas) {
    const RefusedCase& c = GetParam();
    RomFile rom;
    std::vector<std::pair<RomIoOp, long>> calls;
    if (c.error != 0)
        rom.SetFaultHook([&](RomIoOp op, long index) {
            calls.emplace_back(op, index);
            return op == RomIoOp::Open ? c.error : 0;
        });
    switch (c.target) {
    case Target::Missing: rom.RomPath = (dir_ / "no-such.gb").string(); break;
    case Target::Empty: rom.RomPath.clear(); break;
    case Target::Directory: rom.RomPath = dir_.string(); break;
    case Target::File: rom.RomPath = Write(Image(0x200)).string(); break;
    }
    EXPECT_EQ(rom.Open(), c.expected);
    EXPECT_FALSE(rom.IsOpen());
    if (c.target == Target::File) {
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0], std::make_pair(RomIoOp::Open, 0L));
        EXPECT_EQ(ReadBack(rom.RomPath), Image(0x200));
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1) << "the open created a file";
    } else {
        EXPECT_TRUE(fs::is_empty(dir_)) << "the open created a file";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Opens, RomFileRefused,
    testing::Values(RefusedCase{"MissingFile", Target::Missing, 0, OpenOutcome::CannotOpen},
                    RefusedCase{"EmptyPath", Target::Empty, 0, OpenOutcome::CannotOpen},
                    RefusedCase{"Directory", Target::Directory, 0, OpenOutcome::CannotOpen},
                    RefusedCase{"PermissionDenied", Target::File, EACCES, OpenOutcome::ReadOnly},
                    RefusedCase{"ReadOnlyFileSystem", Target::File, EROFS, OpenOutcome::ReadOnly},
                    RefusedCase{"IoError", Target::File, EIO, OpenOutcome::CannotOpen}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST_F(RomFileTest, SecondOpenIsRefusedAndKeepsTheFirstFile) {
    Bytes first = Image(0x200);
    first[0x10] = 0xA1;
    Bytes second = Image(0x200);
    second[0x10] = 0xB2;
    RomFile rom;
    const std::string firstPath = Write(first, "first.gb").string();
    rom.RomPath = firstPath;
    ASSERT_EQ(rom.Open(), OpenOutcome::Opened);
    EXPECT_EQ(rom.OpenPath(), firstPath);
    const std::string secondPath = Write(second, "second.gb").string();
    rom.RomPath = secondPath;
    EXPECT_EQ(rom.Open(), OpenOutcome::AlreadyOpen);
    EXPECT_TRUE(rom.IsOpen());
    EXPECT_EQ(rom.RomPath, secondPath);
    EXPECT_EQ(rom.ReadByte(0x10), 0xA1) << "the refused open replaced the open file";
    EXPECT_EQ(rom.OpenPath(), firstPath) << "messages about the open file must name it";
    rom.Close();
    EXPECT_EQ(rom.OpenPath(), "");
}

TEST_F(RomFileTest, ReopensAfterClose) {
    RomFile rom;
    rom.RomPath = Write(Image(0x200)).string();
    ASSERT_EQ(rom.Open(), OpenOutcome::Opened);
    rom.Close();
    EXPECT_EQ(rom.Open(), OpenOutcome::Opened);
    EXPECT_TRUE(rom.IsOpen());
}

TEST_F(RomFileTest, EveryByteGoesStraightToTheDisk) {
    const fs::path path = Write(Image(0x200));
    RomFile rom;
    rom.RomPath = path.string();
    ASSERT_EQ(rom.Open(), OpenOutcome::Opened);

    const struct {
        RomOffset offset;
        std::uint8_t value;
    } writes[] = {{0x000, 0xFF}, {0x135, 0x00}, {0x1FF, 0x5A}, {0x100, 0x80}};
    Bytes expected = Image(0x200);
    for (const auto& w : writes) {
        rom.WriteByte(w.offset, w.value);
        expected[w.offset] = w.value;
        // A fresh reader, with no part in this RomFile, sees the byte at once: nothing is held back.
        EXPECT_EQ(ReadBack(path), expected) << "after writing offset " << w.offset;
        EXPECT_EQ(rom.ReadByte(w.offset), w.value);
    }

    // And a change made behind the editor's back is what the next read returns: nothing is cached.
    Bytes changed = expected;
    changed[0x42] = static_cast<std::uint8_t>(~changed[0x42]);
    std::fstream(path, std::ios::binary | std::ios::in | std::ios::out).seekp(0x42).put(static_cast<char>(changed[0x42]));
    EXPECT_EQ(rom.ReadByte(0x42), changed[0x42]);
    EXPECT_EQ(fs::file_size(path), 0x200u);
}

TEST_F(RomFileTest, ReadingPastTheEndThrowsWithErrorNumberZero) {
    RomFile rom;
    rom.RomPath = Write(Image(0x200)).string();
    ASSERT_EQ(rom.Open(), OpenOutcome::Opened);
    EXPECT_EQ(rom.ReadByte(0x1FF), Image(0x200)[0x1FF]);
    for (RomOffset offset : {RomOffset{0x200}, RomOffset{0x980F}})
        EXPECT_TRUE(ThrowsRomError([&] { rom.ReadByte(offset); }, 0)) << "read at " << offset;
    // A block read that runs off the end fails as a whole too.
    std::uint8_t block[4] = {};
    EXPECT_TRUE(ThrowsRomError([&] { rom.ReadBytes(0x1FE, block); }, 0)) << "block read past the end";
}

TEST_F(RomFileTest, AccessWithoutAnOpenFileThrows) {
    RomFile rom;
    EXPECT_THROW(rom.ReadByte(0), RomError);
    EXPECT_THROW(rom.WriteByte(0, 1), RomError);
}

struct IoFaultCase {
    const char* name;
    RomIoOp op;
    int injected;        // what the hook returns for the second call of `op`
    int expectedErrno;
};

class RomFileIoFault : public RomFileTest, public testing::WithParamInterface<IoFaultCase> {};

// The first access of the kind goes through; the second fails and must be
// reported with the system's error, and must not reach the file.
TEST_P(RomFileIoFault, ThrowsRomErrorAndLeavesTheFileAlone) {
    const IoFaultCase& c = GetParam();
    const fs::path path = Write(Image(0x200));
    RomFile rom;
    rom.SetFaultHook([&](RomIoOp op, long index) { return op == c.op && index == 1 ? c.injected : 0; });
    rom.RomPath = path.string();
    ASSERT_EQ(rom.Open(), OpenOutcome::Opened);

    Bytes expected = Image(0x200);
    if (c.op == RomIoOp::Write) {
        rom.WriteByte(0x10, 0xEE);
        expected[0x10] = 0xEE;
        EXPECT_TRUE(ThrowsRomError([&] { rom.WriteByte(0x11, 0xDD); }, c.expectedErrno)) << "the failed write";
    } else {
        EXPECT_EQ(rom.ReadByte(0x10), expected[0x10]);
        EXPECT_TRUE(ThrowsRomError([&] { rom.ReadByte(0x11); }, c.expectedErrno)) << "the failed read";
    }
    EXPECT_EQ(ReadBack(path), expected);
    EXPECT_TRUE(rom.IsOpen());
    // The fault was one call; the next access works again.
    EXPECT_EQ(rom.ReadByte(0x11), expected[0x11]);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, RomFileIoFault,
    testing::Values(IoFaultCase{"WriteIoError", RomIoOp::Write, EIO, EIO},
                    IoFaultCase{"WriteDiskFull", RomIoOp::Write, ENOSPC, ENOSPC},
                    // pwrite returns 0: nothing reached the file, and no errno says so.
                    IoFaultCase{"WritePutsNothing", RomIoOp::Write, kShortWrite, ENOSPC},
                    IoFaultCase{"ReadIoError", RomIoOp::Read, EIO, EIO},
                    IoFaultCase{"ReadComesBackShort", RomIoOp::Read, kShortRead, 0}),
    [](const testing::TestParamInfo<IoFaultCase>& info) { return std::string(info.param.name); });

TEST_F(RomFileTest, FailedFlushIsReported) {
    RomFile rom;
    rom.SetFaultHook([](RomIoOp op, long) { return op == RomIoOp::Flush ? EIO : 0; });
    rom.RomPath = Write(Image(0x200)).string();
    ASSERT_EQ(rom.Open(), OpenOutcome::Opened);
    EXPECT_TRUE(ThrowsRomError([&] { rom.Flush(); }, EIO)) << "the failed flush";
}

// ---------------------------------------------------------------- identification

struct IdentCase {
    const char* name;
    std::size_t size;
    int changedByte;  // index 0..5 into "SNOOPY" to spoil, or -1
    bool matches;
    long reads;       // single-byte reads made before the answer
};

class Identification : public RomFileTest, public testing::WithParamInterface<IdentCase> {};

TEST_P(Identification, ComparesByteByByteAndStopsAtTheFirstMismatch) {
    const IdentCase& c = GetParam();
    Bytes bytes = Image(c.size);
    if (c.changedByte >= 0) bytes[kIdentOffset + c.changedByte] ^= 0x20;  // same letter, other case
    RomFile rom;
    long reads = 0;
    rom.SetFaultHook([&](RomIoOp op, long) {
        if (op == RomIoOp::Read) ++reads;
        return 0;
    });
    rom.RomPath = Write(bytes).string();
    ASSERT_EQ(rom.Open(), OpenOutcome::Opened);
    EXPECT_EQ(HasGameIdentification(rom), c.matches);
    EXPECT_EQ(reads, c.reads);
    EXPECT_TRUE(rom.IsOpen()) << "identification alone must not close the file";
}

INSTANTIATE_TEST_SUITE_P(
    Files, Identification,
    testing::Values(IdentCase{"Matches", 0x200, -1, true, 6},
                    IdentCase{"ExactlyLongEnough", 0x13A, -1, true, 6},
                    IdentCase{"FirstByteDiffers", 0x200, 0, false, 1},
                    IdentCase{"SixthByteDiffers", 0x200, 5, false, 6},
                    IdentCase{"ThirdByteDiffers", 0x200, 2, false, 3},
                    IdentCase{"EndsInsideTheTitle", 0x137, -1, false, 4},
                    IdentCase{"EndsBeforeTheTitle", 0x100, -1, false, 1},
                    IdentCase{"EmptyFile", 0, -1, false, 1}),
    [](const testing::TestParamInfo<IdentCase>& info) { return std::string(info.param.name); });

TEST_F(RomFileTest, IdentificationPassesOnRealReadErrors) {
    RomFile rom;
    rom.SetFaultHook([](RomIoOp op, long index) { return op == RomIoOp::Read && index == 2 ? EIO : 0; });
    rom.RomPath = Write(Image(0x200)).string();
    ASSERT_EQ(rom.Open(), OpenOutcome::Opened);
    EXPECT_TRUE(ThrowsRomError([&] { HasGameIdentification(rom); }, EIO)) << "an I/O error was taken for a wrong file";
}

}  // namespace
