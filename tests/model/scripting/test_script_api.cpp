// Scripts run headless through the scripting plugin against the demo ROM, as
// the command line runs them: each call of the `mossgrove` object with its
// result and the bytes it writes (worked out by hand from the game's layout),
// each refused value with its message and nothing written, a throw after a
// write, a runaway loop stopped by its time limit, one backup for a script
// that writes every level, and scripts that try to escape the time limit or
// to crash the engine (error texts that run script code, promise jobs, deep
// nesting), each ending with its error and nothing written.

#include "demorom/DemoRom.h"
#include "model/backup/BackupStore.h"
#include "model/core/RomSession.h"
#include "model/rules/LevelCheck.h"
#include "model/scripting/ScriptEngineLoader.h"
#include "model/scripting/ScriptSession.h"
#include "support/FileSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace mossgrove::scripting {
namespace {

using test::ReadAll;

// The engine and the plugin want an application object, as the command line has.
void NeedApplication() {
    // Runs scripts through a ScriptEngine from CreateEngine against a fresh demo ROM in a
    // temporary folder. Run opens a RomSession, hangs a backup on its first write, runs the source
    // with a ScriptSession host that collects log lines and pending writes, then applies whatever
    // the host still holds in one Apply and reads the file back, so a script's writes reach the
    // file only after it ends. Changed, Bytes and Numbers compare the file before and after with
    // offsets worked out by hand, and Deadline ends the process if a run hangs. Other tests drive
    // the engine directly: actions, checks, handlers, promise jobs, interruption and the log cap.
    static int argc = 1;
    static char name[] = "test_script_api";
    static char* argv[] = {name, nullptr};
    // Made once for the whole program, only when no application exists yet, and never deleted;
    // argc and argv are static because the application keeps using them for its whole life.
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
}

// Ends the test program with `what` when the scope outlives `seconds`: a
// script the time limit fails to stop is named at once, not when the test
// runner gives up on the whole suite.
class Deadline {
public:
    Deadline(int seconds, std::string what) : what_(std::move(what)) {
        // The watcher waits on done_ for up to `seconds`; the predicate copes with wakeups that
        // carry no notice and with the destructor having set ended_ before the wait began.
        thread_ = std::thread([this, seconds] {
            std::unique_lock lock(mutex_);
            if (!done_.wait_for(lock, std::chrono::seconds(seconds), [this] { return ended_; })) {
                std::fprintf(stderr, "FAILED: %s did not end within %d s\n", what_.c_str(), seconds);
                std::fflush(stderr);
                // _Exit ends the process at once, without destructors or exit handlers, so a hung
                // script thread cannot hold it up; stderr is flushed first since _Exit need not
                // flush streams.
                std::_Exit(1);
            }
        });
    }
    // Sets ended_ under the lock, then wakes and joins the watcher, which either sees ended_ in
    // its predicate or is woken; the thread never outlives the object.
    ~Deadline() {
        {
            std::lock_guard lock(mutex_);
            ended_ = true;
        }
        done_.notify_all();
        thread_.join();
    }

private:
    std::string what_;
    std::mutex mutex_;
    std::condition_variable done_;
    bool ended_ = false;
    // Started in the constructor's body, after every other member is built.
    std::thread thread_;
};

struct Outcome {
    std::optional<ScriptError> error;
    QStringList log;       // every mossgrove.log/warn/error line, "log: ", "warn: " or "error: " first
    QByteArray before;     // the ROM file before the run
    QByteArray after;      // and after its writes were applied
    int backups = 0;       // backups taken
};

// Hand-worked places in the ROM: the metatile table at 0x3CFE (4 bytes an entry),
// maps at 0x60AD (72 bytes a level), headers at 0x7900 (14 bytes a level).
constexpr int kMetatiles = 0x3CFE;
// Level n's map starts at kMaps + (n - 1) * 72 and its header at kHeaders + (n - 1) * 14: level
// 5's map is at 0x60AD + 288 = 0x61CD.
constexpr int kMaps = 0x60AD;
constexpr int kHeaders = 0x7900;

class ScriptApi : public ::testing::Test {
protected:
    // One application for the suite, made before any engine is created.
    static void SetUpTestSuite() { NeedApplication(); }

    // Each test gets a fresh demo ROM file and a fresh engine, so writes and registrations from
    // one test never reach another.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        rom = dir.filePath("demo.gb");
        demo::WriteDemoRom(rom.toStdString());
        QString error;
        engine = CreateEngine(error);
        // CreateEngine reports through error why it gave no engine; the text is shown when it
        // fails.
        ASSERT_TRUE(engine) << error.toStdString();
    }

    // Runs `source` as "test.js"; then whatever writes its host holds go out
    // in one write after a backup. A failed run must have left none: the
    // engine drops them, so "nothing written" is the product's doing here.
    Outcome Run(const QString& source, int limitMs = kDefaultTimeLimitMs, const QStringList& arguments = {}) {
        Outcome outcome;
        // Read before the session opens, so before is the file as the run found it.
        outcome.before = ReadAll(rom);
        RomSession session;
        EXPECT_EQ(session.Open(rom).outcome, SessionOpen::Opened);
        BackupStore store(dir.filePath("data"));
        // Runs before the session's first write and counts itself; it returns nullopt when the
        // backup succeeded and the backup's error text otherwise. A run that writes nothing never
        // calls it.
        session.SetFirstWriteGuard([&](const QString& path) -> std::optional<QString> {
            ++outcome.backups;
            const BackupResult backup = store.Backup(path);
            return backup.ok() ? std::nullopt : std::optional<QString>(backup.error);
        });
        // Set on every run, because tests change the limit and the engine keeps the last one set.
        engine->SetTimeLimit(limitMs);
        ScriptSession host(
            session.File(),
            [&](LogKind kind, const QString& text) {
                // The prefix tells log, warn and error lines apart in one list; any kind other
                // than Log or Warn counts as error.
                const char* prefix = kind == LogKind::Log ? "log: " : kind == LogKind::Warn ? "warn: " : "error: ";
                outcome.log << QString::fromLatin1(prefix) + text;
            },
            arguments);
        {
            // Every run here ends within its limit and a few seconds.
            const Deadline deadline(limitMs / 1000 + 30, "the script ..." + source.simplified().right(70).toStdString());
            // The Deadline's scope ends right after Run, so only the engine's run is timed, not
            // applying its writes.
            outcome.error = engine->Run(QStringLiteral("test.js"), source, host);
        }
        // Apply goes through the session, so its first write triggers the backup guard; an empty
        // list reaches no write and takes no backup.
        std::vector<RomChange> changes = host.Pending().Changes();
        const auto applied = session.Apply(changes);
        // A failed Apply fails the test, yet the outcome is still returned and checked.
        EXPECT_TRUE(applied.ok()) << applied.error().message.toStdString();
        // Closed before the file is read again, so after holds the session's finished writes.
        session.Close();
        outcome.after = ReadAll(rom);
        return outcome;
    }

