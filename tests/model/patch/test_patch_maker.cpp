// "Create Patch..." without a window: the format a chosen name leads to, patches
// that the appliers turn from the original into the ROM on disk, and originals
// that are refused with their name and no patch file.
#include "model/patch/PatchMaker.h"

#include "demorom/DemoRom.h"

#include "support/FileSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace mossgrove::patch;

// Copies the demo ROM's byte vector into a QByteArray, so it can be written to disk and compared
// with what ReadAll returns.
QByteArray DemoRomBytes() {
    const auto bytes = mossgrove::demo::BuildDemoRom();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

using mossgrove::test::ReadAll;
using mossgrove::test::WriteAll;

// Lists every entry, hidden and system files included, in sorted order; comparing two such lists
// shows any temporary or partial file a failed or finished run left behind.
QStringList Entries(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// The demo ROM as the editor leaves it after a few edits: a level map, a header
// byte, a metatile entry and the global checksum.
QByteArray Edited(QByteArray rom) {
    // 72 bytes starting at 0x60AD + 72 * 4 = 0x61CD get the values i * 7 truncated to a byte, so i
    // = 40 gives 280 and stores 24.
    for (int i = 0; i < 72; ++i) rom[0x60AD + 72 * 4 + i] = static_cast<char>(i * 7);
    rom[0x7900 + 14 * 9 + 3] = 0x11;
    rom[0x3CFE + 4 * 42] = static_cast<char>(0xFE);
    // XOR with 0x5A changes the byte whatever its old value, so this edit always differs from the
    // original.
    rom[0x14E] = static_cast<char>(rom[0x14E] ^ 0x5A);
    return rom;
}

// A chosen .ips or .bps extension, in any case, wins over the filter. Any other name gets the
// filter's extension appended, even after another dot: "hack.ips.bak" with the BPS filter becomes
// "hack.ips.bak.bps".
TEST(ResolvePatchTarget, ThePatchExtensionDecidesAndAnyOtherNameTakesTheFilter) {
    struct Case {
        const char* chosen;
        PatchFormat filter;
        const char* path;
        PatchFormat format;
    };
    const Case cases[] = {
        {"/p/hack.bps", PatchFormat::Ips, "/p/hack.bps", PatchFormat::Bps},
        {"/p/hack.ips", PatchFormat::Bps, "/p/hack.ips", PatchFormat::Ips},
        {"/p/hack.IPS", PatchFormat::Bps, "/p/hack.IPS", PatchFormat::Ips},
        {"/p/hack", PatchFormat::Ips, "/p/hack.ips", PatchFormat::Ips},
        {"/p/hack", PatchFormat::Bps, "/p/hack.bps", PatchFormat::Bps},
        {"/p/Snoopy v1.0", PatchFormat::Bps, "/p/Snoopy v1.0.bps", PatchFormat::Bps},
        {"/p/hack.txt", PatchFormat::Ips, "/p/hack.txt.ips", PatchFormat::Ips},
        {"/p/hack.ips.bak", PatchFormat::Bps, "/p/hack.ips.bak.bps", PatchFormat::Bps},
    };
    for (const Case& c : cases) {
        const PatchTarget target = ResolvePatchTarget(QString::fromUtf8(c.chosen), c.filter);
        EXPECT_EQ(target.path, QString::fromUtf8(c.path)) << c.chosen;
        EXPECT_EQ(target.format, c.format) << c.chosen;
    }
    // The filter text is the string the save dialog reports, and it maps to the format its pattern
    // names.
    EXPECT_EQ(PatchFormatForFilter(QStringLiteral("IPS patch (*.ips)")), PatchFormat::Ips);
    EXPECT_EQ(PatchFormatForFilter(QStringLiteral("BPS patch (*.bps)")), PatchFormat::Bps);
}

TEST(CreatePatchFile, BothFormatsTurnTheOriginalIntoTheRomOnDisk) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray original = DemoRomBytes();
    const QByteArray current = Edited(original);
    const QString originalPath = dir.filePath(QStringLiteral("original.gb"));
    const QString romPath = dir.filePath(QStringLiteral("rom.gb"));
    ASSERT_TRUE(WriteAll(originalPath, original));
    ASSERT_TRUE(WriteAll(romPath, current));

    // Both formats use the base name "hack". ResolvePatchTarget adds a different extension to
    // each, so the second patch does not overwrite the first.
    for (const PatchFormat format : {PatchFormat::Ips, PatchFormat::Bps}) {
        const PatchTarget target = ResolvePatchTarget(dir.filePath(QStringLiteral("hack")), format);
        const CreatedPatch made = CreatePatchFile(originalPath, romPath, target);
        EXPECT_EQ(made.path, target.path);
        EXPECT_EQ(made.format, format);
        const QByteArray patch = ReadAll(target.path);
        EXPECT_EQ(made.size, patch.size());
        // The patch is only correct if applying it to the original gives back exactly the edited
        // bytes on disk.
        EXPECT_EQ(ApplyPatch(format, original, patch), current) << PatchFormatName(format).toStdString();
    }
    // Neither input was touched, and nothing but the two patches was left.
    EXPECT_EQ(ReadAll(originalPath), original);
    EXPECT_EQ(ReadAll(romPath), current);
    // Only the two patches may be new here. A leftover working file would show up as an extra
    // entry.
    EXPECT_EQ(Entries(dir.path()), (QStringList{"hack.bps", "hack.ips", "original.gb", "rom.gb"}));
}

TEST(CreatePatchFile, ABadOriginalOrRomIsNamedAndNoPatchIsWritten) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray demo = DemoRomBytes();
    const QString romPath = dir.filePath(QStringLiteral("rom.gb"));
    ASSERT_TRUE(WriteAll(romPath, Edited(demo)));
    QByteArray otherGame = demo;
    otherGame[0x139] = 'X';  // "SNOOPX"
    // Over 16 MiB: IPS cannot address it.
    QByteArray huge = demo;
    // The padding makes the file kIpsMaxFileSize + 1 bytes long, one byte more than IPS allows.
    huge.append(QByteArray(kIpsMaxFileSize + 1 - demo.size(), '\0'));

    struct Case {
        const char* name;
        std::optional<QByteArray> original;  // nothing: no file, or a folder with `folder`
        const char* romName;                 // the ROM to patch to
        PatchFormat format;
        const char* expected;                // a part of the message besides the paths
        bool folder = false;
    };
    const Case cases[] = {
        {"another game", otherGame, "rom.gb", PatchFormat::Bps, "not the Snoopy's Magic Show ROM"},
        {"cut short before the title", demo.left(0x137), "rom.gb", PatchFormat::Ips, "not the Snoopy's Magic Show ROM"},
        {"empty file", QByteArray(""), "rom.gb", PatchFormat::Bps, "not the Snoopy's Magic Show ROM"},
        {"missing", std::nullopt, "rom.gb", PatchFormat::Bps, "does not exist"},
        {"a folder", std::nullopt, "rom.gb", PatchFormat::Ips, "is not a file", true},
        {"too large for IPS", huge, "rom.gb", PatchFormat::Ips, "16 MiB"},
        {"ROM missing", demo, "gone.gb", PatchFormat::Bps, "does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString originalPath = dir.filePath(QStringLiteral("original.gb"));
        // A case that wrote a file or made a folder at this path is cleared first, so each case
        // starts with nothing there.
        QFile::remove(originalPath);
        QDir(originalPath).removeRecursively();
        if (c.original) {
            ASSERT_TRUE(WriteAll(originalPath, *c.original));
        }
        if (c.folder) {
            ASSERT_TRUE(QDir().mkpath(originalPath));
        }
        // A patch made earlier under the chosen name stays as it was.
        const QString patchPath = dir.filePath(QStringLiteral("old.ips"));
        ASSERT_TRUE(WriteAll(patchPath, "PATCHEOF"));
        const QStringList before = Entries(dir.path());
        const QString rom = dir.filePath(QString::fromUtf8(c.romName));
        try {
            // IPS cases aim at the existing old.ips, which must survive unchanged. BPS cases aim
            // at new.bps, which must not appear.
            CreatePatchFile(originalPath, rom, {c.format == PatchFormat::Ips ? patchPath : dir.filePath("new.bps"), c.format});
            ADD_FAILURE() << "no error";
        } catch (const PatchError& error) {
            // Only the "ROM missing" case blames the ROM path. Every other case expects the
            // message to name the original.
            const QString bad = QString::fromUtf8(c.name) == QLatin1String("ROM missing") ? rom : originalPath;
            // The message shows paths with the platform's separators, so the expected path is
            // converted the same way before the search.
            EXPECT_TRUE(error.message().contains(QDir::toNativeSeparators(bad))) << error.what();
            EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.expected))) << error.what();
            EXPECT_TRUE(error.message().contains(QLatin1String("No patch was made"))) << error.what();
        }
        // A refusal must leave the folder exactly as it was, with no patch and no partial file.
        EXPECT_EQ(Entries(dir.path()), before);
        EXPECT_EQ(ReadAll(patchPath), QByteArray("PATCHEOF"));
    }
}

