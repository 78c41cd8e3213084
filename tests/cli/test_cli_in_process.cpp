// The command line's choices, run in-process: which arguments start the editor
// and which a command, and how every command opens the ROM. Read-only commands
// must open it read-only, which a test through the binary cannot see as root.

#include "cli/CommandLine.h"
#include "demorom/DemoRom.h"
#include "model/patch/CartridgeChecksums.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <vector>

namespace {

using namespace mossgrove;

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
        {{"--help"}, true},
        {{"-h"}, true},
        {{"--version"}, true},
        {{"--bogus"}, true},                 // reported as an unknown option
        {{"game.gb", "another.gb"}, true},   // reported as an unknown command
    };
    for (const Case& c : cases) EXPECT_EQ(cli::IsCommandLine(c.arguments), c.commandLine) << c.arguments.join(' ').toStdString();
}

class CliAccess : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        rom = dir.filePath("demo.gb");
        demo::WriteDemoRom(rom.toStdString());
        // A copy whose header checksum is wrong, so --fix has something to write.
        broken = dir.filePath("broken.gb");
        std::vector<std::uint8_t> bytes = demo::BuildDemoRom();
        bytes[patch::kHeaderChecksumOffset] ^= 0xFF;
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    }

    // Runs a command and returns how it opened each ROM.
    std::vector<std::pair<QString, RomFile::Access>> Opens(const QStringList& arguments) {
        QString out, err;
        QTextStream outStream(&out), errStream(&err);
        std::vector<std::pair<QString, RomFile::Access>> opens;
        cli::Context context{outStream, errStream, dir.filePath("data"),
                             [&](const QString& path, RomFile::Access access) { opens.emplace_back(path, access); }};
        const int status = cli::Run(arguments, context);
        errStream.flush();
        EXPECT_EQ(status, cli::kExitSuccess) << arguments.join(' ').toStdString() << ": " << err.toStdString();
        return opens;
    }

    QTemporaryDir dir;
    QString rom, broken;
};

TEST_F(CliAccess, ReadOnlyCommandsOpenTheRomReadOnly) {
    const QString changed = dir.filePath("changed.gb");
    ASSERT_TRUE(QFile::copy(broken, changed));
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
    };
    for (const QStringList& command : commands) {
        const auto opens = Opens(command);
        ASSERT_EQ(opens.size(), 1u) << command.join(' ').toStdString();
        EXPECT_EQ(opens[0].first, rom);
        EXPECT_EQ(opens[0].second, RomFile::Access::ReadOnly) << command.join(' ').toStdString();
    }
}

TEST_F(CliAccess, WritingCommandsOpenTheRomForWriting) {
    ASSERT_EQ(Opens({"export", rom, "--output", dir.filePath("all.json")}).size(), 1u);
    const std::vector<QStringList> commands = {
        {"import", rom, dir.filePath("all.json")},
        {"import", rom, dir.filePath("all.json"), "--level", "5"},
        {"checksum", broken, "--fix"},
    };
    for (const QStringList& command : commands) {
        const auto opens = Opens(command);
        ASSERT_FALSE(opens.empty()) << command.join(' ').toStdString();
        // checksum --fix reads read-only first and opens for writing only to fix.
        EXPECT_EQ(opens.back().second, RomFile::Access::ReadWrite) << command.join(' ').toStdString();
    }
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
