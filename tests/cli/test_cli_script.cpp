// `mossgrove script` through the real binary: its exit statuses and messages
// (each failure leaving the ROM as it was), the arguments after "--", and the
// three example scripts of data/scripts run on a generated ROM.

#include "demorom/DemoRom.h"
#include "support/FileSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using namespace mossgrove;
using test::ReadAll;

// Result of one run of the binary: `status` is the exit code after a normal exit and -1 after a
// crash or kill (see the assignment below); `out` and `err` are stdout and stderr decoded as
// UTF-8.
struct Outcome {
    int status = -1;
    QString out;
    QString err;
};

// Hand-worked places: maps at 0x60AD (72 bytes a level), headers at 0x7900 (14 bytes a level).
constexpr int kMaps = 0x60AD;
// Level n's map starts at kMaps + (n - 1) * 72 and its header at kHeaders + (n - 1) * 14; level
// 30's map, for example, lies at 0x60AD + 29 * 72 = 0x68D5.
constexpr int kHeaders = 0x7900;

// Each test gets a fresh temporary folder holding demo.gb, the scripts it writes, and the data
// folder handed to the binary, so no ROM change or backup carries over into the next test.
class CliScript : public ::testing::Test {
protected:
    // ASSERT_TRUE ends SetUp, and with it the test, when the folder could not be made; otherwise a
    // fresh demo ROM is written for every test.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        rom = dir.filePath("demo.gb");
        demo::WriteDemoRom(rom.toStdString());
    }

    // A failed write is only an EXPECT, so the path is still returned and the test goes on,
    // failing later on the missing or empty script.
    QString Script(const QString& name, const QString& text) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(test::WriteAll(path, text.toUtf8()));
        return path;
    }

    // A non-empty `plugin` overrides MOSSGROVE_SCRIPTING_PLUGIN for this run only; XDG_DATA_HOME
    // points at dir/data, which is where Backups() counts files.
    Outcome Mossgrove(const QStringList& arguments, const QString& plugin = {}) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_DATA_HOME", dir.filePath("data"));
        if (!plugin.isEmpty()) environment.insert("MOSSGROVE_SCRIPTING_PLUGIN", plugin);
        process.setProcessEnvironment(environment);
        // Relative arguments such as "missing.gb" and "missing.js" resolve inside the temporary
        // folder.
        process.setWorkingDirectory(dir.path());
        process.start(MOSSGROVE_BINARY, arguments);
        // A run still going after 120 s only fails this expectation, and its output so far is
        // still collected and compared.
        EXPECT_TRUE(process.waitForFinished(120000)) << arguments.join(' ').toStdString();
        Outcome outcome;
        // -1 never equals any expected status (0, 1 or 2), so a crash always fails the status
        // check.
        outcome.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        outcome.out = QString::fromUtf8(process.readAllStandardOutput());
        outcome.err = QString::fromUtf8(process.readAllStandardError());
        return outcome;
    }

    // Counts *.gb files one level down, in each subfolder of the backups folder; when that folder
    // does not exist the result is 0.
    int Backups() const {
        int count = 0;
        const QDir backups(dir.filePath("data/Mossgrove/Mossgrove/backups"));
        for (const QString& folder : backups.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            count += static_cast<int>(QDir(backups.filePath(folder)).entryList({"*.gb"}, QDir::Files).size());
        return count;
    }

    // MOSSGROVE_SCRIPTS_DIR is a string-literal macro, glued to "/" at compile time.
    static QString Example(const char* name) { return QStringLiteral(MOSSGROVE_SCRIPTS_DIR "/") + QLatin1String(name); }

    QTemporaryDir dir;
    QString rom;
};

