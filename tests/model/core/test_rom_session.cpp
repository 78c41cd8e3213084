// The ROM session: what opening a file comes to, and the one door for writes:
// all or nothing, behind the first-write guard that is asked once per opened
// file, announcing what reached the disk.
#include "model/core/RomSession.h"

#include "demorom/DemoRom.h"
#include "support/GTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace mossgrove {
namespace {

using test::Bytes;
using test::ReadFileBytes;
using test::TempFolder;

// Records the session's signals.
class SessionSignals {
public:
    // The connections use context_ as their receiver context, so they end when this recorder is
    // destroyed. A write of size 3 at 0x60AD is recorded as "written 24749+3", with the offset in
    // decimal.
    explicit SessionSignals(RomSession& session) {
        QObject::connect(&session, &RomSession::opened, &context_, [this] { seen.push_back("opened"); });
        QObject::connect(&session, &RomSession::closed, &context_, [this] { seen.push_back("closed"); });
        QObject::connect(&session, &RomSession::written, &context_, [this](RomOffset first, std::size_t size) {
            seen.push_back("written " + std::to_string(first) + "+" + std::to_string(size));
        });
    }
    // The announcements in the order they came; the tests compare whole vectors, so both order and
    // count matter.
    std::vector<std::string> seen;

private:
    // Declared after seen, so it is destroyed first, and the connections are dropped before the
    // vector their lambdas push to goes away.
    QObject context_;
};

// How the file or the session is set up before the open in OpenOutcomes; Missing writes no file at
// all.
enum class Prepare { DemoRom, Missing, NotTheGame, TooShort, WriteProtectedForWriting, WriteProtectedReadOnly, ReadFails,
                     LargestCartridge, Oversized };

// staysOpen is what IsOpen, OpenPath and the single "opened" announcement are checked against.
struct OpenCase {
    const char* name;
    Prepare prepare;
    SessionOpen outcome;
    bool staysOpen;
};

class OpenOutcomes : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenOutcomes, SaysWhatHappenedAndKeepsOnlyTheGameOpen) {
    const OpenCase& c = GetParam();
    TempFolder folder;
    Bytes bytes = demo::BuildDemoRom();
    RomFile::Access access = RomFile::Access::ReadWrite;
    RomSession session;
    SessionSignals announced(session);
    switch (c.prepare) {
    case Prepare::DemoRom: break;
    case Prepare::Missing: break;
    // XOR 0x20 changes one byte of the identifying bytes, so the file no longer matches the game
    // while keeping its full size.
    case Prepare::NotTheGame: bytes[kIdentOffset + 5] ^= 0x20; break;  // "SNOOPy"
    // One byte under the minimum; the result then reports that size, checked below as
    // kMinimumRomSize - 1.
    case Prepare::TooShort: bytes.resize(kMinimumRomSize - 1); break;
    case Prepare::WriteProtectedForWriting:
        // Run as root the permission bits are not enforced; the hook fails the
        // read-write open the way the system does for anyone else.
        session.File().SetFaultHook([](RomIoOp op, long) { return op == RomIoOp::Open ? EACCES : 0; });
        break;
    // Asked only for reading, a file without write permission opens fully and stays open.
    case Prepare::WriteProtectedReadOnly: access = RomFile::Access::ReadOnly; break;
    case Prepare::ReadFails:
        session.File().SetFaultHook([](RomIoOp op, long) { return op == RomIoOp::Read ? EIO : 0; });
        break;
    // Exactly kMaxRomSize is still a cartridge and opens; one byte more is the Oversized case.
    case Prepare::LargestCartridge: bytes.resize(kMaxRomSize); break;
    case Prepare::Oversized:
        // Refused from its size alone: any read would fail and make the outcome Failed.
        bytes.resize(kMaxRomSize + 1);
        session.File().SetFaultHook([](RomIoOp op, long) { return op == RomIoOp::Read ? EIO : 0; });
        break;
    }
    // For Missing the path stays at a file never written, so the open gets CannotOpen.
    std::filesystem::path path = folder.Path() / "absent.gb";
    if (c.prepare != Prepare::Missing) path = folder.Write(bytes);
    // owner_read | group_read removes every write bit; for the read-write case the hook above also
    // fails the open, since root ignores the bits.
    if (c.prepare == Prepare::WriteProtectedForWriting || c.prepare == Prepare::WriteProtectedReadOnly)
        std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);

    // Access is ReadWrite unless the case set ReadOnly.
    const SessionOpenResult result = session.Open(QString::fromStdString(path.string()), access);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(session.IsOpen(), c.staysOpen);
    // Only an open that keeps the file announces anything; each refused or failed open announces
    // nothing.
    EXPECT_EQ(announced.seen, c.staysOpen ? std::vector<std::string>{"opened"} : std::vector<std::string>{});
    EXPECT_EQ(session.OpenPath(), c.staysOpen ? QString::fromStdString(path.string()) : QString());
    if (c.outcome == SessionOpen::TooShort) {
        EXPECT_EQ(result.size, kMinimumRomSize - 1);
    }
    if (c.outcome == SessionOpen::Failed) {
        ASSERT_TRUE(result.error.has_value());
        EXPECT_EQ(result.error->errorNumber(), EIO);
    }
    // In every case where a file exists, its bytes are checked after the open: opening never
    // writes.
    if (c.prepare != Prepare::Missing) {
        EXPECT_EQ(ReadFileBytes(path), bytes) << "opening changed the file";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, OpenOutcomes,
    ::testing::Values(OpenCase{"TheGame", Prepare::DemoRom, SessionOpen::Opened, true},
                      OpenCase{"Missing", Prepare::Missing, SessionOpen::CannotOpen, false},
                      OpenCase{"NotTheGame", Prepare::NotTheGame, SessionOpen::NotTheGame, false},
                      OpenCase{"TooShort", Prepare::TooShort, SessionOpen::TooShort, false},
                      OpenCase{"WriteProtectedOpenedForWriting", Prepare::WriteProtectedForWriting,
                               SessionOpen::ReadOnly, false},
                      OpenCase{"WriteProtectedOpenedReadOnly", Prepare::WriteProtectedReadOnly, SessionOpen::Opened,
                               true},
                      OpenCase{"ReadErrorWhileIdentifying", Prepare::ReadFails, SessionOpen::Failed, false},
                      OpenCase{"LargestCartridge", Prepare::LargestCartridge, SessionOpen::Opened, true},
                      OpenCase{"LargerThanAnyCartridge", Prepare::Oversized, SessionOpen::NotTheGame, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The demo ROM opened in a session, with its signals and guard calls recorded.
class RomSessionTest : public ::testing::Test {
protected:
    // The "opened" from this open is cleared, so each test sees only the announcements of its own
    // calls.
    void SetUp() override {
        path_ = folder_.Write(demo::BuildDemoRom()).string();
        ASSERT_EQ(session.Open(QString::fromStdString(path_)).outcome, SessionOpen::Opened);
        announced.seen.clear();
    }

    Bytes OnDisk() const { return ReadFileBytes(path_); }
    // Four bytes of one value through WriteBytes; at 0x3CFE it covers 0x3CFE to 0x3D01, so a write
    // at 0x3D02 is the next range along.
    Result<void> WriteFour(RomOffset at, std::uint8_t value) {
        return session.WriteBytes(at, Bytes(4, value));
    }

    // Declaration order is also initialization order: announced is built after session, which its
    // initializer connects to.
    TempFolder folder_;
    std::string path_;
    RomSession session;
    SessionSignals announced{session};
};

// The second Open is refused without an announcement or a change of path; the second Close finds
// nothing open and announces nothing.
TEST_F(RomSessionTest, AlreadyOpenKeepsTheFirstFile) {
    const std::string other = folder_.Write(demo::BuildDemoRom(), "other.gb").string();
    EXPECT_EQ(session.Open(QString::fromStdString(other)).outcome, SessionOpen::AlreadyOpen);
    EXPECT_TRUE(session.IsOpen());
    EXPECT_EQ(session.OpenPath(), QString::fromStdString(path_));
    EXPECT_TRUE(announced.seen.empty());
    session.Close();
    session.Close();
    EXPECT_EQ(announced.seen, std::vector<std::string>{"closed"}) << "only a close of an open file is announced";
}

// before receives one vector per range, in the order the ranges are given, holding the bytes from
// before the write.
TEST_F(RomSessionTest, WriteReachesTheDiskKeepsTheEarlierBytesAndAnnouncesEachRange) {
    const Bytes original = OnDisk();
    std::vector<std::vector<std::uint8_t>> before;
    const auto written = session.Write(
        {{0x60AD, 3}, {0x7900, 2}},
        [](RomFile& rom) {
            for (RomOffset i = 0; i < 3; ++i) rom.WriteByte(0x60AD + i, 0xA0);
            for (RomOffset i = 0; i < 2; ++i) rom.WriteByte(0x7900 + i, 0xB0);
        },
        &before);
    ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
    Bytes expected = original;
    std::fill_n(expected.begin() + 0x60AD, 3, 0xA0);
    std::fill_n(expected.begin() + 0x7900, 2, 0xB0);
    EXPECT_EQ(OnDisk(), expected);
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(before[0], Bytes(original.begin() + 0x60AD, original.begin() + 0x60AD + 3));
    EXPECT_EQ(before[1], Bytes(original.begin() + 0x7900, original.begin() + 0x7902));
    // One written announcement per range, in range order, and only after the bytes are on the
    // disk.
    EXPECT_EQ(announced.seen, (std::vector<std::string>{"written " + std::to_string(0x60AD) + "+3",
                                                      "written " + std::to_string(0x7900) + "+2"}));
}

struct WriteFaultCase {
    const char* name;
    RomIoOp op;
    // The hook's own index argument is not used here; its own counter counts the calls.
    long failingCall;  // counted from the first call of `op` in the write
};

class FailedSessionWrite : public RomSessionTest, public ::testing::WithParamInterface<WriteFaultCase> {};

TEST_P(FailedSessionWrite, LeavesTheFileAsItWasAndAnnouncesNothing) {
    const Bytes original = OnDisk();
    long calls = 0;
    session.File().SetFaultHook([&](RomIoOp op, long) {
        // calls increments only for calls of the chosen op, by short-circuit. For LastByte,
        // failingCall 3 fails the fourth write, the last of WriteFour's four bytes.
        return op == GetParam().op && calls++ == GetParam().failingCall ? EIO : 0;
    });
    const auto written = WriteFour(0x3CFE, 0x77);
    ASSERT_FALSE(written.ok());
    // Every failing point is reported as RomAccess, and the session stays open afterwards.
    EXPECT_EQ(written.error().kind, OperationError::Kind::RomAccess);
    EXPECT_EQ(OnDisk(), original);
    EXPECT_TRUE(announced.seen.empty());
    EXPECT_TRUE(session.IsOpen());
}

// A fault at each stage of a write: reading the earlier bytes, the first and the last of the four
// byte writes, and the flush.
INSTANTIATE_TEST_SUITE_P(Faults, FailedSessionWrite,
                         ::testing::Values(WriteFaultCase{"ReadingTheEarlierBytes", RomIoOp::Read, 0},
                                           WriteFaultCase{"FirstByte", RomIoOp::Write, 0},
                                           WriteFaultCase{"LastByte", RomIoOp::Write, 3},
                                           WriteFaultCase{"Flush", RomIoOp::Flush, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A guard returning a message refuses the write with Kind::Backup and that message; returning
// nullopt allows it.
TEST_F(RomSessionTest, ARefusingGuardStopsEveryWriteUntilItAllows) {
    const Bytes original = OnDisk();
    std::vector<QString> asked;
    bool allow = false;
    session.SetFirstWriteGuard([&](const QString& romPath) -> std::optional<QString> {
        asked.push_back(romPath);
        if (allow) return std::nullopt;
        return QStringLiteral("No backup could be made.");
    });

    // Two attempts show that a refusal is not remembered: the guard is asked each time.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto written = WriteFour(0x3CFE, 0x11);
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(written.error().kind, OperationError::Kind::Backup);
        EXPECT_EQ(written.error().message, QStringLiteral("No backup could be made."));
    }
    EXPECT_EQ(asked.size(), 2u) << "a refusal is asked again at the next write";
    EXPECT_FALSE(session.HasWritten());
    EXPECT_EQ(OnDisk(), original);
    EXPECT_TRUE(announced.seen.empty());

    allow = true;
    // Once allowed, the guard is asked one more time, for this write (the third ask), and not for
    // the write after it.
    EXPECT_TRUE(WriteFour(0x3CFE, 0x22).ok());
    EXPECT_TRUE(WriteFour(0x3D02, 0x33).ok());
    EXPECT_EQ(asked.size(), 3u) << "once allowed, the guard is not asked again for this file";
    EXPECT_TRUE(session.HasWritten());
    EXPECT_EQ(asked.back(), QString::fromStdString(path_));
}

TEST_F(RomSessionTest, TheGuardIsAskedOncePerOpenedFile) {
    int asked = 0;
    session.SetFirstWriteGuard([&](const QString&) -> std::optional<QString> {
        ++asked;
        return std::nullopt;
    });
    EXPECT_TRUE(WriteFour(0x3CFE, 0x01).ok());
    EXPECT_TRUE(WriteFour(0x3CFE, 0x02).ok());
    EXPECT_EQ(asked, 1);

    session.Close();
    // Close then Open clears HasWritten, so the guard is asked once more for the reopened file.
    ASSERT_EQ(session.Open(QString::fromStdString(path_)).outcome, SessionOpen::Opened);
    EXPECT_FALSE(session.HasWritten());
    EXPECT_TRUE(WriteFour(0x3CFE, 0x03).ok());
    EXPECT_TRUE(WriteFour(0x3CFE, 0x04).ok());
    EXPECT_EQ(asked, 2) << "a reopened file is a new file for the guard";
    // The last of the writes at 0x3CFE, value 0x04, is what the disk holds.
    EXPECT_EQ(OnDisk()[0x3CFE], 0x04);
}

}  // namespace
}  // namespace mossgrove
