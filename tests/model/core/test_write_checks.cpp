// The ROM checked before every write: the path must still lead to the open
// file, and for a command or a script the bytes to be written over must be
// those it saw when it opened the ROM. Another program acts in the test seam
// between the change set and the write, so each case is the same every run.
#include "model/core/RomPlaces.h"
#include "model/core/RomSession.h"

#include "demorom/DemoRom.h"
#include "support/FileSupport.h"
#include "support/GTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace mossgrove {
namespace {

using test::Bytes;
using test::ReadFileBytes;
namespace fs = std::filesystem;

struct Place {
    RomOffset offset;
    const char* name;
};

class RomPlaces : public ::testing::TestWithParam<Place> {};

TEST_P(RomPlaces, NameWhatTheGameKeepsThere) { EXPECT_EQ(RomPlaceOf(GetParam().offset), GetParam().name); }

// Hand-worked: maps at 0x60AD (72 a level), headers at 0x7900 (14), metatiles
// at 0x3CFE (4), patterns from 0x8810 (tile 129) over 0x9000 (tile 0) to 0x980F (tile 128).
INSTANTIATE_TEST_SUITE_P(Table, RomPlaces,
                         ::testing::Values(Place{0x60AD, "level 1's map"}, Place{0x60F4, "level 1's map"},
                                           Place{0x60F5, "level 2's map"}, Place{0x60AD + 85 * 72 + 71, "level 86's map"},
                                           Place{0x7900, "level 1's header"}, Place{0x790E, "level 2's header"},
                                           Place{0x3CFE, "metatile 0"}, Place{0x3CFE + 4 * 12 + 3, "metatile 12"},
                                           Place{0x3CFE + 4 * 9, "the unused metatile entry 9"},
                                           Place{0x3CFE + 4 * 32, "metatiles 9 and 32"},
                                           Place{0x9000, "tile 0's pattern"}, Place{0x901F, "tile 1's pattern"},
                                           Place{0x9800, "tile 128's pattern"}, Place{0x980F, "tile 128's pattern"},
                                           Place{0x8FFF, "tile 255's pattern"}, Place{0x8810, "tile 129's pattern"},
                                           Place{0x14D, "the cartridge header"}, Place{0x3CFD, ""},
                                           Place{0x9810, ""}),
                         [](const auto& info) { return "At" + std::to_string(info.param.offset); });

TEST(DescribeBytes, CountsByPlaceInOrder) {
    EXPECT_EQ(DescribeBytes({0x60AD}), "1 byte of level 1's map");
    EXPECT_EQ(DescribeBytes({0x60AD, 0x60B0}), "2 bytes of level 1's map");
    EXPECT_EQ(DescribeBytes({0x60AD, 0x60F5, 0x9000}),
              "1 byte of level 1's map, 1 byte of level 2's map and 1 byte of tile 0's pattern");
    EXPECT_EQ(DescribeBytes({0x20, 0x60AD, 0x9810}), "1 byte of level 1's map and 2 bytes elsewhere in the ROM");
    EXPECT_EQ(DescribeBytes({}), "");
}

enum class Outside { Replaced, Removed, InTheRanges, ElsewhereOnly };

struct CheckCase {
    const char* name;
    SessionUse use;
    Outside outside;
    const char* refusal;  // empty: written
};

class WriteCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(WriteCheck, RefusesWhatAnotherProgramDidAndWritesNothing) {
    const CheckCase& c = GetParam();
    test::TempFolder folder;
    const Bytes original = demo::BuildDemoRom();
    const fs::path rom = folder.Write(original);
    const QString path = QString::fromStdString(rom.string());
    RomSession session;
    session.SetUse(c.use);
    ASSERT_EQ(session.Open(path).outcome, SessionOpen::Opened);
    int guarded = 0;
    session.SetFirstWriteGuard([&](const QString&) -> std::optional<QString> {
        ++guarded;
        return std::nullopt;
    });