// The script logs its arguments, warns, and stages one 4-byte metatile change; the run must report
// exactly 4 bytes written, back the ROM up once, and leave every other byte unchanged.
TEST_F(CliScript, FinishedScriptWritesOnceAfterABackupAndLogsToStdout) {
    const QString script = Script("write.js", "mossgrove.log('argv', JSON.stringify(mossgrove.argv));\n"
                                              "mossgrove.warn('careful');\n"
                                              "mossgrove.setMetatile(5, [1, 2, 3, 4]);\n");
    const QByteArray before = ReadAll(rom);
    // After "--" even --help is the script's.
    const Outcome outcome = Mossgrove({"script", script, rom, "--", "--level", "7", "x y", "--help"});
    EXPECT_EQ(outcome.status, 0) << outcome.err.toStdString();
    EXPECT_EQ(outcome.out, "argv [\"--level\",\"7\",\"x y\",\"--help\"]\n");
    EXPECT_TRUE(outcome.err.contains("warning: careful\n")) << outcome.err.toStdString();
    // endsWith requires the write report to be the last thing on stderr, after the warning.
    EXPECT_TRUE(outcome.err.endsWith(QStringLiteral("Wrote 4 bytes to %1 (script %2)\n").arg(rom, script)))
        << outcome.err.toStdString();
    const QByteArray after = ReadAll(rom);
    // Metatile 5's entry at 0x3CFE + 5 * 4.
    EXPECT_EQ(after.mid(0x3CFE + 20, 4), QByteArray("\x01\x02\x03\x04", 4));
    // Bytes up to 0x3D12 and from 0x3D16 on must match the ROM as generated.
    EXPECT_EQ(after.left(0x3CFE + 20), before.left(0x3CFE + 20));
    EXPECT_EQ(after.mid(0x3CFE + 24), before.mid(0x3CFE + 24));
    // Exactly one backup, taken before the single write.
    EXPECT_EQ(Backups(), 1);
}

// One row of the failure table; `name` becomes the test's name through the generator at
// INSTANTIATE_TEST_SUITE_P.
struct Failure {
    const char* name;
    const char* script;          // empty: the arguments name no script of the table
    QStringList arguments;       // after "script"; FILE and ROM stand for the script and the ROM
    // In the table, 1 marks a script that failed while running and 2 marks bad arguments,
    // unreadable inputs or a missing plugin.
    int status;
    // A substring that stderr must contain, not the whole of stderr.
    const char* message;
};

// Reuses the CliScript fixture, so each row runs with its own folder and ROM.
class CliScriptFailures : public CliScript, public ::testing::WithParamInterface<Failure> {};

TEST_P(CliScriptFailures, ExitWithTheirStatusAndWriteNothing) {
    const Failure& failure = GetParam();
    // s.js is written even for rows with empty script text; ScriptIsNotARom names that file as
    // both the script and the ROM.
    const QString script = Script("s.js", QString::fromUtf8(failure.script));
    QStringList arguments = {"script"};
    for (const QString& argument : failure.arguments)
        arguments << (argument == "FILE" ? script : argument == "ROM" ? rom : argument);
    const QByteArray before = ReadAll(rom);
    QElapsedTimer clock;
    clock.start();
    const Outcome outcome = Mossgrove(arguments);
    // Only a hang fails here: the one-second limit stops the endless loop long before.
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_EQ(outcome.status, failure.status) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.contains(QString::fromUtf8(failure.message))) << outcome.err.toStdString();
    // The ROM must match byte for byte even in rows that called setMetatile before failing, so no
    // staged change may reach the file unless the script finishes.
    EXPECT_EQ(ReadAll(rom), before);
    EXPECT_EQ(Backups(), 0);
}