    // The offsets where the ROM changed.
    static std::vector<int> Changed(const Outcome& outcome) {
        // Offsets in ascending order; the write tests then check that each lies inside the
        // expected range.
        std::vector<int> offsets;
        for (qsizetype i = 0; i < outcome.before.size(); ++i)
            if (outcome.before[i] != outcome.after[i]) offsets.push_back(static_cast<int>(i));
        return offsets;
    }

    static std::vector<int> Bytes(const QByteArray& bytes, int offset, int size) {
        std::vector<int> values;
        // Through uint8_t, so bytes above 127 come out as 128 to 255, not negative.
        for (int i = 0; i < size; ++i) values.push_back(static_cast<std::uint8_t>(bytes[offset + i]));
        return values;
    }

    static std::vector<int> Numbers(const QString& jsonArray) {
        std::vector<int> values;
        // Text that is not a JSON array gives an empty array and so an empty list, which fails any
        // comparison with real bytes.
        for (const QJsonValue& value : QJsonDocument::fromJson(jsonArray.toUtf8()).array()) values.push_back(value.toInt());
        return values;
    }

    QTemporaryDir dir;
    QString rom;
    std::unique_ptr<ScriptEngine> engine;
};

TEST_F(ScriptApi, ReadsGiveTheStoredBytes) {
    const Outcome outcome = Run(QStringLiteral(R"(
        var level = mossgrove.readLevel(5);
        mossgrove.log(JSON.stringify(level.map));
        mossgrove.log(JSON.stringify(level.header));
        mossgrove.log(level.number, level.cell(8, 7), level.cell(0, 1));
        mossgrove.log(JSON.stringify(mossgrove.metatile(5)));
        mossgrove.log(JSON.stringify(mossgrove.metatile(9)));
        mossgrove.log(JSON.stringify(mossgrove.pattern(0)));
        mossgrove.log(JSON.stringify(mossgrove.pattern(129)));
        mossgrove.log(mossgrove.version, mossgrove.levelCount, JSON.stringify(mossgrove.argv));
    )"), kDefaultTimeLimitMs, {QStringLiteral("one"), QStringLiteral("two words")});
    ASSERT_FALSE(outcome.error) << outcome.error->Text().toStdString();
    ASSERT_EQ(outcome.log.size(), 8);
    const QByteArray& bytes = outcome.before;
    // Level 5's map: four levels of 72 bytes past the table's start.
    const int map = kMaps + 4 * 72;
    // mid(5) drops the "log: " prefix before the JSON is parsed.
    EXPECT_EQ(Numbers(outcome.log[0].mid(5)), Bytes(bytes, map, 72));
    const QJsonObject header = QJsonDocument::fromJson(outcome.log[1].mid(5).toUtf8()).object();
    // The header object's keys in the header's byte order: names[i] must hold the byte at kHeaders
    // + 4 * 14 + i.
    const char* names[] = {"BallFlag", "Ball1X",  "Ball1Y", "BallCount",   "Ball2X",   "Ball2Y",   "SnoopyFlag",
                           "SnoopyX",  "SnoopyY", "Music",  "PowerUpFlag", "PowerUpX", "PowerUpY", "PowerUpType"};
    ASSERT_EQ(header.size(), 14);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(header.value(QLatin1String(names[i])).toInt(-1), Bytes(bytes, kHeaders + 4 * 14 + i, 1)[0]) << names[i];
    // cell(x, y) reads map index y * 9 + x: (8, 7) is index 71, the last, and (0, 1) is index 9.
    EXPECT_EQ(outcome.log[2], QStringLiteral("log: 5 %1 %2").arg(Bytes(bytes, map + 71, 1)[0]).arg(Bytes(bytes, map + 9, 1)[0]));
    EXPECT_EQ(Numbers(outcome.log[3].mid(5)), Bytes(bytes, kMetatiles + 5 * 4, 4));
    // Metatile 9 is read from entry 32, as the game reads it.
    EXPECT_EQ(Numbers(outcome.log[4].mid(5)), Bytes(bytes, kMetatiles + 32 * 4, 4));
    // Tile 0's pattern at 0x9000, tile 129's at 0x8810; pixel x of row y from
    // bit 7 - x of the row's low and high bytes.
    for (const auto& [line, offset] : {std::pair{5, 0x9000}, std::pair{6, 0x8810}}) {
        std::vector<int> pixels;
        for (int y = 0; y < 8; ++y) {
            const int low = Bytes(bytes, offset + 2 * y, 1)[0];
            const int high = Bytes(bytes, offset + 2 * y + 1, 1)[0];
            // The low byte gives the pixel's bit 0 and the high byte its bit 1, so each pixel is 0
            // to 3; two bytes a row make 16 bytes a tile.
            for (int x = 0; x < 8; ++x) pixels.push_back(((low >> (7 - x)) & 1) | (((high >> (7 - x)) & 1) << 1));
        }
        EXPECT_EQ(Numbers(outcome.log[line].mid(5)), pixels) << line;
    }
    // version prints as 1.0, levelCount as 86, and argv gives the arguments in order, the space
    // kept inside its word.
    EXPECT_EQ(outcome.log[7], QStringLiteral("log: 1.0 86 [\"one\",\"two words\"]"));
    // Reads alone change nothing and take no backup.
    EXPECT_TRUE(Changed(outcome).empty());
    EXPECT_EQ(outcome.backups, 0);
}

TEST_F(ScriptApi, CheckGivesTheLevelChecksFindings) {
    // The broken level's findings, as JSON, are compared with CheckStoredLevels run on the same
    // file, opened read-only.
    const Outcome outcome = Run(QStringLiteral("mossgrove.log(JSON.stringify(mossgrove.check(%1)));").arg(demo::kBrokenLevel));
    ASSERT_FALSE(outcome.error) << outcome.error->Text().toStdString();
    ASSERT_EQ(outcome.log.size(), 1);
    const QJsonArray findings = QJsonDocument::fromJson(outcome.log[0].mid(5).toUtf8()).array();
    RomSession session;
    ASSERT_EQ(session.Open(rom, RomFile::Access::ReadOnly).outcome, SessionOpen::Opened);
    const std::vector<Finding> expected =
        CheckStoredLevels(session.File(), kLevelMapTable, kLevelHeaderTable, {demo::kBrokenLevel});
    // Not empty, so the loop below compares at least one finding.
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(findings.size(), static_cast<qsizetype>(expected.size()));
    for (qsizetype i = 0; i < findings.size(); ++i) {
        const QJsonObject finding = findings[i].toObject();
        const Finding& want = expected[static_cast<std::size_t>(i)];
        // Exactly these six keys, which QJsonObject lists sorted; column is null exactly when the
        // finding has no cell.
        EXPECT_EQ(finding.keys(), (QStringList{"column", "level", "message", "row", "rule", "severity"}));
        EXPECT_EQ(finding.value("level").toInt(), demo::kBrokenLevel);
        EXPECT_EQ(finding.value("rule").toString(), want.rule);
        EXPECT_EQ(finding.value("severity").toString(), want.severity == Severity::Error ? "error" : "warning");
        EXPECT_EQ(finding.value("message").toString(), want.message);
        EXPECT_EQ(finding.value("column").isNull(), !want.cell.has_value());
        if (want.cell) {
            EXPECT_EQ(finding.value("column").toInt(), want.cell->x());
            EXPECT_EQ(finding.value("row").toInt(), want.cell->y());
        }
    }
}

struct WriteCase {
    const char* name;
    const char* script;
    int offset;                 // where the bytes go
    std::vector<int> bytes;     // what they are, worked out by hand
};

// Each write case runs with ScriptApi's fixture, so on its own fresh ROM.
class ScriptWrites : public ScriptApi, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(ScriptWrites, WriteTheirBytesAndNothingElse) {
    const WriteCase& write = GetParam();
    const Outcome outcome = Run(QString::fromUtf8(write.script));
    ASSERT_FALSE(outcome.error) << outcome.error->Text().toStdString();
    // The expected bytes must be in the file after the run, and every changed offset must lie
    // inside them: nothing else moved.
    EXPECT_EQ(Bytes(outcome.after, write.offset, static_cast<int>(write.bytes.size())), write.bytes);
    for (int offset : Changed(outcome)) {
        EXPECT_GE(offset, write.offset);
        EXPECT_LT(offset, write.offset + static_cast<int>(write.bytes.size()));
    }
    // Each case must change at least one byte, so none of them writes only the bytes already
    // there.
    EXPECT_FALSE(Changed(outcome).empty());
    // One backup for the run's one Apply.
    EXPECT_EQ(outcome.backups, 1);
}

std::vector<int> Repeated(int value, int count) { return std::vector<int>(static_cast<std::size_t>(count), value); }

std::vector<int> MapAndHeader() {
    // The 72 map cells as the WriteLevelMap script sets them: 0 to 39, then 0 to 31.
    std::vector<int> bytes;
    for (int i = 0; i < 72; ++i) bytes.push_back(i % 40);
    return bytes;
}

// Offsets worked by hand: metatile n's four tiles at kMetatiles + 4n, except 9, which lands at
// entry 32; tile 1's pattern at 0x9000 + 16 = 0x9010; tile 129 is 127 patterns of 16 bytes below
// 0x9000, at 0x9000 - 0x7F0 = 0x8810.
const WriteCase kWrites[] = {
    {"SetMetatile", "mossgrove.setMetatile(5, [1, 2, 3, 4]);", kMetatiles + 5 * 4, {1, 2, 3, 4}},
    {"SetMetatileNineGoesToEntry32", "mossgrove.setMetatile(9, [200, 201, 202, 203]);", kMetatiles + 32 * 4,
     {200, 201, 202, 203}},
    // Row 0 of tile 1 (0x9010) is 3 2 1 0 0 1 2 3: low plane 1010 0101, high plane 1100 0011.
    {"SetPattern",
     "var p = []; for (var i = 0; i < 64; i++) p.push(0); [3,2,1,0,0,1,2,3].forEach(function (v, x) { p[x] = v; });"
     "mossgrove.setPattern(1, p);",
     0x9010, [] {
         // Row 0's low byte then high byte: for pixels 3 2 1 0 0 1 2 3 the low bits are 10100101 =
         // 0xA5 and the high bits 11000011 = 0xC3; the other seven rows are 0 and fill the rest of
         // the 16 bytes.
         std::vector<int> bytes = {0xA5, 0xC3};
         bytes.resize(16, 0);
         return bytes;
     }()},
    // Tile 129 lies 127 patterns below 0x9000: at 0x8810, all dark.
    {"SetPatternBelowTileZero", "var p = []; for (var i = 0; i < 64; i++) p.push(3); mossgrove.setPattern(129, p);", 0x8810,
     Repeated(0xFF, 16)},
    {"WriteLevelMap",
     "var l = mossgrove.readLevel(5); for (var i = 0; i < 72; i++) l.map[i] = i % 40; mossgrove.writeLevel(5, l);",
     kMaps + 4 * 72, MapAndHeader()},
    {"WriteLevelHeader",
     "var l = mossgrove.readLevel(5); var n = 1; for (var k in l.header) l.header[k] = 100 + n++;"
     "mossgrove.writeLevel(5, l);",
     kHeaders + 4 * 14, {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114}},
};

// WriteLevelHeader relies on for-in visiting the header's keys in byte order, so byte i gets 101 +
// i.
INSTANTIATE_TEST_SUITE_P(Table, ScriptWrites, ::testing::ValuesIn(kWrites),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptApi, SetCellWritesItsCellsAndReadsSeePendingWrites) {
    const Outcome outcome = Run(QStringLiteral(R"(
        var l = mossgrove.readLevel(3);
        l.setCell(8, 7, 250);
        l.setCell(0, 1, 251);
        mossgrove.writeLevel(3, l);
        mossgrove.setMetatile(6, [7, 7, 7, 7]);
        mossgrove.log(mossgrove.readLevel(3).cell(8, 7), mossgrove.readLevel(3).map[9], JSON.stringify(mossgrove.metatile(6)));
    )"));
    ASSERT_FALSE(outcome.error) << outcome.error->Text().toStdString();
    // Reads after writeLevel and setMetatile see the pending values, 250, 251 and the new tiles,
    // though nothing reaches the file until the run ends.
    EXPECT_EQ(outcome.log, QStringList{"log: 250 251 [7,7,7,7]"});
    // Level 3's map: two levels past the table's start.
    const int map = kMaps + 2 * 72;
    EXPECT_EQ(Bytes(outcome.after, map + 71, 1)[0], 250);
    EXPECT_EQ(Bytes(outcome.after, map + 9, 1)[0], 251);
    EXPECT_EQ(Bytes(outcome.after, kMetatiles + 6 * 4, 4), (std::vector<int>{7, 7, 7, 7}));
    // Two calls that write, one backup.
    EXPECT_EQ(outcome.backups, 1);
}

TEST_F(ScriptApi, UnchangedBytesAreNotWrittenAndTakeNoBackup) {
    const Outcome outcome = Run(QStringLiteral(
        "mossgrove.writeLevel(3, mossgrove.readLevel(3)); mossgrove.setMetatile(4, mossgrove.metatile(4));"));
    ASSERT_FALSE(outcome.error);
    // Writing back what was read changes no byte, so the guard never runs and no backup is taken.
    EXPECT_TRUE(Changed(outcome).empty());
    EXPECT_EQ(outcome.backups, 0);
}

TEST_F(ScriptApi, ManyLevelsWrittenAreOneWriteAfterOneBackup) {
    const Outcome outcome = Run(QStringLiteral(R"(
        for (var n = 1; n <= mossgrove.levelCount; n++) {
            var l = mossgrove.readLevel(n);
            l.setCell(4, 4, 77);
            mossgrove.writeLevel(n, l);
        }
    )"));
    ASSERT_FALSE(outcome.error) << outcome.error->Text().toStdString();
    EXPECT_EQ(outcome.backups, 1);
    // Exactly one entry in the backups folder for a run that wrote all 86 levels.
    EXPECT_EQ(QDir(dir.filePath("data/backups")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
    // Cell (4, 4) is map index 4 * 9 + 4 = 40 in each level.
    for (int level = 1; level <= 86; ++level)
        EXPECT_EQ(Bytes(outcome.after, kMaps + (level - 1) * 72 + 4 * 9 + 4, 1)[0], 77) << level;
}

struct Refusal {
    const char* name;
    const char* call;     // run on line 3, after a write on line 2
    const char* message;  // part of the error
};

class ScriptRefusals : public ScriptApi, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ScriptRefusals, ThrowNamingTheValueAndWriteNothing) {
    const Refusal& refusal = GetParam();
    // The script's first line reads level 1, its second makes two writes, and the refused call
    // stands on its third; the error must name that line, and the two earlier writes must not
    // reach the file.
    const Outcome outcome = Run(QStringLiteral("var l = mossgrove.readLevel(1);\n"
                                               "mossgrove.setMetatile(5, [1, 2, 3, 4]); mossgrove.writeLevel(2, l);\n%1\n")
                                    .arg(QString::fromUtf8(refusal.call)));
    ASSERT_TRUE(outcome.error) << refusal.call;
    EXPECT_TRUE(outcome.error->message.contains(QString::fromUtf8(refusal.message)))
        << outcome.error->message.toStdString();
    EXPECT_EQ(outcome.error->file, QStringLiteral("test.js"));
    EXPECT_EQ(outcome.error->line, 3) << outcome.error->Text().toStdString();
    // The writes made before the refusal are gone and no backup was taken.
    EXPECT_EQ(outcome.after, outcome.before);
    EXPECT_EQ(outcome.backups, 0);
}

// Each message is only part of the error text. Ranges are 1 to 86 for levels, 0 to 255 for
// metatiles, tiles and header fields, 0 to 3 for pixels, and cells must lie on the 9x8 grid.
const Refusal kRefusals[] = {
    {"LevelZero", "mossgrove.readLevel(0);", "level 0 is outside 1..86"},
    {"Level87", "mossgrove.readLevel(87);", "level 87 is outside 1..86"},
    {"LevelText", "mossgrove.readLevel('1');", "level \"1\" is not a whole number"},
    {"LevelFraction", "mossgrove.check(1.5);", "level 1.5 is not a whole number"},
    {"WriteLevel87", "mossgrove.writeLevel(87, l);", "level 87 is outside 1..86"},
    {"CheckZero", "mossgrove.check(0);", "level 0 is outside 1..86"},
    {"Metatile256", "mossgrove.metatile(256);", "metatile 256 is outside 0..255"},
    {"MetatileNegative", "mossgrove.setMetatile(-1, [0, 0, 0, 0]);", "metatile -1 is outside 0..255"},
    {"ThreeTiles", "mossgrove.setMetatile(1, [1, 2, 3]);", "tiles has 3 values; it must be 4 numbers"},
    {"Tile256InEntry", "mossgrove.setMetatile(1, [1, 2, 3, 256]);", "tiles[3] (tile) 256 is outside 0..255"},
    {"PatternTile300", "mossgrove.pattern(300);", "tile 300 is outside 0..255"},
    {"PixelFour", "var p = mossgrove.pattern(0); p[10] = 4; mossgrove.setPattern(0, p);",
     "pixels[10] (pixel value) 4 is outside 0..3"},
    {"ShortPattern", "mossgrove.setPattern(0, [0]);", "pixels has 1 values; it must be 64 numbers"},
    {"CellOffRight", "l.cell(9, 0);", "cell (9, 0) is off the 9x8 grid"},
    {"CellOffBottom", "l.setCell(0, 8, 1);", "cell (0, 8) is off the 9x8 grid"},
    {"CellNegative", "l.cell(-1, 0);", "cell (-1, 0) is off the 9x8 grid"},
    {"SetCellTile256", "l.setCell(0, 0, 256);", "metatile 256 is outside 0..255"},
    {"ShortMap", "l.map.pop(); mossgrove.writeLevel(1, l);", "map has 71 values; it must be 72 numbers"},
    {"MapNotArray", "l.map = 'x'; mossgrove.writeLevel(1, l);", "map is \"x\", not an array of 72 numbers"},
    {"MapValue", "l.map[10] = -1; mossgrove.writeLevel(1, l);", "map[10] (metatile) -1 is outside 0..255"},
    {"HeaderFieldMissing", "delete l.header.PowerUpX; mossgrove.writeLevel(1, l);", "header field PowerUpX is missing"},
    {"HeaderFieldTooLarge", "l.header.Music = 256; mossgrove.writeLevel(1, l);", "header field Music 256 is outside 0..255"},
    {"UnknownEvent", "mossgrove.on('saved', function () {});", "event \"saved\" is none of"},
    {"ActionWithoutId", "mossgrove.registerAction({text: 'X'}, function () {});", "action id undefined is not a text"},
};

INSTANTIATE_TEST_SUITE_P(Table, ScriptRefusals, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptApi, AThrowAfterWritesWritesNothing) {
    const Outcome outcome = Run(QStringLiteral("mossgrove.setMetatile(5, [1, 2, 3, 4]);\n"
                                               "mossgrove.writeLevel(2, mossgrove.readLevel(1));\n"
                                               "throw new Error('changed my mind');\n"));
    ASSERT_TRUE(outcome.error);
    // Text joins file, line and message: test.js, the third line, then the error's own text.
    EXPECT_EQ(outcome.error->Text(), QStringLiteral("test.js:3: Error: changed my mind"));
    EXPECT_EQ(outcome.after, outcome.before);
    EXPECT_EQ(outcome.backups, 0);
}

TEST_F(ScriptApi, AThrownValueThatIsNoErrorStillStopsIt) {
    const Outcome outcome = Run(QStringLiteral("mossgrove.setMetatile(5, [1, 2, 3, 4]);\nthrow 'plain';\n"));
    ASSERT_TRUE(outcome.error);
    // A thrown value that is not an Error is reported as an uncaught exception, with the value
    // shown in quotes.
    EXPECT_EQ(outcome.error->Text(), QStringLiteral("test.js:2: uncaught exception: \"plain\""));
    EXPECT_EQ(outcome.after, outcome.before);
}

TEST_F(ScriptApi, ARunawayLoopIsStoppedWithinItsLimitAndWritesNothing) {
    QElapsedTimer clock;
    clock.start();
    const Outcome outcome = Run(QStringLiteral("mossgrove.setMetatile(5, [1, 2, 3, 4]);\nfor (;;) {}\n"), 1000);
    const qint64 elapsed = clock.elapsed();
    ASSERT_TRUE(outcome.error);
    EXPECT_TRUE(outcome.error->message.contains("ran longer than its time limit of 1 s")) << outcome.error->Text().toStdString();
    // At least the 1 s limit and well under 6 s: the stop comes promptly.
    EXPECT_GE(elapsed, 1000);
    EXPECT_LT(elapsed, 6000);
    EXPECT_EQ(outcome.after, outcome.before);
    // The engine runs again after it was stopped.
    const Outcome next = Run(QStringLiteral("mossgrove.log('again');"));
    EXPECT_FALSE(next.error);
    EXPECT_EQ(next.log, QStringList{"log: again"});
}

TEST_F(ScriptApi, LogWarnAndErrorKeepTheirKinds) {
    const Outcome outcome =
        Run(QStringLiteral("mossgrove.log('a', 1, {b: 2}); mossgrove.warn('careful'); mossgrove.error('bad', [1, 2]);"));
    ASSERT_FALSE(outcome.error);
    // Arguments are joined by spaces; objects and arrays appear as JSON.
    EXPECT_EQ(outcome.log, (QStringList{"log: a 1 {\"b\":2}", "warn: careful", "error: bad [1,2]"}));
}

TEST_F(ScriptApi, NoFileProcessOrNetworkAccess) {
    // typeof of a name that is not defined gives undefined rather than throwing, so one line
    // checks all six names.
    const Outcome outcome = Run(QStringLiteral(
        "mossgrove.log(typeof XMLHttpRequest, typeof require, typeof Qt, typeof File, typeof Process, typeof console);"));
    ASSERT_FALSE(outcome.error);
    EXPECT_EQ(outcome.log, QStringList{"log: undefined undefined undefined undefined undefined undefined"});
}

TEST_F(ScriptApi, RegisteredActionsChecksAndHandlersRunLater) {
    RomSession session;
    ASSERT_EQ(session.Open(rom).outcome, SessionOpen::Opened);
    QStringList log;
    ScriptSession host(session.File(), [&](LogKind, const QString& text) { log << text; });
    // Loading only registers: the action, the two checks and the handler run later, each when
    // asked.
    const auto loaded = engine->Run(QStringLiteral("tools.js"), QStringLiteral(R"(
        mossgrove.registerAction({id: "fill", text: "Fill Level 4", shortcut: "Ctrl+Alt+F"}, function (shown) {
            var l = mossgrove.readLevel(shown);
            for (var i = 0; i < 72; i++) l.map[i] = 33;
            mossgrove.writeLevel(4, l);
        });
        mossgrove.registerCheck("corner", function (level) {
            return level.cell(0, 0) === 33 ? [{column: 0, row: 0, severity: "error", message: "wall in the corner"}] : [];
        });
        mossgrove.registerCheck("bad", function (level) { return [{column: 12, row: 0, message: "x"}]; });
        mossgrove.on("levelRead", function (n) { mossgrove.log("read", n); });
    )"), host);
    ASSERT_FALSE(loaded) << loaded->Text().toStdString();
    ASSERT_EQ(engine->Actions().size(), 1u);
    EXPECT_EQ(engine->Actions()[0].text, QStringLiteral("Fill Level 4"));
    EXPECT_EQ(engine->Actions()[0].shortcut, QStringLiteral("Ctrl+Alt+F"));
    EXPECT_EQ(engine->Actions()[0].file, QStringLiteral("tools.js"));
    ASSERT_EQ(engine->Checks().size(), 2u);
    EXPECT_TRUE(engine->HasHandlers(QStringLiteral("levelRead")));
    EXPECT_FALSE(engine->HasHandlers(QStringLiteral("cellsChanged")));

    // The action gets 4 as its shown level, fills all 72 cells with 33 and writes level 4; the
    // writes stay pending in host.
    ASSERT_FALSE(engine->RunAction(QStringLiteral("fill"), 4, host));
    // The map and the header as given (the header as it was; the write skips unchanged bytes).
    const std::vector<RomChange> changes = host.Pending().Changes();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].offset, static_cast<RomOffset>(kMaps + 3 * 72));
    EXPECT_EQ(changes[0].after, std::vector<std::uint8_t>(72, 33));
    EXPECT_EQ(changes[1].offset, static_cast<RomOffset>(kHeaders + 3 * 14));
    EXPECT_EQ(changes[1].after.size(), 14u);

    ScriptLevel level;
    QString error;
    // ReadLevel gives the level as the host sees it, the pending fill included, so the corner
    // check finds 33 at (0, 0).
    ASSERT_TRUE(host.ReadLevel(4, level, error));
    std::vector<ScriptFinding> findings;
    ASSERT_FALSE(engine->RunCheck(QStringLiteral("corner"), level, host, findings));
    ASSERT_EQ(findings.size(), 1u);
    // A script check's rule id is its name with script: before it.
    EXPECT_EQ(findings[0].rule, QStringLiteral("script:corner"));
    EXPECT_EQ(findings[0].level, 4);
    EXPECT_EQ(findings[0].column, 0);
    EXPECT_EQ(findings[0].severity, QStringLiteral("error"));
    EXPECT_EQ(findings[0].message, QStringLiteral("wall in the corner"));
    // The bad check returns column 12, off the grid: the whole result is refused, the error names
    // tools.js, and findings, still holding the corner finding, is emptied.
    const auto refused = engine->RunCheck(QStringLiteral("bad"), level, host, findings);
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->Text().contains("tools.js")) << refused->Text().toStdString();
    EXPECT_TRUE(refused->message.contains("cell (12, 0) is off the 9x8 grid")) << refused->message.toStdString();
    EXPECT_TRUE(findings.empty());

    // Handlers for levelRead get 7 as their argument.
    ASSERT_FALSE(engine->RunHandlers(QStringLiteral("levelRead"), 7, host));
    EXPECT_EQ(log, QStringList{"read 7"});

    // Clear drops every action, check and handler.
    engine->Clear();
    EXPECT_TRUE(engine->Actions().empty());
    EXPECT_TRUE(engine->Checks().empty());
    EXPECT_FALSE(engine->HasHandlers(QStringLiteral("levelRead")));
}

struct BadFinding {
    const char* name;
    const char* returned;  // what the check's function returns
    const char* message;
};

class ScriptCheckRefusals : public ScriptApi, public ::testing::WithParamInterface<BadFinding> {};

TEST_P(ScriptCheckRefusals, NameTheFindingAndGiveNone) {
    const BadFinding& bad = GetParam();
    RomSession session;
    ASSERT_EQ(session.Open(rom).outcome, SessionOpen::Opened);
    ScriptSession host(session.File(), {});
    ASSERT_FALSE(engine->Run(QStringLiteral("bad.js"),
                             QStringLiteral("mossgrove.registerCheck('bad', function (level) { return %1; });")
                                 .arg(QString::fromUtf8(bad.returned)),
                             host));
    ScriptLevel level;
    // Only the level's number is set; the bad checks never read the level.
    level.number = 9;
    // findings starts with one entry, so the test proves that a refusal empties it.
    std::vector<ScriptFinding> findings(1);
    const auto error = engine->RunCheck(QStringLiteral("bad"), level, host, findings);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->file, QStringLiteral("bad.js"));
    EXPECT_TRUE(error->message.contains(QString::fromUtf8(bad.message))) << error->message.toStdString();
    EXPECT_TRUE(findings.empty());
}

// Findings are counted from 0: in RowWithoutColumn the first finding is fine and the second,
// finding 1, is named.
const BadFinding kBadFindings[] = {
    {"NotAnArray", "{message: 'x'}", "the check gave an object, not an array of findings"},
    {"NotAnObject", "['x']", "finding 0 is \"x\", not an object"},
    {"UnknownSeverity", "[{severity: 'fatal', message: 'x'}]", "finding 0: severity \"fatal\" is neither"},
    {"NoMessage", "[{severity: 'error'}]", "finding 0: message undefined is not a text"},
    {"RowWithoutColumn", "[{message: 'ok'}, {row: 3, message: 'x'}]", "finding 1: cell (undefined, 3) is not two whole numbers"},
    {"OffTheGrid", "[{column: 0, row: 8, message: 'x'}]", "finding 0: cell (0, 8) is off the 9x8 grid"},
};

INSTANTIATE_TEST_SUITE_P(Table, ScriptCheckRefusals, ::testing::ValuesIn(kBadFindings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptApi, ARefusedWriteThatIsCaughtCollectsNothing) {
    // The script finishes, so whatever its host holds is written.
    const Outcome outcome = Run(QStringLiteral(R"(
        var l = mossgrove.readLevel(3);
        for (var i = 0; i < 72; i++) l.map[i] = 33;
        l.header.Music = 300;
        try { mossgrove.writeLevel(3, l); } catch (e) { mossgrove.log("refused:", e.message); }
        try { mossgrove.setMetatile(5, [1, 2, 3]); } catch (e) { mossgrove.log("refused:", e.message); }
        try { mossgrove.setPattern(0, [4]); } catch (e) { mossgrove.log("refused:", e.message); }
    )"));
    ASSERT_FALSE(outcome.error) << outcome.error->Text().toStdString();
    EXPECT_EQ(outcome.log.size(), 3);
    // The refused writeLevel wrote none of its 72 changed cells, though only the header was wrong,
    // so nothing was left to apply.
    EXPECT_EQ(outcome.after, outcome.before);
    EXPECT_EQ(outcome.backups, 0);
}

// A script that misbehaves ends with its error, within its limit, writing nothing.
struct Misbehaviour {
    const char* name;
    const char* script;  // writes first on line 1, so that "nothing written" means something
    int limitMs;
    const char* message;  // part of the error
    const char* log;      // what it logged, lines joined by "|"
};

// Lets gtest name a failing case by its name.
void PrintTo(const Misbehaviour& bad, std::ostream* out) { *out << bad.name; }

class ScriptMisbehaviours : public ScriptApi, public ::testing::WithParamInterface<Misbehaviour> {};

TEST_P(ScriptMisbehaviours, EndWithTheirErrorAndWriteNothing) {
    const Misbehaviour& bad = GetParam();
    QElapsedTimer clock;
    clock.start();
    // The prefix writes on the first line, so the script's own text starts on its second.
    const Outcome outcome = Run(QStringLiteral("mossgrove.setMetatile(5, [1, 2, 3, 4]);\n") + QString::fromUtf8(bad.script),
                                bad.limitMs);
    ASSERT_TRUE(outcome.error) << bad.script;
    EXPECT_TRUE(outcome.error->message.contains(QString::fromUtf8(bad.message))) << outcome.error->Text().toStdString();
    // The message stays on one line even when the script's text held newlines; NewlinesEscaped
    // shows them as \n.
    EXPECT_FALSE(outcome.error->message.contains('\n'));
    EXPECT_EQ(outcome.log.join('|'), QString::fromUtf8(bad.log));
    EXPECT_EQ(outcome.after, outcome.before);
    EXPECT_EQ(outcome.backups, 0);
    // Each misbehaviour ends within its limit plus 8 s.
    EXPECT_LT(clock.elapsed(), bad.limitMs + 8000);
    // The engine runs again afterwards.
    const Outcome next = Run(QStringLiteral("mossgrove.log('again');"));
    EXPECT_FALSE(next.error) << next.error->Text().toStdString();
    EXPECT_EQ(next.log, QStringList{"log: again"});
}

// The text of a stop by the time limit, for the runs with a 1000 ms limit.
const char kStopped[] = "stopped: it ran longer than its time limit of 1 s";

// Limits are 1000 ms where the script must be stopped by time and 10 s where it should end with an
// error of its own; LongValueCut shows a long value cut short and ended with an ellipsis.
const Misbehaviour kMisbehaviours[] = {
    // An error's text and stack are read inside the run: the host is there, the watchdog armed.
    {"StackGetterLogs", "throw { get stack() { mossgrove.log('x'); return ''; } };", 10000, "uncaught exception: an object",
     "log: x"},
    {"StackGetterLoops", "throw { get stack() { for (;;) {} } };", 1000, kStopped, ""},
    {"StackGetterThrows", "throw { get stack() { throw new Error('inner'); } };", 10000, "uncaught exception: an object", ""},
    {"ToStringLoops", "Error.prototype.toString = function () { for (;;) {} };\nthrow new Error('x');", 1000, kStopped, ""},
    {"ToStringThrows", "Error.prototype.toString = function () { throw 1; };\nthrow new Error('x');", 10000,
     "an error whose text could not be read", ""},
    {"ToStringLogsAfterTimeOut", "Error.prototype.toString = function () { mossgrove.log('late'); for (;;) {} };\nwhile (true) {}",
     1000, kStopped, ""},
    // Promise jobs run inside the run, under its limit; a rejection nobody handles fails it.
    {"ThenLoops", "Promise.resolve().then(function () { for (;;) {} });", 1000, kStopped, ""},
    {"Rejected", "Promise.reject(new Error('x'));", 10000, "unhandled promise rejection: Error: x", ""},
    {"ThenThrows", "Promise.resolve(1).then(function () { throw new Error('y'); });", 10000,
     "unhandled promise rejection: Error: y", ""},
    {"RejectedInConstructor", "new Promise(function (resolve, reject) { reject(new Error('z')); });", 10000,
     "unhandled promise rejection: Error: z", ""},
    {"ThenWithoutCatch", "Promise.reject(new Error('w')).then(function () {});", 10000,
     "unhandled promise rejection: Error: w", ""},
    // Deep nesting ends with an error, not a crash.
    {"DeepArrayToString", "var o = []; for (var i = 0; i < 100000; i++) o = [o];\nString(o);", 10000,
     "RangeError: Maximum call stack size exceeded", ""},
    {"DeepArrayLogged", "var o = []; for (var i = 0; i < 1000000; i++) o = [o];\nmossgrove.log(o);", 10000,
     "RangeError: Maximum call stack size exceeded", ""},
    {"DeepArrayFlat", "var o = []; for (var i = 0; i < 100000; i++) o = [o];\no.flat(Infinity);", 10000,
     "RangeError: Maximum call stack size exceeded", ""},
    {"DeepRegExp", "new RegExp('('.repeat(100000) + ')'.repeat(100000));\nthrow new Error('compiled');", 10000,
     "Error: compiled", ""},
    // Messages.
    {"TextForALevel", "mossgrove.readLevel('3');", 10000, "TypeError: level \"3\" is not a whole number", ""},
    {"NullForALevel", "mossgrove.writeLevel(null, mossgrove.readLevel(1));", 10000, "TypeError: level null is not a whole number", ""},
    {"ObjectForTiles", "mossgrove.setMetatile(1, {});", 10000, "TypeError: tiles is an object, not an array of 4 numbers", ""},
    {"NullForALevelObject", "mossgrove.writeLevel(1, null);", 10000, "TypeError: level null is not a level object", ""},
    {"GetterOwnError",
     "var l = mossgrove.readLevel(1);\nObject.defineProperty(l, 'map', {get: function () { throw new Error('my getter'); }});\n"
     "mossgrove.writeLevel(1, l);",
     10000, "Error: my getter", ""},
    {"HugeLength", "var l = mossgrove.readLevel(1); l.map.length = 4294967295;\nmossgrove.writeLevel(1, l);", 10000,
     "map has 4294967295 values; it must be 72 numbers", ""},
    {"LongValueCut", "mossgrove.readLevel('x'.repeat(200));", 10000,
     "level \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\u2026\" is not", ""},
    {"NewlinesEscaped", "throw new Error('no\\nWrote 4 bytes of x.js to y.gb\\r\\n');", 10000,
     "Error: no\\nWrote 4 bytes of x.js to y.gb\\r\\n", ""},
};

INSTANTIATE_TEST_SUITE_P(Table, ScriptMisbehaviours, ::testing::ValuesIn(kMisbehaviours),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptApi, PromiseJobsRunInsideTheRunAndTheirWritesAreMade) {
    const Outcome outcome = Run(QStringLiteral(R"(
        mossgrove.setMetatile(5, [1, 2, 3, 4]);
        Promise.resolve(6).then(function (t) { mossgrove.setMetatile(t, [5, 6, 7, 8]); return t + 1; })
            .then(function (t) { mossgrove.log("then", t); });
        Promise.reject(new Error("x")).catch(function (e) { mossgrove.log("caught", e.message); });
        mossgrove.log("top");
    )"));
    ASSERT_FALSE(outcome.error) << outcome.error->Text().toStdString();
    // The top level runs to its end, then jobs in the order queued: the first then-job writes
    // metatile 6 and returns 7, the catch logs, and the second then-job, queued only when the
    // first resolved, logs last.
    EXPECT_EQ(outcome.log, (QStringList{"log: top", "log: caught x", "log: then 7"}));
    // Metatiles 5 and 6 lie next to each other, four bytes each, so eight bytes from entry 5 hold
    // both writes.
    EXPECT_EQ(Bytes(outcome.after, kMetatiles + 5 * 4, 8), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    // The job's write goes out with the top level's in one Apply, after one backup.
    EXPECT_EQ(outcome.backups, 1);
}

TEST_F(ScriptApi, AnActionsPromiseJobsBelongToItsRun) {
    RomSession session;
    ASSERT_EQ(session.Open(rom).outcome, SessionOpen::Opened);
    QStringList log;
    ScriptSession host(session.File(), [&](LogKind, const QString& text) { log << text; });
    ASSERT_FALSE(engine->Run(QStringLiteral("later.js"), QStringLiteral(R"(
        mossgrove.registerAction({id: "later", text: "Later"}, function (shown) {
            Promise.resolve().then(function () { mossgrove.setMetatile(7, [shown, 0, 0, 0]); mossgrove.log("job", shown); });
        });
        mossgrove.registerAction({id: "fails", text: "Fails"}, function () {
            Promise.resolve().then(function () { mossgrove.log("never"); });
            throw new Error("before its jobs");
        });
    )"), host));
    // The job queued by the action runs before RunAction returns, so its log line and pending
    // write are there at once.
    ASSERT_FALSE(engine->RunAction(QStringLiteral("later"), 4, host));
    EXPECT_EQ(log, QStringList{"job 4"});
    EXPECT_EQ(host.Pending().Changes().size(), 1u);
    // A failed run's jobs never run, not in a later run either; its writes and the host's are dropped.
    const auto failed = engine->RunAction(QStringLiteral("fails"), 4, host);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->Text(), QStringLiteral("later.js:7: Error: before its jobs"));
    EXPECT_TRUE(host.Pending().Empty());
    // Running level 5 shows the engine works after the failure and that the failed action's queued
    // job did not run: only job 5 follows.
    ASSERT_FALSE(engine->RunAction(QStringLiteral("later"), 5, host));
    EXPECT_EQ(log, (QStringList{"job 4", "job 5"}));
}

TEST_F(ScriptApi, ACheckThatLoopsOrThrowsWhileItsFindingsAreReadGivesNone) {
    RomSession session;
    ASSERT_EQ(session.Open(rom).outcome, SessionOpen::Opened);
    ScriptSession host(session.File(), {});
    ASSERT_FALSE(engine->Run(QStringLiteral("checks.js"), QStringLiteral(R"(
        mossgrove.registerCheck("loops", function () { return [{ get message() { for (;;) {} } }]; });
        mossgrove.registerCheck("throws", function () { return [{ get message() { throw new Error("no message"); } }]; });
    )"), host));
    ScriptLevel level;
    level.number = 2;
    // A 1 s limit bounds the looping getter; the Deadline ends the process if the stop does not
    // come.
    engine->SetTimeLimit(1000);
    std::vector<ScriptFinding> findings(1);
    {
        const Deadline deadline(30, "a check whose finding loops");
        const auto stopped = engine->RunCheck(QStringLiteral("loops"), level, host, findings);
        ASSERT_TRUE(stopped);
        EXPECT_TRUE(stopped->message.contains(kStopped)) << stopped->Text().toStdString();
    }
    // Findings were being read when the getter looped, yet none are kept.
    EXPECT_TRUE(findings.empty());
    const auto thrown = engine->RunCheck(QStringLiteral("throws"), level, host, findings);
    ASSERT_TRUE(thrown);
    EXPECT_TRUE(thrown->message.contains("Error: no message")) << thrown->Text().toStdString();
    EXPECT_TRUE(findings.empty());
}

TEST_F(ScriptApi, ARunCanBeInterruptedFromAnotherThread) {
    std::thread stopper;
    // While the waiter is set, the engine hands it a step function; this one starts a thread that
    // calls Interrupt after 300 ms, then calls step(20) until it returns true.
    engine->SetWaiter([&](const std::function<bool(int)>& step) {
        stopper = std::thread([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            engine->Interrupt();
        });
        while (!step(20)) {
        }
    });
    const Outcome outcome = Run(QStringLiteral("mossgrove.setMetatile(5, [1, 2, 3, 4]);\nfor (;;) {}\n"));
    // stopper was started inside the waiter, so it can be joined only after Run returns.
    stopper.join();
    ASSERT_TRUE(outcome.error);
    // An interruption is reported as cancelled, not as a time-out.
    EXPECT_EQ(outcome.error->message, QStringLiteral("stopped: cancelled"));
    EXPECT_EQ(outcome.after, outcome.before);
    // An interruption between runs touches no later run.
    engine->SetWaiter({});
    // With the waiter cleared, an Interrupt between runs must not stop the next one.
    engine->Interrupt();
    EXPECT_FALSE(Run(QStringLiteral("mossgrove.log('next');")).error);
}

TEST_F(ScriptApi, ALogIsCutAt64MiBAndTheRunFails) {
    RomSession session;
    ASSERT_EQ(session.Open(rom).outcome, SessionOpen::Opened);
    qsizetype logged = 0;
    QStringList errors;
    ScriptSession host(session.File(), [&](LogKind kind, const QString& text) {
        // Each line's characters plus one, like a newline, are counted for comparison with
        // kLogLimit.
        logged += text.size() + 1;
        if (kind == LogKind::Error) errors << text;
    });
    const auto error = engine->Run(QStringLiteral("chatty.js"), QStringLiteral(R"(
        mossgrove.setMetatile(5, [1, 2, 3, 4]);
        var line = "x".repeat(1024 * 1024 - 1);
        for (var i = 0; i < 100; i++) { try { mossgrove.log(line); } catch (e) {} }
    )"), host);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, QStringLiteral("stopped: its log passed 64 MiB"));
    // The logged text may pass kLogLimit by no more than 200 characters, room for the cut notice.
    EXPECT_LE(logged, kLogLimit + 200);
    // The cut is announced once, as an error line.
    EXPECT_EQ(errors, QStringList{"(the log was cut here: a run logs at most 64 MiB)"});
    // A run stopped by the log cap leaves nothing pending, though it wrote metatile 5 first.
    EXPECT_TRUE(host.Pending().Empty());
}

}  // namespace
}  // namespace mossgrove::scripting
