// A write of every level, metatile and pattern, its process killed (SIGKILL)
// at points all over it: before its first byte, after one, in each table,
// before its last and before its flush. The ROM is then opened as the window's
// model opens it and as a command of the command line does, by turns: it is
// always byte for byte the ROM before the write or the one after it, never a
// mix, and no journal is left. A journal cut short or made for another file
// is named and never applied, on the command line too.

#include "cli/CommandLine.h"
#include "model/EditorModel.h"
#include "model/core/RomJournal.h"

#include "demorom/DemoRom.h"
#include "support/FileSupport.h"
#include "support/GTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace mossgrove {
namespace {

using test::Bytes;
using test::ReadFileBytes;
namespace fs = std::filesystem;

// Bytes of the write: 86 maps of 72, 86 headers of 14, 256 metatile entries of 4, 256 patterns of 16.
constexpr long kBytes = 86 * 72 + 86 * 14 + 256 * 4 + 256 * 16;

struct Child {
    bool killed = false;
    int status = -1;
};

Child RunChild(const fs::path& rom, const fs::path& data, long killAt) {
    const std::string program = JOURNAL_KILL_CHILD;
    const std::string romText = rom.string();
    const std::string dataText = data.string();
    const std::string killText = std::to_string(killAt);
    const pid_t pid = ::fork();
    if (pid == 0) {
        char* const arguments[] = {const_cast<char*>(program.c_str()), const_cast<char*>(romText.c_str()),
                                   const_cast<char*>(dataText.c_str()), const_cast<char*>(killText.c_str()), nullptr};
        ::execv(program.c_str(), arguments);
        ::_exit(127);
    }
    Child child;
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return child;
    child.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    child.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return child;
}

// The new bytes the child writes: each byte of the four tables XOR 0x5A.
Bytes Written(Bytes rom) {
    const std::pair<std::size_t, std::size_t> tables[] = {
        {kLevelMapTable, 86 * 72}, {kLevelHeaderTable, 86 * 14}, {kMetatileTable, 1024}, {kTilePatternsFirst, 4096}};
    for (const auto& [first, size] : tables)
        for (std::size_t i = first; i < first + size; ++i) rom[i] ^= 0x5A;
    return rom;
}

// A command of the command line opening the ROM (a read-only check), its stderr and exit status.
struct Command {
    int status = -1;
    QString err;
};

Command RunCommand(const QStringList& arguments, const fs::path& data) {
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    cli::Context context{outStream, errStream, QString::fromStdString(data.string()), {}};
    Command command;
    command.status = cli::Run(arguments, context);
    errStream.flush();
    command.err = err;
    return command;
}

class KilledWrite : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = demo::BuildDemoRom();
        new_ = Written(old_);
    }
    Bytes old_;
    Bytes new_;
};

TEST_F(KilledWrite, LeavesTheOldRomOrTheNewOneNeverAMix) {
    // 40 points over the whole write: its ends, each table's edges, and between.
    std::vector<long> points = {0, 1, 2, 71, 72, 6191, 6192, 7395, 7396, 8419, 8420, kBytes - 1, kBytes};
    for (long step = 1; points.size() < 40; ++step) points.push_back(step * kBytes / 28 + 13);
    std::sort(points.begin(), points.end());
    int putBack = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const long killAt = points[i];
        const bool asTheWindow = i % 2 == 0;
        SCOPED_TRACE(testing::Message() << "killed before access " << killAt << ", opened by the "
                                        << (asTheWindow ? "window's model" : "command line"));
        test::TempFolder folder;
        const fs::path rom = folder.Write(old_);
        const fs::path data = folder.Path() / "data";
        const Child child = RunChild(rom, data, killAt);
        ASSERT_TRUE(child.killed) << "exit status " << child.status;
        ASSERT_TRUE(fs::exists(rom.string() + "-journal")) << "the write's journal is on the disk";

        bool told = false;
        if (asTheWindow) {
            SilentActivity activity;
            EditorModel model(activity);
            const SessionOpenResult opened = model.OpenRom(QString::fromStdString(rom.string()));
            ASSERT_EQ(opened.outcome, SessionOpen::Opened);
            told = opened.journals.size() == 1 && opened.journals[0].rolledBack;
        } else {
            const Command check = RunCommand({"check", QString::fromStdString(rom.string())}, data);
            EXPECT_NE(check.status, 2) << check.err.toStdString();
            told = check.err.contains(QString::fromStdString(rom.string()) +
                                      ": A write to this ROM was interrupted; its bytes were put back as they were "
                                      "before it.\n");
        }
        const Bytes after = ReadFileBytes(rom);
        EXPECT_TRUE(after == old_ || after == new_) << "a mix of the old ROM and the new one";
        putBack += after == old_;
        EXPECT_TRUE(told);
        EXPECT_FALSE(fs::exists(rom.string() + "-journal"));
        EXPECT_FALSE(fs::exists(data)) << "nothing went to the data folder";
    }
    // The journal is removed only after the flush: every kill before it leaves the old ROM.
    EXPECT_EQ(putBack, static_cast<int>(points.size()));

    // Not killed, the write gives the new ROM and leaves no journal.
    test::TempFolder folder;
    const fs::path rom = folder.Write(old_);
    const Child child = RunChild(rom, folder.Path() / "data", -1);
    EXPECT_EQ(child.status, 0);
    EXPECT_EQ(ReadFileBytes(rom), new_);
    EXPECT_FALSE(fs::exists(rom.string() + "-journal"));
}

// The command line with a journal it must not apply: named on stderr, kept,
// the ROM as it is, a read goes ahead and a write is refused.
TEST_F(KilledWrite, AJournalCutShortOrOfAnotherFileIsNamedAndKeptOnTheCommandLine) {
    for (const bool cutShort : {true, false}) {
        SCOPED_TRACE(cutShort ? "cut short" : "of another file");
        test::TempFolder folder;
        fs::path rom = folder.Write(old_);
        const fs::path data = folder.Path() / "data";
        ASSERT_TRUE(RunChild(rom, data, 5000).killed);
        const QString journal = QString::fromStdString(rom.string()) + "-journal";
        if (cutShort) {
            QFile file(journal);
            ASSERT_TRUE(file.resize(file.size() - 1));
        } else {
            // The half-written ROM copied over itself: another file, which the journal was not made for.
            const QString path = QString::fromStdString(rom.string());
            ASSERT_TRUE(QFile::copy(path, path + ".copy"));
            ASSERT_TRUE(QFile::remove(path));
            ASSERT_TRUE(QFile::rename(path + ".copy", path));
        }
        const Bytes halfWritten = ReadFileBytes(rom);
        const QByteArray kept = test::ReadAll(journal);

        const Command check = RunCommand({"check", QString::fromStdString(rom.string())}, data);
        EXPECT_NE(check.status, 2);
        EXPECT_TRUE(check.err.contains("The journal " + journal +
                                       (cutShort ? " is incomplete or damaged" : " was not made for this ROM file")))
            << check.err.toStdString();
        const Command reorder = RunCommand({"swap-levels", QString::fromStdString(rom.string()), "1", "2"}, data);
        EXPECT_EQ(reorder.status, 1);
        EXPECT_TRUE(reorder.err.contains("Not written: the journal " + journal)) << reorder.err.toStdString();
        EXPECT_EQ(ReadFileBytes(rom), halfWritten);
        EXPECT_EQ(test::ReadAll(journal), kept);
    }
}

}  // namespace
}  // namespace mossgrove