const Failure kFailures[] = {
    {"Throws", "mossgrove.setMetatile(5, [1, 2, 3, 4]);\nthrow new Error('no');\n", {"FILE", "ROM"}, 1,
     "s.js:2: Error: no; nothing was written"},
    {"BadValue", "mossgrove.setMetatile(5, [1, 2, 3, 4]);\n\nmossgrove.readLevel(99);\n", {"FILE", "ROM"}, 1,
     "s.js:3: RangeError: level 99 is outside 1..86; nothing was written"},
    {"RunsTooLong", "mossgrove.setMetatile(5, [1, 2, 3, 4]);\nwhile (true) {}\n", {"FILE", "ROM", "--timeout", "1"}, 1,
     "ran longer than its time limit of 1 s; nothing was written"},
    {"SyntaxError", "mossgrove.log(;\n", {"FILE", "ROM"}, 1, "s.js:1: SyntaxError"},
    {"MissingRom", "", {"FILE", "missing.gb"}, 2, "missing.gb: cannot open the ROM"},
    {"MissingScript", "", {"missing.js", "ROM"}, 2, "missing.js: cannot read"},
    {"ScriptIsNotARom", "", {"FILE", "FILE"}, 2, "s.js"},
    {"NoRom", "", {"FILE"}, 2, "missing arguments"},
    {"BadTimeout", "", {"FILE", "ROM", "--timeout", "0"}, 2, "bad --timeout \"0\""},
    {"UnknownOption", "", {"FILE", "ROM", "--level", "3"}, 2, "unknown option --level"},
    // Scripts that tried to crash the program or to escape the time limit.
    {"StackGetterLogs", "mossgrove.setMetatile(5, [1, 2, 3, 4]);\nthrow { get stack() { mossgrove.log('x'); return ''; } };\n",
     {"FILE", "ROM"}, 1, "s.js:2: uncaught exception: an object; nothing was written"},
    {"ToStringAfterTimeOut",
     "mossgrove.setMetatile(5, [1, 2, 3, 4]);\nError.prototype.toString = function () { mossgrove.log('late'); for (;;) {} };\n"
     "while (true) {}\n",
     {"FILE", "ROM", "--timeout", "1"}, 1, "ran longer than its time limit of 1 s; nothing was written"},
    {"StackGetterLoops", "mossgrove.setMetatile(5, [1, 2, 3, 4]);\nthrow { get stack() { for (;;) {} } };\n",
     {"FILE", "ROM", "--timeout", "1"}, 1, "ran longer than its time limit of 1 s; nothing was written"},
    {"ToStringLoops", "Error.prototype.toString = function () { for (;;) {} };\nthrow new Error('x');\n",
     {"FILE", "ROM", "--timeout", "1"}, 1, "ran longer than its time limit of 1 s; nothing was written"},
    {"UnhandledRejection", "mossgrove.setMetatile(5, [1, 2, 3, 4]);\nPromise.reject(new Error('x'));\n", {"FILE", "ROM"}, 1,
     "s.js:2: unhandled promise rejection: Error: x; nothing was written"},
    {"ThenLoops", "mossgrove.setMetatile(5, [1, 2, 3, 4]);\nPromise.resolve().then(function () { for (;;) {} });\n",
     {"FILE", "ROM", "--timeout", "1"}, 1, "ran longer than its time limit of 1 s; nothing was written"},
    {"MessageCannotForgeLines", "mossgrove.setMetatile(5, [1, 2, 3, 4]);\nthrow new Error('no\\nWrote 4 bytes of s.js to demo.gb');\n",
     {"FILE", "ROM"}, 1, "s.js:2: Error: no\\nWrote 4 bytes of s.js to demo.gb; nothing was written\n"},
    {"ScriptIsADevice", "", {"/dev/zero", "ROM"}, 2, "/dev/zero: cannot read: this is not a regular file"},
};

// Row names end the test names, as in
// Table/CliScriptFailures.ExitWithTheirStatusAndWriteNothing/Throws, so they must be unique and
// use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, CliScriptFailures, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// Opening a FIFO for reading blocks until a writer appears, and nothing here ever writes to it;
// the run must refuse the file with status 2 within 30 s.
TEST_F(CliScript, AFifoAsTheScriptIsRefusedNotWaitedOn) {
    const QString fifo = dir.filePath("fifo.js");
    // The FIFO is created inside the temporary folder, readable and writable by the owner only.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QElapsedTimer clock;
    clock.start();
    const Outcome outcome = Mossgrove({"script", fifo, rom});
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_TRUE(outcome.err.contains("fifo.js: cannot read: this is not a regular file")) << outcome.err.toStdString();
}