// A file of gigabytes (sparse here) is refused from its size, before a byte of
// it is read: neither the window's wait nor its memory depends on it.
TEST(CreatePatchFile, AHugeFileIsRefusedBeforeItIsRead) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString demo = dir.filePath("demo.gb"), huge = dir.filePath("huge.gb");
    ASSERT_TRUE(WriteAll(demo, DemoRomBytes()));
    ASSERT_TRUE(WriteAll(huge, DemoRomBytes()));
    // 32 << 30 = 34359738368 bytes, the number the message must quote. The qint64 keeps the shift
    // from overflowing an int, and resizing leaves the file sparse.
    ASSERT_TRUE(QFile(huge).resize(qint64{32} << 30));
    // The huge file is tried as the original and then as the ROM, so the size check must cover
    // both inputs.
    const std::pair<QString, QString> cases[] = {{huge, demo}, {demo, huge}};
    for (const auto& [original, rom] : cases) {
        try {
            CreatePatchFile(original, rom, {dir.filePath("out.bps"), PatchFormat::Bps});
            ADD_FAILURE() << "no error";
        } catch (const PatchError& error) {
            // The message quotes the exact path and byte count, which it can get from the file's
            // size alone, without reading it.
            EXPECT_TRUE(error.message().contains(huge + "\" is 34359738368 bytes, far larger than any Game Boy cartridge"))
                << error.what();
        }
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("out.bps")));
    }
}