    // Another program, between the change set and its write.
    Bytes theirs = original;
    session.SetBeforeWriteCheck([&] {
        switch (c.outside) {
        case Outside::Replaced:
            theirs[0x60AD] ^= 1;  // a copy with a change, renamed over the ROM, as many programs save
            ASSERT_TRUE(test::WriteAll(path + ".new", QByteArray(reinterpret_cast<const char*>(theirs.data()),
                                                                    static_cast<qsizetype>(theirs.size()))));
            fs::rename(rom.string() + ".new", rom);
            break;
        case Outside::Removed: fs::rename(rom, rom.string() + ".moved"); break;
        case Outside::InTheRanges:
        case Outside::ElsewhereOnly: {
            if (c.outside == Outside::InTheRanges) {
                theirs[0x60AD + 3] ^= 1;  // two bytes of level 1's map
                theirs[0x60AD + 9] ^= 1;
            }
            theirs[0x7000] ^= 1;  // and one that the write does not touch
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            for (const qint64 at : {0x60AD + 3, 0x60AD + 9, 0x7000}) {
                file.seek(at);
                file.write(reinterpret_cast<const char*>(&theirs[static_cast<std::size_t>(at)]), 1);
            }
            break;
        }
        }
    });
    std::vector<RomChange> changes = {{0x60AD, {}, Bytes(72, 0x21)}};
    const Result<bool> written = session.Apply(changes);
    const fs::path now = c.outside == Outside::Removed ? fs::path(rom.string() + ".moved") : rom;
    if (*c.refusal == '\0') {
        ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
        std::fill_n(theirs.begin() + 0x60AD, 72, 0x21);
        EXPECT_EQ(ReadFileBytes(now), theirs);
        return;
    }
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().kind, OperationError::Kind::Refused);
    QString expected = QString::fromUtf8(c.refusal);
    if (expected.contains("%1")) expected = expected.arg(path);
    EXPECT_EQ(written.error().message, expected);
    EXPECT_EQ(ReadFileBytes(now), theirs) << "nothing written";
    EXPECT_EQ(guarded, 0) << "no backup of a write refused";
    EXPECT_FALSE(fs::exists(rom.string() + "-journal"));
}

const CheckCase kChecks[] = {
    {"ScriptReplaced", SessionUse::Script, Outside::Replaced,
     "the ROM was replaced by another file while the script ran; nothing was written"},
    {"ScriptRemoved", SessionUse::Script, Outside::Removed,
     "the ROM was deleted or moved while the script ran; nothing was written"},
    {"ScriptChangedBytes", SessionUse::Script, Outside::InTheRanges,
     "another program changed 2 bytes of level 1's map while the script ran; nothing was written"},
    {"ScriptChangedOtherBytes", SessionUse::Script, Outside::ElsewhereOnly, ""},
    {"CommandReplaced", SessionUse::Command, Outside::Replaced,
     "the ROM was replaced by another file while the command ran; nothing was written"},
    {"CommandChangedBytes", SessionUse::Command, Outside::InTheRanges,
     "another program changed 2 bytes of level 1's map while the command ran; nothing was written"},
    {"CommandChangedOtherBytes", SessionUse::Command, Outside::ElsewhereOnly, ""},
    // The window asks its own question about changed bytes (RomWriter); a file
    // replaced or gone would take the write with it, so that is refused here.
    {"WindowReplaced", SessionUse::Window, Outside::Replaced,
     "Not written: %1 was replaced by another file since Mossgrove opened it, so the write would go to the old "
     "file, which nobody sees. Nothing was changed."},
    {"WindowRemoved", SessionUse::Window, Outside::Removed,
     "Not written: %1 was deleted or moved by another program since Mossgrove opened it, so the write would go to "
     "a file nobody sees. Nothing was changed."},
    {"WindowChangedBytes", SessionUse::Window, Outside::InTheRanges, ""},
};

INSTANTIATE_TEST_SUITE_P(Table, WriteCheck, ::testing::ValuesIn(kChecks),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mossgrove
