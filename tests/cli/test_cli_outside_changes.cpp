// Another program at work on the ROM while a command or a script runs: the ROM
// replaced by another file, or bytes the write would go over changed in place.
// Each refuses with exit status 1, a message naming what changed, no backup
// and nothing written. The commands run in-process, the other program in the
// test seam just before the write; a script runs through the real binary and
// waits, reading the ROM, for the other program's sign.

#include "cli/CommandLine.h"
#include "demorom/DemoRom.h"
#include "support/FileSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace mossgrove;
using test::ReadAll;

constexpr int kMaps = 0x60AD;
constexpr int kMetatiles = 0x3CFE;

// Changes bytes of the file in place, as a hex editor saves.
void ChangeInPlace(const QString& path, const std::vector<int>& offsets) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    for (const int offset : offsets) {
        ASSERT_TRUE(file.seek(offset));
        char byte = 0;
        ASSERT_TRUE(file.getChar(&byte));
        ASSERT_TRUE(file.seek(offset));
        ASSERT_TRUE(file.putChar(static_cast<char>(byte ^ 0x01)));
    }
}

// Writes a changed copy and renames it over the ROM, as many programs save.
void Replace(const QString& path) {
    QByteArray bytes = ReadAll(path);
    bytes[kMaps + 40] = static_cast<char>(bytes[kMaps + 40] ^ 0x01);
    ASSERT_TRUE(test::WriteAll(path + ".tmp", bytes));
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(path + ".tmp", path));
}

class OutsideChanges : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        rom = dir.filePath("demo.gb");
        demo::WriteDemoRom(rom.toStdString());
    }

    int Run(const QStringList& arguments, const std::function<void()>& otherProgram) {
        QTextStream outStream(&out);
        QTextStream errStream(&err);
        cli::Context context{outStream, errStream, dir.filePath("data"), {}};
        context.romWriting = [&](const QString&) {
            if (otherProgram) otherProgram();
        };
        const int status = cli::Run(arguments, context);
        errStream.flush();
        return status;
    }

    bool BackupsTaken() const { return QDir(dir.filePath("data/backups")).exists(); }

    QTemporaryDir dir;
    QString rom;
    QString out;
    QString err;
};

struct CommandCase {
    const char* name;
    std::function<QStringList(OutsideChanges&)> arguments;  // after a setup of their files
    bool replaced;
    std::vector<int> changed;  // bytes changed in place when not replaced
    const char* what;          // what the message names
};

class CommandsRefuse : public OutsideChanges, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandsRefuse, WithStatusOneAndWriteNothing) {
    const CommandCase& c = GetParam();
    const QStringList arguments = c.arguments(*this);
    out.clear();
    err.clear();
    QByteArray theirs;
    const int status = Run(arguments, [&] {
        if (c.replaced)
            Replace(rom);
        else
            ChangeInPlace(rom, c.changed);
        theirs = ReadAll(rom);
    });
    EXPECT_EQ(status, 1) << err.toStdString();
    const QString said = c.replaced ? "the ROM was replaced by another file while the command ran; nothing was written"
                                    : QStringLiteral("another program changed %1 while the command ran; nothing was written")
                                          .arg(QString::fromUtf8(c.what));
    EXPECT_EQ(err, "mossgrove: " + QDir::toNativeSeparators(rom) + ": " + said + "\n");
    ASSERT_FALSE(theirs.isEmpty()) << "the write was not tried";
    EXPECT_EQ(ReadAll(rom), theirs) << "nothing written";
    EXPECT_FALSE(BackupsTaken());
    EXPECT_FALSE(QFile::exists(rom + "-journal"));
}

QStringList SwapLevels(OutsideChanges& t) { return {"swap-levels", t.rom, "1", "2"}; }

// Level 1 of the ROM as JSON, to be written into level 3.
QStringList ImportIntoLevel3(OutsideChanges& t) {
    const QString json = t.dir.filePath("level1.json");
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    cli::Context context{outStream, errStream, t.dir.filePath("data"), {}};
    EXPECT_EQ(cli::Run({"export", t.rom, "--output", json, "--level", "1"}, context), 0);
    return {"import", t.rom, json, "--level", "3"};
}

// The header checksum made wrong first, so --fix has something to write.
QStringList FixChecksums(OutsideChanges& t) {
    QByteArray bytes = ReadAll(t.rom);
    bytes[0x14D] = static_cast<char>(bytes[0x14D] ^ 0xFF);
    EXPECT_TRUE(test::WriteAll(t.rom, bytes));
    return {"checksum", t.rom, "--fix"};
}

const CommandCase kCommands[] = {
    {"SwapLevelsReplaced", SwapLevels, true, {}, ""},
    {"SwapLevelsChanged", SwapLevels, false, {kMaps + 3, kMaps + 9}, "2 bytes of level 1's map"},
    {"SwapLevelsChangedInTwoPlaces", SwapLevels, false, {kMaps + 3, kMaps + 72, 0x7900 + 14},
     "1 byte of level 1's map, 1 byte of level 2's map and 1 byte of level 2's header"},
    {"ImportReplaced", ImportIntoLevel3, true, {}, ""},
    {"ImportChanged", ImportIntoLevel3, false, {kMaps + 2 * 72}, "1 byte of level 3's map"},
    {"ChecksumFixReplaced", FixChecksums, true, {}, ""},
    {"ChecksumFixChanged", FixChecksums, false, {0x14E}, "1 byte of the cartridge header"},
};

