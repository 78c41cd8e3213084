// The copy of the ROM that Play starts an emulator on, and the emulator's
// command line, without a window.

#include "support/ChecksumOracle.h"
#include "support/FileSupport.h"
#include "model/EditorModel.h"
#include "model/patch/CartridgeChecksums.h"
#include "model/play/EmulatorCommand.h"
#include "model/play/PlayCopy.h"

#include "demorom/DemoRom.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <map>

namespace mossgrove {

using test::ReadAll;
namespace {

// Checks the copy of the ROM that Play runs. BuildPlayImage takes the model's current level,
// edited but not yet written, and puts it into level 1's map and header slots of a whole-ROM image
// with the cartridge checksums worked out again, leaving the ROM file alone. Bad fields and ROM
// read faults come back as failed Results. PlayCopyPath and WritePlayCopy name the copy's file and
// write it into a cache folder. ResolveEmulator picks a command from the environment text, then
// the setting, then names found on the PATH, and splits it into words without a shell.
QByteArray DemoBytes() {
    const std::vector<std::uint8_t> image = demo::BuildDemoRom();
    // QByteArray copies the bytes, so the vector may be destroyed when the function returns.
    return QByteArray(reinterpret_cast<const char*>(image.data()), static_cast<qsizetype>(image.size()));
}

// The editor's model on a private copy of the demo ROM, with level 5 read.
class PlayCopyTest : public testing::Test {
protected:
    // Each test gets its own ROM file in a fresh temporary folder, so a write made by one test
    // cannot reach another; Reset clears the model before OpenRom.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        romPath_ = dir_.filePath(QStringLiteral("game.gb"));
        ASSERT_TRUE(test::WriteAll(romPath_, DemoBytes()));
        model_.Reset();
        ASSERT_EQ(model_.OpenRom(romPath_).outcome, SessionOpen::Opened);
        // Level 5 is the level each test edits and Play then carries into level 1's slot; the
        // demo's level 1 differs from it, which the slot-changed check relies on.
        ASSERT_TRUE(model_.ReadLevel(5).ok());
    }

    // Copies the document's panel, lets edit change the copy, and hands it back through
    // SetHeaderFields. A plain function pointer is taken, so only lambdas that capture nothing can
    // be passed.
    void EditPanel(void (*edit)(PanelValues&)) {
        PanelValues panel = model_.Document().Panel();
        edit(panel);
        model_.SetHeaderFields(panel);
    }

