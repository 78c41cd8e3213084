// A write command reaches the disk whole or leaves the ROM as it was.
#include "model/core/RomWrite.h"
#include "support/GTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

using namespace mossgrove;
using namespace mossgrove::test;

// 256 bytes counting in sevens, in a private temporary file opened through RomFile.
Bytes Counting() {
    Bytes bytes(256);
    // Times 7 wraps modulo 256, so byte 40 holds 280 - 256 = 24; because 7 and 256 share no
    // factor, all 256 bytes differ and a byte put back at the wrong offset would show.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    return bytes;
}

class ScratchRom : public TempRomFile {
public:
    ScratchRom() : TempRomFile(Counting()) {}
    const Bytes& Original() const { return original_; }

private:
    // Built by its own call to Counting, so the tests compare the disk against a copy that nothing
    // in the write can touch.
    Bytes original_ = Counting();
};

// Writes 0xEE over bytes 10..19 and 0xDD over 100..103, one access each.
void WriteBoth(RomFile& rom) {
    for (RomOffset i = 10; i < 20; ++i) rom.WriteByte(i, 0xEE);
    for (RomOffset i = 100; i < 104; ++i) rom.WriteByte(i, 0xDD);
}

// The same 14 bytes WriteBoth writes, 10 from offset 10 and 4 from offset 100, so every byte the
// command changes lies in a range given to WriteAllOrNothing.
const std::vector<RomRange> kRanges = {{10, 10}, {100, 4}};

TEST(WriteAllOrNothing, WritesEveryByteAndFlushes) {
    ScratchRom scratch;
    int flushes = 0;
    // Returning 0 lets each access through; the comparison adds 1 for each flush and 0 for
    // anything else.
    scratch.rom.SetFaultHook([&](RomIoOp op, long) { flushes += op == RomIoOp::Flush; return 0; });
    WriteAllOrNothing(scratch.rom, kRanges, [&] { WriteBoth(scratch.rom); });

    Bytes expected = scratch.Original();
    std::fill(expected.begin() + 10, expected.begin() + 20, 0xEE);
    std::fill(expected.begin() + 100, expected.begin() + 104, 0xDD);
    EXPECT_EQ(scratch.OnDisk(), expected);
    EXPECT_EQ(flushes, 1);
}

struct FailureCase {
    const char* name;
    RomIoOp op;
    long failingCall;  // counted from the first write or flush
    int error;
};

class FailedWrite : public testing::TestWithParam<FailureCase> {};

TEST_P(FailedWrite, PutsTheEarlierBytesBack) {
    const FailureCase& c = GetParam();
    ScratchRom scratch;
    long seen = 0;
    // The && means seen only counts calls of c.op, and post-increment makes failingCall 0 the
    // first one; the fault fires once, so the writes that put bytes back succeed. MidFirstRange
    // fails the 7th write (byte 16), SecondRange the 13th (byte 102).
    scratch.rom.SetFaultHook([&](RomIoOp op, long) { return op == c.op && seen++ == c.failingCall ? c.error : 0; });
    EXPECT_TRUE(ThrowsRomError([&] { WriteAllOrNothing(scratch.rom, kRanges, [&] { WriteBoth(scratch.rom); }); },
                               c.error, "Nothing was changed"));
    EXPECT_EQ(scratch.OnDisk(), scratch.Original());
}

INSTANTIATE_TEST_SUITE_P(Faults, FailedWrite,
                         testing::Values(FailureCase{"FirstWrite", RomIoOp::Write, 0, ENOSPC},
                                         FailureCase{"MidFirstRange", RomIoOp::Write, 6, EIO},
                                         FailureCase{"SecondRange", RomIoOp::Write, 12, EROFS},
                                         FailureCase{"Flush", RomIoOp::Flush, 0, EIO}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WriteAllOrNothing, SaysSoWhenTheBytesCannotBePutBack) {
    ScratchRom scratch;
    long writes = 0;
    // The disk fails for good after five bytes.
    scratch.rom.SetFaultHook([&](RomIoOp op, long) { return op == RomIoOp::Write && writes++ >= 5 ? EIO : 0; });
    EXPECT_TRUE(ThrowsRomError([&] { WriteAllOrNothing(scratch.rom, kRanges, [&] { WriteBoth(scratch.rom); }); },
                               EIO, "could not all be put back"));
}

TEST(WriteAllOrNothing, AFailedSnapshotWritesNothing) {
    ScratchRom scratch;
    bool wrote = false;
    // Only reads fail, so the snapshot taken before the command is what throws, and the command
    // never runs.
    scratch.rom.SetFaultHook([](RomIoOp op, long) { return op == RomIoOp::Read ? EIO : 0; });
    EXPECT_THROW(WriteAllOrNothing(scratch.rom, kRanges, [&] { wrote = true; }), RomError);
    EXPECT_FALSE(wrote);
    EXPECT_EQ(scratch.OnDisk(), scratch.Original());
}

}  // namespace
