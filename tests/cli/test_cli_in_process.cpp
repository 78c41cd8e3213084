// The command line's choices, run in-process: which arguments start the editor
// and which a command, and how every command opens the ROM. Read-only commands
// must open it read-only, which a test through the binary cannot see as root.

#include "cli/CommandLine.h"
#include "demorom/DemoRom.h"
#include "model/patch/CartridgeChecksums.h"
#include "support/FileSupport.h"

#include <gtest/gtest.h>

#include <new>

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace mossgrove;

// Each row is fed to cli::IsCommandLine. A lone ROM path, the toolkit's options and the editor's
// --level stay with the editor, even with a missing value or no ROM. Any second positional
// argument or unknown option sends the list to the command parser instead, so that parser is the
// one that reports the mistake.
TEST(CliDispatch, TellsCommandsFromTheEditor) {
    struct Case {
        QStringList arguments;
        bool commandLine;
    };
    const std::vector<Case> cases = {
        {{}, false},
        {{"game.gb"}, false},
        {{"-platform", "offscreen"}, false},  // the toolkit's own options go to the editor
        {{"-platform", "offscreen", "game.gb"}, false},
        {{"export"}, true},
        {{"import", "game.gb", "levels.json"}, true},
        {{"patch"}, true},
        {{"apply"}, true},
        {{"checksum", "game.gb"}, true},
        {{"check", "game.gb"}, true},
        {{"script", "mirror.js", "game.gb", "--", "12"}, true},
        {{"--help"}, true},
        {{"-h"}, true},
        {{"--version"}, true},
        {{"--bogus"}, true},                 // reported as an unknown option
        {{"game.gb", "another.gb"}, true},   // reported as an unknown command
        // The editor's --level, and its mistakes, which the editor reports.
        {{"game.gb", "--level", "3"}, false},
        {{"--level", "3", "game.gb"}, false},
        {{"game.gb", "--level=3"}, false},
        {{"-platform", "offscreen", "game.gb", "--level", "3"}, false},
        {{"game.gb", "--level"}, false},
        {{"--level", "3"}, false},
        {{"game.gb", "--level", "3", "another.gb"}, true},
        {{"game.gb", "--level", "3", "--bogus"}, true},
    };
    // The loop has no per-row name, so the joined arguments go into the failure message to show
    // which row failed.
    for (const Case& c : cases) EXPECT_EQ(cli::IsCommandLine(c.arguments), c.commandLine) << c.arguments.join(' ').toStdString();
}

// cli::TakeEditorOptions removes --level in either its spaced or its "=" form and keeps everything
// else in order. For example, {"-platform","offscreen","--level","5","game.gb"} gives level 5 and
// rest {"-platform","offscreen","game.gb"}. The values 0 and 87 sit just outside 1 to 86 and leave
// level unset. A repeated --level keeps the first value and also reports a problem, and a --level
// with no ROM still gives its number along with the problem.
TEST(CliDispatch, EditorOptions) {
    struct Case {
        QStringList arguments;
        std::optional<int> level;
        QStringList rest;
        QString problem;  // empty: none
    };
    const std::vector<Case> cases = {
        {{}, std::nullopt, {}, {}},
        {{"game.gb"}, std::nullopt, {"game.gb"}, {}},
        {{"game.gb", "--level", "1"}, 1, {"game.gb"}, {}},
        {{"--level", "86", "game.gb"}, 86, {"game.gb"}, {}},
        {{"game.gb", "--level=12"}, 12, {"game.gb"}, {}},
        {{"-platform", "offscreen", "--level", "5", "game.gb"}, 5, {"-platform", "offscreen", "game.gb"}, {}},
        {{"game.gb", "--level", "0"}, std::nullopt, {"game.gb"}, "bad --level \"0\": levels are 1 to 86"},
        {{"game.gb", "--level", "87"}, std::nullopt, {"game.gb"}, "bad --level \"87\": levels are 1 to 86"},
        {{"game.gb", "--level=x"}, std::nullopt, {"game.gb"}, "bad --level \"x\": levels are 1 to 86"},
        {{"game.gb", "--level"}, std::nullopt, {"game.gb"}, "--level needs a value"},
        {{"game.gb", "--level", "2", "--level", "3"}, 2, {"game.gb"}, "--level is given twice"},
        {{"--level", "3"}, 3, {}, "--level needs a ROM to read the level from"},
    };
    for (const Case& c : cases) {
        // The trace labels all three expectations below with the row's arguments.
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const cli::EditorOptions options = cli::TakeEditorOptions(c.arguments);
        EXPECT_EQ(options.level, c.level);
        EXPECT_EQ(options.rest, c.rest);
        EXPECT_EQ(options.problem, c.problem);
    }
}

