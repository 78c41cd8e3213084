// The rollback journal of the ROM's writes: its bytes (what counts as complete,
// cut short or not one at all), a write that leaves none behind, and what an
// open does with one a write cut short left: put back when it was made for
// this file, left alone and named otherwise, with every write refused while
// it stays. The process killed for real is tried in test_rom_journal_kill.
#include "model/core/RomJournal.h"
#include "model/core/RomSession.h"

#include "demorom/DemoRom.h"
#include "support/FileSupport.h"
#include "support/GTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace mossgrove {
namespace {

using test::Bytes;
using test::ReadFileBytes;
using test::TempFolder;
namespace fs = std::filesystem;

QString Q(const fs::path& path) { return QString::fromStdString(path.string()); }

const JournalContents kSample{0x10000, {7, 42}, {{0x60AD, {1, 2, 3}}, {0x7900, {}}, {0x9000, Bytes(16, 0xEE)}}};

TEST(JournalBytes, ComeBackAsTheyWent) {
    const Bytes encoded = EncodeJournal(kSample);
    // magic, version, count, size, identity; 3 range headers; 19 bytes; the digest.
    EXPECT_EQ(encoded.size(), 8u + 4 + 4 + 8 + 16 + 3 * 8 + 19 + 32);
    EXPECT_EQ(Bytes(encoded.begin(), encoded.begin() + 8), Bytes({'M', 'G', 'J', 'O', 'U', 'R', 'N', 'L'}));
    const auto decoded = DecodeJournal(encoded);
    ASSERT_TRUE(std::holds_alternative<JournalContents>(decoded));
    EXPECT_EQ(std::get<JournalContents>(decoded), kSample);
    const auto empty = DecodeJournal(EncodeJournal(JournalContents{}));
    ASSERT_TRUE(std::holds_alternative<JournalContents>(empty));
    EXPECT_TRUE(std::get<JournalContents>(empty).ranges.empty());
}

struct Damage {
    const char* name;
    std::function<void(Bytes&)> apply;
    JournalFault fault;
};

class DamagedJournal : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedJournal, IsNeverTakenForAJournal) {
    Bytes bytes = EncodeJournal(kSample);
    GetParam().apply(bytes);
    const auto decoded = DecodeJournal(bytes);
    ASSERT_TRUE(std::holds_alternative<JournalFault>(decoded));
    EXPECT_EQ(std::get<JournalFault>(decoded), GetParam().fault);
}

// A journal is cut short wherever its writer died: every length but the whole is incomplete.
const Damage kDamages[] = {
    {"Empty", [](Bytes& b) { b.clear(); }, JournalFault::Incomplete},
    {"HalfTheName", [](Bytes& b) { b.resize(4); }, JournalFault::Incomplete},
    {"NameOnly", [](Bytes& b) { b.resize(8); }, JournalFault::Incomplete},
    {"InTheHeader", [](Bytes& b) { b.resize(30); }, JournalFault::Incomplete},
    {"InARange", [](Bytes& b) { b.resize(60); }, JournalFault::Incomplete},
    {"WithoutTheLastDigestByte", [](Bytes& b) { b.pop_back(); }, JournalFault::Incomplete},
    {"AByteMore", [](Bytes& b) { b.push_back(0); }, JournalFault::Incomplete},
    {"AnOldByteChanged", [](Bytes& b) { b[8 + 4 + 4 + 8 + 16 + 8] ^= 1; }, JournalFault::Incomplete},
    {"TheSizeChanged", [](Bytes& b) { b[16] ^= 1; }, JournalFault::Incomplete},
    {"ARangeCountBeyondTheFile", [](Bytes& b) { b[12] = 0xFF; b[13] = 0xFF; }, JournalFault::Incomplete},
    {"AnotherProgramsFile", [](Bytes& b) { b.assign({'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o'}); },
     JournalFault::NotAJournal},
    {"ShortAndNotOurs", [](Bytes& b) { b.assign({'x'}); }, JournalFault::NotAJournal},
    {"ANewerFormat", [](Bytes& b) { b[8] = 2; }, JournalFault::NewerFormat},
};