INSTANTIATE_TEST_SUITE_P(Table, CommandsRefuse, ::testing::ValuesIn(kCommands),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OutsideChanges, AChangeOutsideTheWriteIsNoReasonToRefuse) {
    QByteArray theirs;
    const int status = Run({"swap-levels", rom, "1", "2"}, [&] {
        ChangeInPlace(rom, {kMetatiles + 40});
        theirs = ReadAll(rom);
    });
    EXPECT_EQ(status, 0) << err.toStdString();
    EXPECT_EQ(ReadAll(rom).mid(kMetatiles + 40, 1), theirs.mid(kMetatiles + 40, 1)) << "their change stays";
    EXPECT_NE(ReadAll(rom).mid(kMaps, 72), theirs.mid(kMaps, 72));
}

// The script through the real binary: it reads level 1, says so, waits for
// the other program's sign (a changed byte of metatile 200, which it reads
// through its own open file), then writes level 1 with one cell changed.
class ScriptWhileAnotherProgramWorks : public OutsideChanges {
protected:
    // `otherProgram` runs once the script has read level 1; it must change metatile 200's first byte last.
    int RunScript(const std::function<void()>& otherProgram, QString& stderrText) {
        const QString script = dir.filePath("wait.js");
        EXPECT_TRUE(test::WriteAll(script, "const level = mossgrove.readLevel(1);\n"
                                           "const sign = mossgrove.metatile(200)[0];\n"
                                           "mossgrove.log('read');\n"
                                           "while (mossgrove.metatile(200)[0] === sign) {}\n"
                                           "level.map[0] = level.map[0] ^ 1;\n"
                                           "mossgrove.writeLevel(1, level);\n"));
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_DATA_HOME", dir.filePath("xdg"));
        process.setProcessEnvironment(environment);
        process.start(MOSSGROVE_BINARY, {"script", script, rom, "--timeout", "60"});
        while (!process.readAllStandardOutput().contains("read") && process.state() != QProcess::NotRunning)
            process.waitForReadyRead(1000);
        if (process.state() != QProcess::NotRunning) otherProgram();
        EXPECT_TRUE(process.waitForFinished(120000));
        stderrText = QString::fromUtf8(process.readAllStandardError());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    bool ScriptingMissing(const QString& stderrText) {
        return stderrText.contains("Scripting is not installed");
    }
};

TEST_F(ScriptWhileAnotherProgramWorks, ChangedBytesOfTheLevelRefuseTheWrite) {
    QByteArray theirs;
    QString stderrText;
    const int status = RunScript(
        [&] {
            ChangeInPlace(rom, {kMaps + 3, kMaps + 9});
            ChangeInPlace(rom, {kMetatiles + 4 * 200});
            theirs = ReadAll(rom);
        },
        stderrText);
    if (ScriptingMissing(stderrText)) GTEST_SKIP() << "the scripting plugin is not built";
    EXPECT_EQ(status, 1) << stderrText.toStdString();
    EXPECT_TRUE(stderrText.contains(QDir::toNativeSeparators(rom) +
                                    ": another program changed 2 bytes of level 1's map while the script ran; "
                                    "nothing was written\n"))
        << stderrText.toStdString();
    EXPECT_EQ(ReadAll(rom), theirs);
    EXPECT_FALSE(QDir(dir.filePath("xdg/Mossgrove/Mossgrove/backups")).exists());
}

TEST_F(ScriptWhileAnotherProgramWorks, AReplacedRomRefusesTheWrite) {
    QByteArray theirs;
    QString stderrText;
    const int status = RunScript(
        [&] {
            // The script's open file is the old one: the sign goes there, after the new file is in place.
            QFile old(rom);
            ASSERT_TRUE(old.open(QIODevice::ReadWrite));
            Replace(rom);
            theirs = ReadAll(rom);
            ASSERT_TRUE(old.seek(kMetatiles + 4 * 200));
            char byte = 0;
            ASSERT_TRUE(old.getChar(&byte));
            ASSERT_TRUE(old.seek(kMetatiles + 4 * 200));
            ASSERT_TRUE(old.putChar(static_cast<char>(byte ^ 0x01)));
        },
        stderrText);
    if (ScriptingMissing(stderrText)) GTEST_SKIP() << "the scripting plugin is not built";
    EXPECT_EQ(status, 1) << stderrText.toStdString();
    EXPECT_TRUE(stderrText.contains(QDir::toNativeSeparators(rom) +
                                    ": the ROM was replaced by another file while the script ran; nothing was "
                                    "written\n"))
        << stderrText.toStdString();
    EXPECT_EQ(ReadAll(rom), theirs);
    EXPECT_FALSE(QFile::exists(rom + "-journal"));
}

TEST_F(ScriptWhileAnotherProgramWorks, AChangeElsewhereLetsTheWriteThrough) {
    QString stderrText;
    const int status = RunScript([&] { ChangeInPlace(rom, {kMetatiles + 4 * 200}); }, stderrText);
    if (ScriptingMissing(stderrText)) GTEST_SKIP() << "the scripting plugin is not built";
    EXPECT_EQ(status, 0) << stderrText.toStdString();
    EXPECT_TRUE(stderrText.contains("Wrote 1 byte to ")) << stderrText.toStdString();
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