// Before the toolkit starts: no platform chosen and no display named is no display.
TEST(CliDispatch, NoDisplay) {
    struct Case {
        QStringList arguments;
        std::map<std::string, QString> environment;
        bool none;
    };
    // An empty DISPLAY or WAYLAND_DISPLAY counts the same as an unset one. A platform chosen with
    // -platform, in either the spaced or the "=" form, counts as a display even when no display
    // variable is set.
    const std::vector<Case> cases = {
        {{"game.gb"}, {}, true},
        {{"game.gb"}, {{"DISPLAY", ":0"}}, false},
        {{"game.gb"}, {{"WAYLAND_DISPLAY", "wayland-0"}}, false},
        {{"game.gb"}, {{"QT_QPA_PLATFORM", "offscreen"}}, false},
        {{"-platform", "offscreen", "game.gb"}, {}, false},
        {{"-platform=offscreen"}, {}, false},
        {{"game.gb"}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // Names are looked up in the row's map, never in the process environment, so the test
        // machine's own DISPLAY cannot change the result. A name missing from the map yields a
        // null QString.
        const auto variable = [&c](const char* name) {
            const auto found = c.environment.find(name);
            return found == c.environment.end() ? QString() : found->second;
        };
        EXPECT_EQ(cli::NoDisplay(c.arguments, variable), c.none);
    }
    // The message must put the given reason in parentheses on its first line and suggest
    // QT_QPA_PLATFORM=offscreen.
    const QString message = cli::NoDisplayMessage(QStringLiteral("DISPLAY=:9 cannot be opened"));
    EXPECT_TRUE(message.startsWith("mossgrove: no display found for the editor's window (DISPLAY=:9 cannot be opened).\n"))
        << message.toStdString();
    EXPECT_TRUE(message.contains("QT_QPA_PLATFORM=offscreen")) << message.toStdString();
}

// Each test gets its own temporary directory holding a valid demo ROM and a copy of it that is
// broken.
class CliAccess : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        rom = dir.filePath("demo.gb");
        demo::WriteDemoRom(rom.toStdString());
        // A copy whose header checksum is wrong, so --fix has something to write.
        broken = dir.filePath("broken.gb");
        std::vector<std::uint8_t> bytes = demo::BuildDemoRom();
        // XOR with 0xFF flips all eight bits, so the stored header checksum can no longer equal
        // its correct value.
        bytes[patch::kHeaderChecksumOffset] ^= 0xFF;
        ASSERT_TRUE(test::WriteAll(broken, QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                                      static_cast<qsizetype>(bytes.size()))));
    }

    // Runs a command and returns how it opened each ROM.
    std::vector<std::pair<QString, RomFile::Access>> Opens(const QStringList& arguments) {
        QString out, err;
        QTextStream outStream(&out), errStream(&err);
        std::vector<std::pair<QString, RomFile::Access>> opens;
        // The fourth member is called with a path and an access mode each time the command opens a
        // ROM. Recording those calls shows read-only versus read-write directly, without relying
        // on file permissions. The data directory is kept inside the temporary directory.
        cli::Context context{outStream, errStream, dir.filePath("data"),
                             [&](const QString& path, RomFile::Access access) { opens.emplace_back(path, access); }};
        const int status = cli::Run(arguments, context);
        // QTextStream buffers its output, so without this flush err could still be empty when the
        // failure message is built.
        errStream.flush();
        // This helper returns a value, so EXPECT is used instead of ASSERT. A failed command still
        // returns what it opened.
        EXPECT_EQ(status, cli::kExitSuccess) << arguments.join(' ').toStdString() << ": " << err.toStdString();
        return opens;
    }

    // A QTemporaryDir removes itself and its contents when the fixture is destroyed.
    QTemporaryDir dir;
    QString rom, broken;
};