INSTANTIATE_TEST_SUITE_P(Table, DamagedJournal, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

// The demo ROM in a folder of its own, with a data folder beside it for the
// journals that cannot go beside the ROM.
class JournalTest : public ::testing::Test {
public:
    void SetUp() override {
        original = demo::BuildDemoRom();
        rom = folder.Write(original);
        data = folder.Path() / "data";
        // Every change of a write of level 1's map, metatile 5 and tile 3's pattern.
        changes = {{0x60AD, {}, Bytes(72, 0x21)}, {0x3CFE + 20, {}, Bytes(4, 0x7F)}, {0x9030, {}, Bytes(16, 0x5A)}};
        changed = original;
        for (const RomChange& change : changes)
            std::copy(change.after.begin(), change.after.end(), changed.begin() + change.offset);
    }

    QString Beside() const { return Q(rom) + "-journal"; }
    QString Fallback() const { return RomJournal(Q(rom), Q(data)).FallbackPath(); }

    // What a process killed in the middle of a write leaves: the journal on
    // the disk, and the first `written` bytes of the write in the ROM.
    void CutShort(std::size_t written, const QString& dataFolder = {}, const fs::path& romPath = {}) {
        RomFile file;
        file.RomPath = (romPath.empty() ? rom : romPath).string();
        ASSERT_EQ(file.Open(), OpenOutcome::Opened);
        std::vector<RomRange> ranges;
        std::vector<std::vector<std::uint8_t>> before;
        for (const RomChange& change : changes) {
            ranges.push_back({change.offset, change.after.size()});
            before.emplace_back(change.after.size());
            file.ReadBytes(change.offset, before.back());
        }
        RomJournal journal(QString::fromStdString(file.RomPath), dataFolder.isEmpty() ? Q(data) : dataFolder);
        journal.Keep(file, ranges, before);
        for (const RomChange& change : changes)
            for (std::size_t i = 0; i < change.after.size() && written > 0; ++i, --written)
                file.WriteByte(change.offset + static_cast<RomOffset>(i), change.after[i]);
        // The journal's handle closes with the object, as the system closes a dead process's.
    }

    SessionOpenResult Open(RomSession& session, RomFile::Access access = RomFile::Access::ReadWrite) {
        session.SetDataFolder(Q(data));
        return session.Open(Q(rom), access);
    }

    TempFolder folder;
    fs::path rom;
    fs::path data;
    Bytes original;
    Bytes changed;
    std::vector<RomChange> changes;
};

TEST_F(JournalTest, AWriteLeavesNoJournalAndHoldsItsOwnLockedWhileItRuns) {
    RomSession session;
    ASSERT_EQ(Open(session).outcome, SessionOpen::Opened);
    bool sawJournal = false;
    bool lockedByTheWriter = false;
    const auto written = session.Write({{0x60AD, 2}}, [&](RomFile& file) {
        sawJournal = QFile::exists(Beside());
        platform::Result<platform::File> look = platform::File::Open(Beside().toStdString(), platform::File::Access::ReadOnly);
        lockedByTheWriter = look.ok() && look.value().TryLock().ok() && !look.value().TryLock().value();
        file.WriteByte(0x60AD, 0x33);
        file.WriteByte(0x60AE, 0x34);
    });
    ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
    EXPECT_TRUE(sawJournal);
    EXPECT_TRUE(lockedByTheWriter);
    EXPECT_FALSE(QFile::exists(Beside()));
    EXPECT_FALSE(QFile::exists(Fallback()));
    EXPECT_EQ(ReadFileBytes(rom)[0x60AE], 0x34);
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.Path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"rom.gb"});
}

TEST_F(JournalTest, AFailedWriteThatIsPutBackLeavesNoJournal) {
    RomSession session;
    ASSERT_EQ(Open(session).outcome, SessionOpen::Opened);
    session.File().SetFaultHook([](RomIoOp op, long index) { return op == RomIoOp::Write && index == 40 ? EIO : 0; });
    std::vector<RomChange> copy = changes;
    ASSERT_FALSE(session.Apply(copy).ok());
    EXPECT_EQ(ReadFileBytes(rom), original);
    EXPECT_FALSE(QFile::exists(Beside()));
}