// Any write to /dev/full fails with ENOSPC. export-asm prints every level to stdout, so its output
// is certain to hit that failure, which must give exit code 1 and name the error.
TEST_F(CliScript, OutputThatCannotBeWrittenFails) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_HOME", dir.filePath("data"));
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile("/dev/full");
    process.start(MOSSGROVE_BINARY, {"script", Example("export-asm.js"), rom, "--", "all"});
    ASSERT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(err.contains("mossgrove: cannot write the output: No space left on device")) << err.toStdString();
}

// "x".repeat(2147483647) asks for a string of 2^31 - 1 characters, after a staged metatile change
// that must not be written.
TEST_F(CliScript, OutOfMemoryFailsAndWritesNothing) {
#if defined(__SANITIZE_ADDRESS__)
    // GCC defines __SANITIZE_ADDRESS__; Clang reports the same through __has_feature, checked
    // next.
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit this case sets";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit this case sets";
#endif
#endif
    const QString script = Script("oom.js", "mossgrove.setMetatile(5, [1, 2, 3, 4]);\n\"x\".repeat(2147483647);\n");
    const QByteArray before = ReadAll(rom);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_HOME", dir.filePath("data"));
    process.setProcessEnvironment(environment);
    // 3 GB of address space: the program and its script thread fit, a 4 GiB text does not.
    process.setChildProcessModifier([] {
        const rlimit limit{3'000'000'000, 3'000'000'000};
        setrlimit(RLIMIT_AS, &limit);
    });
    process.start(MOSSGROVE_BINARY, {"script", script, rom});
    ASSERT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(err.contains("oom.js: out of memory; nothing was written")) << err.toStdString();
    EXPECT_EQ(ReadAll(rom), before);
    EXPECT_EQ(Backups(), 0);
}

// The plugin path names a file that does not exist; the binary must exit with 2, say that
// scripting is missing, name the mossgrove-scripting package and leave the ROM alone.
TEST_F(CliScript, WithoutThePluginItSaysSoAndWritesNothing) {
    const QString script = Script("write.js", "mossgrove.setMetatile(5, [1, 2, 3, 4]);\n");
    const QByteArray before = ReadAll(rom);
    const Outcome outcome = Mossgrove({"script", script, rom}, dir.filePath("no-such-plugin.so"));
    EXPECT_EQ(outcome.status, 2);
    EXPECT_TRUE(outcome.err.contains("Scripting is not installed")) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.contains("mossgrove-scripting")) << outcome.err.toStdString();
    EXPECT_EQ(ReadAll(rom), before);
    EXPECT_EQ(Backups(), 0);
}

// The example scripts as shipped.

TEST_F(CliScript, MirrorLevelTurnsTheLevelAndTwiceGivesItBack) {
    // Runs the script on level 1, then on all levels twice (no net change), then on level 1 again,
    // which undoes the first run, so the ROM must end as it began.
    const QByteArray before = ReadAll(rom);
    ASSERT_EQ(Mossgrove({"script", Example("mirror-level.js"), rom, "--", "1"}).status, 0);
    const QByteArray once = ReadAll(rom);
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 9; ++column) {
            // Level 1's map is 8 rows of 9 cells; the cell at row r, column c is byte r * 9 + c.
            const auto tile = static_cast<std::uint8_t>(before[kMaps + row * 9 + column]);
            // Pushers left and right (6, 7) and pushable walls west and east (37, 38) face the other way.
            const std::uint8_t mirrored = tile == 6 ? 7 : tile == 7 ? 6 : tile == 37 ? 38 : tile == 38 ? 37 : tile;
            // Column c moves to 8 - c: column 0 swaps with column 8, and column 4 stays in place.
            EXPECT_EQ(static_cast<std::uint8_t>(once[kMaps + row * 9 + (8 - column)]), mirrored) << column << "," << row;
        }
    // Snoopy's column (header byte 7) and Ball 1's (byte 1) on the other side; the rows stay.
    for (int field : {1, 7}) {
        // Columns on the map (0..8) flip, e.g. 2 becomes 6; values of 9 or more must stay
        // unchanged.
        const int x = static_cast<std::uint8_t>(before[kHeaders + field]);
        EXPECT_EQ(static_cast<std::uint8_t>(once[kHeaders + field]), x < 9 ? 8 - x : x) << field;
    }
    // Header byte 8 must be left as it was.
    EXPECT_EQ(once[kHeaders + 8], before[kHeaders + 8]);
    // Makes sure level 1 is not symmetric, which would let the checks above pass without anything
    // being mirrored.
    EXPECT_NE(once, before);
    ASSERT_EQ(Mossgrove({"script", Example("mirror-level.js"), rom, "--", "all"}).status, 0);
    ASSERT_EQ(Mossgrove({"script", Example("mirror-level.js"), rom, "--", "all"}).status, 0);
    ASSERT_EQ(Mossgrove({"script", Example("mirror-level.js"), rom, "--", "1"}).status, 0);
    EXPECT_EQ(ReadAll(rom), before);
}