TEST_F(CliAccess, ReadOnlyCommandsOpenTheRomReadOnly) {
    // A copy of the broken ROM gives the patch command a second file that differs from the first.
    const QString changed = dir.filePath("changed.gb");
    ASSERT_TRUE(QFile::copy(broken, changed));
    // The patch command writes p.bps and the apply command reads it afterwards, so the patch row
    // must stay before the apply row.
    const QString patchFile = dir.filePath("p.bps");
    const std::vector<QStringList> commands = {
        {"export", rom, "--output", dir.filePath("all.png")},
        {"export", rom, "--output", dir.filePath("one.png"), "--level", "3", "--scale", "2"},
        {"export", rom, "--output", dir.filePath("all.json")},
        {"export", rom, "--output", dir.filePath("one.tmx"), "--level", "3"},
        {"patch", rom, changed, "--output", patchFile},
        {"apply", rom, patchFile, "--output", dir.filePath("out.gb")},
        {"checksum", rom},
        {"checksum", rom, "--fix"},  // right already: nothing to write, so read-only
        {"check", rom, "--level", "3"},
        {"check", rom, "--level", "21", "--json"},
    };
    // Each command is expected to report exactly one open, of the first ROM argument. Opens of
    // changed.gb or of patch and output files are not counted. ASSERT stops the test before
    // opens[0] is read from a list of the wrong size.
    for (const QStringList& command : commands) {
        const auto opens = Opens(command);
        ASSERT_EQ(opens.size(), 1u) << command.join(' ').toStdString();
        EXPECT_EQ(opens[0].first, rom);
        EXPECT_EQ(opens[0].second, RomFile::Access::ReadOnly) << command.join(' ').toStdString();
    }
}

TEST_F(CliAccess, WritingCommandsOpenTheRomForWriting) {
    // Both import rows read all.json, so it is exported first.
    ASSERT_EQ(Opens({"export", rom, "--output", dir.filePath("all.json")}).size(), 1u);
    const std::vector<QStringList> commands = {
        {"import", rom, dir.filePath("all.json")},
        {"import", rom, dir.filePath("all.json"), "--level", "5"},
        {"checksum", broken, "--fix"},
    };
    for (const QStringList& command : commands) {
        const auto opens = Opens(command);
        // The test checks only the last open, because checksum --fix reports two opens.
        ASSERT_FALSE(opens.empty()) << command.join(' ').toStdString();
        // checksum --fix reads read-only first and opens for writing only to fix.
        EXPECT_EQ(opens.back().second, RomFile::Access::ReadWrite) << command.join(' ').toStdString();
    }
}

// Running out of memory anywhere in a command ends it with a message and
// status 1, never an abort, and leaves the ROM as it was.
TEST_F(CliAccess, OutOfMemoryIsReportedNotAnAbort) {
    const QStringList commands[] = {
        {"checksum", rom},
        {"export", rom, "--output", dir.filePath("all.json")},
        {"import", rom, dir.filePath("missing.json")},
    };
    // The import's input is written under another name, so all.json does not exist before the
    // loop. That lets the final check show that the failed export left no file behind.
    ASSERT_EQ(Opens({"export", rom, "--output", dir.filePath("missing.json")}).size(), 1u);
    // The ROM's bytes before the commands run, to show afterwards that no failed command changed
    // it.
    const QByteArray before = test::ReadAll(rom);
    for (const QStringList& command : commands) {
        QString out, err;
        QTextStream outStream(&out), errStream(&err);
        cli::Context context{outStream, errStream, dir.filePath("data"),
                             [](const QString&, RomFile::Access) { throw std::bad_alloc(); }};
        EXPECT_EQ(cli::Run(command, context), cli::kExitFailure) << command.join(' ').toStdString();
        errStream.flush();
        EXPECT_EQ(err, "mossgrove: out of memory; nothing was written\n") << command.join(' ').toStdString();
    }
    EXPECT_EQ(test::ReadAll(rom), before);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("all.json")));
}

}  // namespace

// QT_QPA_PLATFORM is set before the QGuiApplication exists and overrides any inherited value, so
// the tests run without a display.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