// Each point of a write cut short, from before its first byte to after its last.
class CutShortWrite : public JournalTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(CutShortWrite, IsPutBackAtTheNextOpenAndTheUserIsTold) {
    CutShort(GetParam());
    RomSession session;
    const SessionOpenResult opened = Open(session);
    ASSERT_EQ(opened.outcome, SessionOpen::Opened);
    EXPECT_EQ(ReadFileBytes(rom), original);
    EXPECT_FALSE(QFile::exists(Beside()));
    ASSERT_EQ(opened.journals.size(), 1u);
    EXPECT_TRUE(opened.journals[0].rolledBack);
    EXPECT_EQ(opened.journals[0].path, Beside());
    EXPECT_EQ(opened.journals[0].text,
              "A write to this ROM was interrupted; its bytes were put back as they were before it.");
    // And the session writes as ever.
    std::vector<RomChange> copy = changes;
    ASSERT_TRUE(session.Apply(copy).ok());
    EXPECT_EQ(ReadFileBytes(rom), changed);
}

INSTANTIATE_TEST_SUITE_P(Points, CutShortWrite, ::testing::Values(0u, 1u, 71u, 72u, 75u, 76u, 91u, 92u));

TEST_F(JournalTest, AnOpenForReadingPutsBackToo) {
    CutShort(30);
    RomSession session;
    const SessionOpenResult opened = Open(session, RomFile::Access::ReadOnly);
    ASSERT_EQ(opened.outcome, SessionOpen::Opened);
    EXPECT_EQ(ReadFileBytes(rom), original);
    ASSERT_EQ(opened.journals.size(), 1u);
    EXPECT_TRUE(opened.journals[0].rolledBack);
    EXPECT_FALSE(QFile::exists(Beside()));
}

TEST_F(JournalTest, AJournalInTheDataFolderIsFoundAndPutBack) {
    // Written where the ROM's folder would refuse it: the data folder's place.
    {
        RomFile file;
        file.RomPath = rom.string();
        ASSERT_EQ(file.Open(), OpenOutcome::Opened);
        const JournalContents contents{file.Size(), file.Identity(),
                                       {{0x60AD, Bytes(original.begin() + 0x60AD, original.begin() + 0x60AD + 72)}}};
        const Bytes bytes = EncodeJournal(contents);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(Fallback()).absolutePath()));
        ASSERT_TRUE(test::WriteAll(Fallback(), QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                                          static_cast<qsizetype>(bytes.size()))));
        for (RomOffset i = 0; i < 10; ++i) file.WriteByte(0x60AD + i, 0x99);
    }
    ASSERT_TRUE(QFile::exists(Fallback()));
    EXPECT_TRUE(Fallback().startsWith(Q(data) + "/journals/rom.gb-")) << Fallback().toStdString();
    RomSession session;
    const SessionOpenResult opened = Open(session);
    ASSERT_EQ(opened.outcome, SessionOpen::Opened);
    EXPECT_EQ(ReadFileBytes(rom), original);
    ASSERT_EQ(opened.journals.size(), 1u);
    EXPECT_EQ(opened.journals[0].path, Fallback());
    EXPECT_FALSE(QFile::exists(Fallback()));
}

// A journal that is cut short, damaged or another file's: never applied,
// named, kept; the ROM opens as it is and nothing is written while it stays.
struct LeftAlone {
    const char* name;
    std::function<void(JournalTest&)> make;
    const char* said;
};

class JournalLeftAlone : public JournalTest, public ::testing::WithParamInterface<LeftAlone> {};

TEST_P(JournalLeftAlone, IsNamedKeptAndRefusesWrites) {
    GetParam().make(*this);
    const Bytes onDisk = ReadFileBytes(rom);
    const QByteArray journal = test::ReadAll(Beside());
    RomSession session;
    const SessionOpenResult opened = Open(session);
    ASSERT_EQ(opened.outcome, SessionOpen::Opened);
    EXPECT_EQ(ReadFileBytes(rom), onDisk) << "the ROM is left as it is";
    EXPECT_EQ(test::ReadAll(Beside()), journal) << "the journal is left as it is";
    ASSERT_EQ(opened.journals.size(), 1u);
    EXPECT_FALSE(opened.journals[0].rolledBack);
    EXPECT_EQ(opened.journals[0].path, Beside());
    EXPECT_TRUE(opened.journals[0].text.startsWith(QStringLiteral("The journal %1 %2").arg(Beside(), GetParam().said)))
        << opened.journals[0].text.toStdString();

    std::vector<RomChange> copy = changes;
    const Result<bool> written = session.Apply(copy);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().kind, OperationError::Kind::Refused);
    EXPECT_TRUE(written.error().message.contains(Beside())) << written.error().message.toStdString();
    EXPECT_EQ(ReadFileBytes(rom), onDisk);
    EXPECT_EQ(test::ReadAll(Beside()), journal);

    // Once the user has moved it away, writes go ahead.
    ASSERT_TRUE(QFile::rename(Beside(), Beside() + ".old"));
    copy = changes;
    EXPECT_TRUE(session.Apply(copy).ok());
    EXPECT_EQ(ReadFileBytes(rom), changed);
}