    QTemporaryDir dir_;
    QString romPath_;
    SilentActivity activity_;
    // model_ is built from activity_, which is declared first and so is built first.
    EditorModel model_{activity_};
};

// Level 1's map and header offsets: the slot the play image overwrites with the edited level.
const RomOffset kMap1 = LevelMapOffset(kLevelMapTable, 1);
const RomOffset kHeader1 = LevelHeaderOffset(kLevelHeaderTable, 1);

// True for the bytes the play image may change: level 1's map, level 1's header, and the span from
// the header checksum to the end of the cartridge header, where the checksums worked out again are
// stored. Every other offset must match the ROM byte for byte.
bool InPlayedSlot(qsizetype offset) {
    return (offset >= kMap1 && offset < kMap1 + kLevelMapSize) ||
           (offset >= kHeader1 && offset < kHeader1 + kLevelHeaderSize) ||
           (offset >= patch::kHeaderChecksumOffset && offset < patch::kCartridgeHeaderEnd);
}

// Level 1's slot holds the level as edited (a painted cell and a typed field that
// were never written), the checksums are right, every other byte is the ROM's,
// and the ROM file is untouched.
TEST_F(PlayCopyTest, LevelOneSlotHoldsTheEditedLevel) {
    // Read before any edit, so the last comparison proves the build left the ROM file as it found
    // it.
    const QByteArray rom = ReadAll(romPath_);
    // The stroke brackets the paint: cell (4, 3) gets 0x2A in the document only and is never
    // written to the ROM.
    model_.BeginStroke();
    model_.PaintCells({{CellIndex(4, 3), 0x2A}});
    model_.EndStroke();
    EditPanel([](PanelValues& panel) {
        panel.ballX = "7";
        // Spaces round the typed music value are accepted: the image's Music byte comes out as 21.
        panel.music = " 21 ";
    });

    const Result<QByteArray> built = play::BuildPlayImage(model_);
    ASSERT_TRUE(built.ok());
    const QByteArray& image = built.value();
    // The image is the whole ROM, not just the level, so offsets into it are ROM offsets.
    ASSERT_EQ(image.size(), rom.size());

    const LevelMap& map = model_.Document().Map();
    EXPECT_EQ(static_cast<std::uint8_t>(image[kMap1 + CellIndex(4, 3)]), 0x2A);
    // Every map byte of the document, the painted cell included, sits at the same index in level
    // 1's slot.
    for (int i = 0; i < kLevelMapSize; ++i) EXPECT_EQ(static_cast<std::uint8_t>(image[kMap1 + i]), map[i]) << i;
    // The header is level 5's, with the two typed fields.
    const LevelHeader level5 = model_.Document().Header();
    for (int i = 0; i < kLevelHeaderSize; ++i) {
        // The expected header byte is level 5's, except Ball1X, which becomes 7, and Music, which
        // becomes 21, from the typed fields.
        const std::uint8_t expected = i == Ball1X ? 7 : i == Music ? 21 : level5.bytes[i];
        EXPECT_EQ(static_cast<std::uint8_t>(image[kHeader1 + i]), expected) << "header byte " << i;
    }
    // The demo's level 1 differs from level 5, so the slot did change.
    EXPECT_NE(image.mid(kMap1, kLevelMapSize), rom.mid(kMap1, kLevelMapSize));

    // HandComputed reports both stored checksums beside checksums it works out from the image's
    // bytes; equal pairs mean the image's checksums were updated after the level was placed.
    const test::HandChecksums checks = test::HandComputed(image);
    EXPECT_EQ(checks.storedHeader, checks.computedHeader);
    EXPECT_EQ(checks.storedGlobal, checks.computedGlobal);
    // ASSERT stops at the first difference, so a shifted image gives one failure rather than one
    // per byte.
    for (qsizetype offset = 0; offset < rom.size(); ++offset) {
        if (!InPlayedSlot(offset)) {
            ASSERT_EQ(image[offset], rom[offset]) << "offset 0x" << std::hex << offset;
        }
    }

    EXPECT_EQ(ReadAll(romPath_), rom);
}

// A null header panel becomes kLevelHeaderSize bytes of 0xFF in the slot, whatever the typed
// fields hold.
TEST_F(PlayCopyTest, NullHeaderIsFourteenTimes255) {
    EditPanel([](PanelValues& panel) { panel.headerIsNull = true; });
    const Result<QByteArray> built = play::BuildPlayImage(model_);
    ASSERT_TRUE(built.ok());
    EXPECT_EQ(built.value().mid(kHeader1, kLevelHeaderSize), QByteArray(kLevelHeaderSize, '\xFF'));
}

// A field that Write To Level refuses gives the same error, and nothing is read or written.
TEST_F(PlayCopyTest, BadFieldGivesWriteToLevelsError) {
    // Each edit leaves one field that cannot be parsed: text, an empty value, a number above a
    // byte, or a count left unset.
    const std::vector<void (*)(PanelValues&)> edits = {
        [](PanelValues& p) { p.ballX = "abc"; },
        [](PanelValues& p) { p.snoopyY = ""; },
        [](PanelValues& p) { p.music = "256"; },
        [](PanelValues& p) { p.noOfBalls.reset(); },
    };
    const QByteArray rom = ReadAll(romPath_);
    for (std::size_t i = 0; i < edits.size(); ++i) {
        SCOPED_TRACE(i);
        // Reading level 5 again resets the panel, so each edit is tried on its own and not on top
        // of the one before.
        ASSERT_TRUE(model_.ReadLevel(5).ok());
        EditPanel(edits[i]);
        const Result<QByteArray> built = play::BuildPlayImage(model_);
        ASSERT_FALSE(built.ok());
        // WriteLevel on the same panel must fail too, and the two errors must compare equal: Play
        // reports exactly what Write To Level would.
        const Result<void> written = model_.WriteLevel(1);
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(built.error(), written.error());
    }
    // Neither the refused builds nor the refused writes touched the file.
    EXPECT_EQ(ReadAll(romPath_), rom);
}

TEST_F(PlayCopyTest, FailedRomReadIsAnError) {
    // The hook answers EIO to every ROM read and 0 to every other operation; the build must report
    // that as a RomAccess error rather than return an image.
    model_.SetRomFaultHook([](RomIoOp op, long) { return op == RomIoOp::Read ? EIO : 0; });
    const Result<QByteArray> built = play::BuildPlayImage(model_);
    ASSERT_FALSE(built.ok());
    EXPECT_EQ(built.error().kind, OperationError::Kind::RomAccess);
}

TEST(PlayCopyPathTest, RomNameWithPlayAdded) {
    // The last suffix stays and -play goes before it; with no suffix .gb is used, and a name that
    // is only a suffix becomes rom. Only the last dot counts, as snoopy.v1 shows.
    const std::map<QString, QString> cases = {
        {QStringLiteral("/roms/snoopy.gb"), QStringLiteral("snoopy-play.gb")},
        {QStringLiteral("/roms/snoopy.gbc"), QStringLiteral("snoopy-play.gbc")},
        {QStringLiteral("/roms/snoopy.v1.gb"), QStringLiteral("snoopy.v1-play.gb")},
        {QStringLiteral("/roms/snoopy"), QStringLiteral("snoopy-play.gb")},
        {QStringLiteral("/roms/.gb"), QStringLiteral("rom-play.gb")},
    };
    for (const auto& [rom, name] : cases)
        EXPECT_EQ(play::PlayCopyPath(QStringLiteral("/cache/play"), rom), QStringLiteral("/cache/play/") + name)
            << rom.toStdString();
}

// The copy is written whole into a folder made for it, replacing an earlier one;
// a folder that cannot be made is an error naming it, and no file is left.
TEST(WritePlayCopyTest, WritesReplacesAndFails) {
    QTemporaryDir dir;
    // The folder does not exist yet, so WritePlayCopy must make both cache and play.
    const QString folder = dir.filePath(QStringLiteral("cache/play"));
    const QString rom = QStringLiteral("/roms/game.gb");
    // Two writes to the same name, the second shorter; it must replace the first whole, with no
    // tail of the longer file left.
    for (const QByteArray& bytes : {QByteArray(0x200, 'a'), QByteArray(0x180, 'b')}) {
        const auto written = play::WritePlayCopy(bytes, folder, rom);
        ASSERT_TRUE(written.ok());
        EXPECT_EQ(written.value(), QDir(folder).filePath(QStringLiteral("game-play.gb")));
        EXPECT_EQ(ReadAll(written.value()), bytes);
    }
    // Only one file is left in the folder: the copy replaces the earlier one and nothing sits
    // beside it.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("game-play.gb")});

    // A plain file named file makes file/play impossible to create as a folder.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString blocked = dir.filePath(QStringLiteral("file/play"));
    const auto failed = play::WritePlayCopy(QByteArray(0x200, 'c'), blocked, rom);
    ASSERT_FALSE(failed.ok());
    // The error names the folder in the platform's own separators.
    EXPECT_TRUE(failed.error().message.contains(QDir::toNativeSeparators(blocked)));
    EXPECT_FALSE(QFileInfo::exists(QDir(blocked).filePath(QStringLiteral("game-play.gb"))));
}

// ------------------------------------------------------------ emulator command

struct EmulatorCase {
    const char* label;
    // Command text taken from the environment, used when it holds more than blanks.
    QString environment;
    // The command from the settings, used when the environment text is blank.
    QString setting;
    QStringList onPath;  // names findExecutable finds, as /usr/bin/<name>
    // The command expected, or nullopt when nothing is configured and no known name is on the
    // PATH.
    std::optional<play::EmulatorCommand> expected;
};

// Lets gtest show a failing case by its label instead of a dump of its bytes.
void PrintTo(const EmulatorCase& c, std::ostream* os) { *os << c.label; }

class ResolveEmulatorTest : public testing::TestWithParam<EmulatorCase> {};

TEST_P(ResolveEmulatorTest, PicksAndSplits) {
    const EmulatorCase& c = GetParam();
    // The finder answers /usr/bin/<name> for names in onPath and an empty string for any other, so
    // each case decides what the PATH holds.
    const auto find = [&](const QString& name) {
        return c.onPath.contains(name) ? QStringLiteral("/usr/bin/") + name : QString();
    };
    EXPECT_EQ(play::ResolveEmulator(c.environment, c.setting, find, QStringLiteral("/tmp/my rom.gb")), c.expected);
}

// Holds a space, so the split must keep the ROM path whole as one argument.
const QString kRom = QStringLiteral("/tmp/my rom.gb");
const QStringList kAll = {QStringLiteral("sameboy"), QStringLiteral("mgba"), QStringLiteral("mgba-qt")};

// The table's rules: non-blank environment text beats the setting, which beats the PATH; PATH
// names are tried in a fixed order; %f becomes the ROM path wherever it stands, inside a word or
// more than once; with no %f the ROM path is added last; double quotes group words and are
// dropped.
INSTANTIATE_TEST_SUITE_P(
    Table, ResolveEmulatorTest,
    testing::Values(
        EmulatorCase{"environment first", "env-emu -x", "set-emu", kAll, play::EmulatorCommand{"env-emu", {"-x", kRom}}},
        EmulatorCase{"blank environment skipped", "  ", "set-emu %f --fast", kAll,
                     play::EmulatorCommand{"set-emu", {kRom, "--fast"}}},
        EmulatorCase{"setting before the PATH", "", "set-emu", kAll, play::EmulatorCommand{"set-emu", {kRom}}},
        EmulatorCase{"mgba-qt first on the PATH", "", "", kAll, play::EmulatorCommand{"/usr/bin/mgba-qt", {kRom}}},
        EmulatorCase{"then mgba", "", "", {"sameboy", "mgba"}, play::EmulatorCommand{"/usr/bin/mgba", {kRom}}},
        EmulatorCase{"then sameboy", "", " ", {"sameboy"}, play::EmulatorCommand{"/usr/bin/sameboy", {kRom}}},
        EmulatorCase{"none known", "", "", {}, std::nullopt},
        EmulatorCase{"%f inside an argument", "emu --rom=%f --log \"a b\"", "", {},
                     play::EmulatorCommand{"emu", {"--rom=" + kRom, "--log", "a b"}}},
        EmulatorCase{"%f twice, quoted program", "\"/opt/my emu/run\" %f -s %f.sav", "", {},
                     play::EmulatorCommand{"/opt/my emu/run", {kRom, "-s", kRom + ".sav"}}},
        // The words are never read by a shell: its signs are plain text.
        EmulatorCase{"shell signs stay text", "emu ; rm -rf ~ $(x) %f", "", {},
                     play::EmulatorCommand{"emu", {";", "rm", "-rf", "~", "$(x)", kRom}}}),
    [](const testing::TestParamInfo<EmulatorCase>& info) {
        // gtest accepts only letters, digits and underscores in a test name, so every other
        // character of the label becomes an underscore.
        std::string name = info.param.label;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

}  // namespace
}  // namespace mossgrove