// Each seed rebuilds level 30, and the binary's own `check` must find neither errors nor warnings.
TEST_F(CliScript, RandomLevelsPassTheLevelCheck) {
    for (const char* seed : {"1", "2", "77", "123456"}) {
        const Outcome made = Mossgrove({"script", Example("random-level.js"), rom, "--", "30", seed});
        ASSERT_EQ(made.status, 0) << made.err.toStdString();
        const Outcome checked = Mossgrove({"check", rom, "--level", "30"});
        EXPECT_EQ(checked.status, 0) << seed << ": " << checked.out.toStdString();
        EXPECT_EQ(checked.out, "Checked level 30: no errors, no warnings\n") << seed;
    }
    // A seed gives the same level again.
    const QByteArray first = ReadAll(rom).mid(kMaps + 29 * 72, 72);
    ASSERT_EQ(Mossgrove({"script", Example("random-level.js"), rom, "--", "30", "1"}).status, 0);
    ASSERT_EQ(Mossgrove({"script", Example("random-level.js"), rom, "--", "30", "123456"}).status, 0);
    EXPECT_EQ(ReadAll(rom).mid(kMaps + 29 * 72, 72), first);
}

// The export must print to stdout only: stderr stays empty and the ROM stays byte for byte the
// same.
TEST_F(CliScript, ExportAsmPrintsEveryLevelAndWritesNothing) {
    const QByteArray before = ReadAll(rom);
    const Outcome outcome = Mossgrove({"script", Example("export-asm.js"), rom, "--", "all"});
    ASSERT_EQ(outcome.status, 0) << outcome.err.toStdString();
    EXPECT_EQ(outcome.err, QString());
    EXPECT_EQ(ReadAll(rom), before);
    const QStringList lines = outcome.out.split('\n');
    for (int level : {1, 86}) {
        // After each MapN:: label come 8 row lines, so the header label falls at label + 9 and its
        // bytes at label + 10.
        const qsizetype label = lines.indexOf(QStringLiteral("Level%1Map::").arg(level));
        ASSERT_GE(label, 0) << level;
        // The first row of the map and the header, byte by byte from the ROM.
        QStringList row, header;
        for (int i = 0; i < 9; ++i)
            row << QStringLiteral("$%1").arg(int(static_cast<std::uint8_t>(before[kMaps + (level - 1) * 72 + i])), 2, 16, QLatin1Char('0')).toUpper();
        for (int i = 0; i < 14; ++i)
            header << QStringLiteral("$%1").arg(int(static_cast<std::uint8_t>(before[kHeaders + (level - 1) * 14 + i])), 2, 16, QLatin1Char('0')).toUpper();
        EXPECT_EQ(lines[label + 1], "    db " + row.join(", "));
        EXPECT_EQ(lines[label + 9], QStringLiteral("Level%1Header::").arg(level));
        // startsWith, because the header line goes on after " ; BallFlag".
        EXPECT_TRUE(lines[label + 10].startsWith("    db " + header.join(", ") + " ; BallFlag")) << lines[label + 10].toStdString();
    }
    // Exactly one map label for each of the 86 levels.
    EXPECT_EQ(outcome.out.count("Map::"), 86);
}

}  // namespace

// QCoreApplication is made before the tests; InitGoogleTest then removes the gtest flags from argc
// and argv.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