void Truncate(const QString& path, qint64 size) {
    QFile file(path);
    ASSERT_TRUE(file.resize(size));
}

const LeftAlone kLeftAlone[] = {
    {"CutShortWhileWritten",
     [](JournalTest& t) {
         t.CutShort(0);
         Truncate(t.Beside(), 50);
     },
     "is incomplete or damaged"},
    {"Empty",
     [](JournalTest& t) {
         t.CutShort(0);
         Truncate(t.Beside(), 0);
     },
     "is incomplete or damaged"},
    {"NotOneOfOurs", [](JournalTest& t) { ASSERT_TRUE(test::WriteAll(t.Beside(), "SQLite format 3")); },
     "is incomplete or damaged"},
    {"OfAnotherFile",
     [](JournalTest& t) {
         // Made for a copy of the ROM elsewhere, then put beside this one.
         const fs::path other = t.folder.Write(t.original, "other.gb");
         t.CutShort(10, {}, other);
         ASSERT_TRUE(QFile::rename(Q(other) + "-journal", t.Beside()));
     },
     "was not made for this ROM file"},
    {"OfThisFileBeforeItWasReplaced",
     [](JournalTest& t) {
         t.CutShort(10);
         const QString copy = Q(t.rom) + ".copy";
         ASSERT_TRUE(QFile::copy(Q(t.rom), copy));
         ASSERT_TRUE(QFile::remove(Q(t.rom)));
         ASSERT_TRUE(QFile::rename(copy, Q(t.rom)));
     },
     "was not made for this ROM file"},
};