TEST(CreatePatchFile, BpsExpressesWhatIpsCannot) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray original = DemoRomBytes();
    // The original is padded with 0x5A up to kIpsMaxFileSize + 1 bytes, so its last byte sits at
    // index kIpsMaxFileSize.
    original.append(QByteArray(kIpsMaxFileSize + 1 - original.size(), '\x5A'));
    QByteArray current = original;
    // Changing only that last byte gives a difference that IPS offsets cannot reach but BPS must
    // still carry.
    current[kIpsMaxFileSize] = 0x01;  // past IPS's last offset
    ASSERT_TRUE(WriteAll(dir.filePath("original.gb"), original));
    ASSERT_TRUE(WriteAll(dir.filePath("rom.gb"), current));
    const CreatedPatch made = CreatePatchFile(dir.filePath("original.gb"), dir.filePath("rom.gb"),
                                              {dir.filePath("big.bps"), PatchFormat::Bps});
    EXPECT_EQ(ApplyBps(original, ReadAll(made.path)), current);
}

TEST(CreatePatchFile, AFailedWriteNamesThePatchAndLeavesNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(WriteAll(dir.filePath("original.gb"), DemoRomBytes()));
    ASSERT_TRUE(WriteAll(dir.filePath("rom.gb"), Edited(DemoRomBytes())));
    // The "missing" folder is never created, so writing the patch fails after both inputs have
    // passed their checks.
    const QString patchPath = dir.filePath("missing/hack.bps");
    try {
        CreatePatchFile(dir.filePath("original.gb"), dir.filePath("rom.gb"), {patchPath, PatchFormat::Bps});
        FAIL() << "no error";
    } catch (const PatchError& error) {
        EXPECT_TRUE(error.message().contains(QDir::toNativeSeparators(patchPath))) << error.what();
    }
    // The failed write leaves no file and no folder behind; only the two inputs remain.
    EXPECT_EQ(Entries(dir.path()), (QStringList{"original.gb", "rom.gb"}));
}

}  // namespace