INSTANTIATE_TEST_SUITE_P(Table, JournalLeftAlone, ::testing::ValuesIn(kLeftAlone),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(JournalTest, AJournalAnotherWriteHoldsIsNeitherPutBackNorWrittenPast) {
    CutShort(10);
    platform::Result<platform::File> held = platform::File::Open(Beside().toStdString(), platform::File::Access::ReadWrite);
    ASSERT_TRUE(held.ok());
    ASSERT_TRUE(held.value().TryLock().value());
    const Bytes onDisk = ReadFileBytes(rom);
    RomSession session;
    const SessionOpenResult opened = Open(session);
    ASSERT_EQ(opened.outcome, SessionOpen::Opened);
    EXPECT_TRUE(opened.journals.empty());
    EXPECT_EQ(ReadFileBytes(rom), onDisk);
    std::vector<RomChange> copy = changes;
    const Result<bool> written = session.Apply(copy);
    ASSERT_FALSE(written.ok());
    EXPECT_TRUE(written.error().message.startsWith("Not written: another write to this ROM is going on now"))
        << written.error().message.toStdString();
    EXPECT_EQ(ReadFileBytes(rom), onDisk);
    // Its writer gone, the next open puts it back.
    held.value().Close();
    session.Close();
    EXPECT_EQ(Open(session).journals.size(), 1u);
    EXPECT_EQ(ReadFileBytes(rom), original);
}

TEST_F(JournalTest, PuttingBackThatFailsKeepsTheJournalAndTheFileClosedUntilItWorks) {
    CutShort(50);
    RomSession session;
    session.File().SetFaultHook([](RomIoOp op, long index) { return op == RomIoOp::Write && index == 20 ? EIO : 0; });
    const SessionOpenResult failed = Open(session);
    ASSERT_EQ(failed.outcome, SessionOpen::Failed);
    ASSERT_TRUE(failed.error.has_value());
    EXPECT_EQ(failed.error->errorNumber(), EIO);
    const QString text = QString::fromStdString(failed.error->what());
    EXPECT_TRUE(text.startsWith("A write to this ROM was interrupted, and its bytes could not all be put back: Writing "
                                "at offset 0x60C1 failed"))
        << text.toStdString();
    EXPECT_TRUE(text.contains(Beside()));
    EXPECT_FALSE(session.IsOpen());
    EXPECT_TRUE(QFile::exists(Beside()));
    session.File().SetFaultHook({});
    const SessionOpenResult opened = Open(session);
    ASSERT_EQ(opened.outcome, SessionOpen::Opened);
    EXPECT_EQ(ReadFileBytes(rom), original);
    EXPECT_FALSE(QFile::exists(Beside()));
}

TEST_F(JournalTest, AWriteProtectedFileWithAJournalIsNotOpened) {
    CutShort(50);
    const Bytes onDisk = ReadFileBytes(rom);
    RomSession session;
    // The system refuses the open for writing (root is never refused, so the hook does it).
    session.File().SetFaultHook([](RomIoOp op, long index) { return op == RomIoOp::Open && index == 0 ? EACCES : 0; });
    const SessionOpenResult opened = Open(session, RomFile::Access::ReadOnly);
    ASSERT_EQ(opened.outcome, SessionOpen::Failed);
    EXPECT_TRUE(QString::fromStdString(opened.error->what())
                    .startsWith("A write to this ROM was interrupted, and its bytes cannot be put back because the "
                                "file cannot be written."));
    EXPECT_FALSE(session.IsOpen());
    EXPECT_EQ(ReadFileBytes(rom), onDisk);
    EXPECT_TRUE(QFile::exists(Beside()));
}

// A write whose failure could not be put back keeps its journal; the
// session's next write puts those bytes back before its own.
TEST_F(JournalTest, AJournalLeftByAFailedPutBackIsPutBackBeforeTheNextWrite) {
    RomSession session;
    ASSERT_EQ(Open(session).outcome, SessionOpen::Opened);
    session.File().SetFaultHook([](RomIoOp op, long index) { return op == RomIoOp::Write && index >= 30 ? EIO : 0; });
    std::vector<RomChange> copy = changes;
    const Result<bool> failed = session.Apply(copy);
    ASSERT_FALSE(failed.ok());
    EXPECT_TRUE(failed.error().message.contains("could not all be put back"));
    EXPECT_TRUE(QFile::exists(Beside()));
    EXPECT_NE(ReadFileBytes(rom), original);
    session.File().SetFaultHook({});
    copy = {changes[1]};
    ASSERT_TRUE(session.Apply(copy).ok());
    Bytes expected = original;
    std::copy(changes[1].after.begin(), changes[1].after.end(), expected.begin() + changes[1].offset);
    EXPECT_EQ(ReadFileBytes(rom), expected);
    EXPECT_FALSE(QFile::exists(Beside()));
}

// Without root's rights (see the _unprivileged run): a ROM folder that cannot
// be written keeps the journal in the data folder.
TEST_F(JournalTest, UnwritableFolderJournalsInTheDataFolder) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
    TempFolder elsewhere;
    data = elsewhere.Path() / "data";
    RomSession session;
    ASSERT_EQ(Open(session).outcome, SessionOpen::Opened);
    fs::permissions(folder.Path(), fs::perms::owner_write, fs::perm_options::remove);
    bool inData = false;
    const auto written = session.Write({{0x60AD, 1}}, [&](RomFile& file) {
        inData = QFile::exists(Fallback()) && !QFile::exists(Beside());
        file.WriteByte(0x60AD, 0x44);
    });
    fs::permissions(folder.Path(), fs::perms::owner_write, fs::perm_options::add);
    ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
    EXPECT_TRUE(inData);
    EXPECT_FALSE(QFile::exists(Fallback()));
    EXPECT_EQ(ReadFileBytes(rom)[0x60AD], 0x44);
}

TEST_F(JournalTest, NoJournalNoChange) {
    // Nothing of the journal shows when there is none: no notes, and the ROM's accesses are today's.
    RomSession session;
    std::vector<RomIoOp> calls;
    session.File().SetFaultHook([&](RomIoOp op, long) {
        calls.push_back(op);
        return 0;
    });
    const SessionOpenResult opened = Open(session, RomFile::Access::ReadOnly);
    ASSERT_EQ(opened.outcome, SessionOpen::Opened);
    EXPECT_TRUE(opened.journals.empty());
    EXPECT_EQ(calls.front(), RomIoOp::Open);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), RomIoOp::Open), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), RomIoOp::Write), 0);
}

}  // namespace
}  // namespace mossgrove
