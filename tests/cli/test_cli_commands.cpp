// Every command through the real mossgrove binary, as a script runs it: round
// trips, the files it writes checked against the editor's canvas and Tiled's
// format, and the table of errors with their exit statuses and messages, each
// leaving every file as it was.

#include "cli/LevelExport.h"
#include "demorom/DemoRom.h"
#include "support/ChecksumOracle.h"
#include "support/FileSupport.h"
#include "support/LevelBytes.h"
#include "support/LevelPicture.h"
#include "model/canvas/LevelRenderer.h"
#include "model/level/LevelRecords.h"
#include "model/patch/CartridgeChecksums.h"
#include "model/patch/Crc32.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <map>
#include <sys/stat.h>

namespace {

using namespace mossgrove;

// Outcome of one run of the binary. `status` keeps -1 when the process crashed or was killed,
// because only a normal exit has a meaningful exit code, so no expected status (0, 1 or 2) can
// match a crash by accident.
struct Result {
    int status = -1;
    QString out;
    QString err;
};

using test::ReadAll;
using test::WriteAll;

// The demo ROM held in memory, so tests can build altered copies (wrong checksums, a changed byte,
// a longer file) without reading `rom`, which a test may already have changed.
QByteArray DemoBytes() {
    const std::vector<std::uint8_t> rom = demo::BuildDemoRom();
    return QByteArray(reinterpret_cast<const char*>(rom.data()), static_cast<qsizetype>(rom.size()));
}

// Offsets where two images of the same size differ.
std::vector<qsizetype> Differences(const QByteArray& a, const QByteArray& b) {
    // Offsets come out in ascending order because the scan runs from 0 upward, so tests can
    // compare them with a sorted list of expected offsets.
    std::vector<qsizetype> offsets;
    // A size mismatch fails here, but the scan still runs over the shorter length, so the report
    // also shows where the common part differs.
    EXPECT_EQ(a.size(), b.size());
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i]) offsets.push_back(i);
    // Two equal arrays give an empty vector, which the tests compare against to mean "nothing
    // changed".
    return offsets;
}

// The canvas's picture of a level right after "Read Level #", from the ROM file.
QImage Canvas(const QString& romPath, int level, bool drawSprites) {
    // The ROM file is read afresh on every call, so the reference picture follows whatever the
    // file holds at that moment, not the bytes it had when the test started.
    return test::HandDrawnLevel(ReadAll(romPath), level, drawSprites);
}

// How many pixels of `actual` differ from `picture` enlarged `scale` times at `at`.
int Mismatches(const QImage& actual, const QImage& picture, int scale, QPoint at = {}) {
    // `actual` must cover the whole enlarged area from `at`; the callers check the PNG size or
    // `rect().contains` first. Each enlarged pixel maps back by integer division: at scale 3,
    // actual pixel (7, 5) is compared with picture pixel (2, 1).
    int mismatches = 0;
    for (int y = 0; y < picture.height() * scale; ++y)
        for (int x = 0; x < picture.width() * scale; ++x)
            if (actual.pixel(at.x() + x, at.y() + y) != picture.pixel(x / scale, y / scale)) ++mismatches;
    // 0 means a pixel-exact match. The count, rather than a bool, shows in the failure message how
    // far off the output is.
    return mismatches;
}

// Each test gets its own temporary folder holding a fresh demo ROM and an empty data home. Backups
// and every snapshot are taken inside that folder, so no test sees another test's files.
class CliCommands : public ::testing::Test {
protected:
    // A failed ASSERT here stops the test before any path into an invalid folder is built.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        rom = Path("demo.gb");
        data = Path("data");
        // The ROM is rewritten at the start of every test, so edits and backups from earlier tests
        // never carry over.
        demo::WriteDemoRom(rom.toStdString());
    }

    QString Path(const QString& name) const { return dir.filePath(name); }

    // Runs the real binary as a script would. `dataHome` overrides where backups go; left empty,
    // it is the fixture's `data` folder, which `Backups` and the "no backup" checks look at.
    Result Mossgrove(const QStringList& arguments, const QString& dataHome = {}) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Pointing XDG_DATA_HOME at the test folder keeps backups out of the user's data and lets
        // `QFileInfo::exists(data)` show whether any backup was taken.
        environment.insert("XDG_DATA_HOME", dataHome.isEmpty() ? data : dataHome);
        process.setProcessEnvironment(environment);
        // Relative paths given to the binary, such as "./other.bps" in the error table, resolve
        // inside the test folder.
        process.setWorkingDirectory(dir.path());
        process.start(MOSSGROVE_BINARY, arguments);
        // Waits up to 120000 ms, two minutes. On a timeout the expectation fails but the output
        // read so far is still returned, and the arguments are printed to show which command hung.
        EXPECT_TRUE(process.waitForFinished(120000)) << arguments.join(' ').toStdString();
        Result result;
        // A crash yields -1 instead of whatever exitCode() happens to report after an abnormal
        // end.
        result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
        result.err = QString::fromLocal8Bit(process.readAllStandardError());
        return result;
    }

    // Every file and folder under the test's folder, with its bytes and time.
    std::map<QString, std::pair<QByteArray, QDateTime>> Snapshot() const {
        std::map<QString, std::pair<QByteArray, QDateTime>> files;
        // Hidden entries count too, and subfolders are walked, so a write anywhere under the test
        // folder shows up.
        QDirIterator it(dir.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QFileInfo info(path);
            // Folders get empty bytes and are compared by their time alone. A file rewritten with
            // identical bytes still differs through `lastModified`.
            files[path] = {info.isFile() ? ReadAll(path) : QByteArray(), info.lastModified()};
        }
        return files;
    }

    // Lists the backup copies of demo.gb in the fixture's data home. It always looks under `data`,
    // even when a run used another data home.
    QStringList Backups() const {
        // The ROM's folder: its file name, then the key of its path.
        const QDir backups(data + "/Mossgrove/Mossgrove/backups");
        QStringList paths;
        // Only folders whose names start with "demo.gb-" count, so backups of other ROM names in
        // the same data home are ignored.
        for (const QString& sub : backups.entryList({"demo.gb-*"}, QDir::Dirs)) {
            const QDir folder(backups.filePath(sub));
            for (const QString& name : folder.entryList({"*.gb"}, QDir::Files)) paths << folder.filePath(name);
        }
        return paths;
    }

    // Everything the binary writes lands in this folder, which is removed together with its
    // contents when the fixture is destroyed.
    QTemporaryDir dir;
    QString rom;
    QString data;
};

// An unchanged export imported back must be recognised as a no-op: same bytes, ROM not rewritten,
// no backup.
TEST_F(CliCommands, JsonExportThenImportKeepsEveryByteAndChangesNothing) {
    const QByteArray before = ReadAll(rom);
    ASSERT_EQ(Mossgrove({"export", rom, "--output", Path("all.json")}).status, 0);
    // The ROM's time after the export; the import must leave it exactly as it is, which proves the
    // file was never opened for writing.
    const QDateTime written = QFileInfo(rom).lastModified();
    const Result imported = Mossgrove({"import", rom, Path("all.json")});
    ASSERT_EQ(imported.status, 0) << imported.err.toStdString();
    EXPECT_EQ(ReadAll(rom), before);
    EXPECT_EQ(QFileInfo(rom).lastModified(), written) << "the ROM was not even written";
    // Nothing changed, so no backup either.
    EXPECT_TRUE(Backups().isEmpty());
    // That is all it says: no line about levels written.
    EXPECT_TRUE(imported.out.endsWith(" holds these bytes already: nothing changed, no backup taken\n"))
        << imported.out.toStdString();
    // A single newline means the output is that one line and nothing more.
    EXPECT_EQ(imported.out.count('\n'), 1) << imported.out.toStdString();
}

// Three bytes edited through the JSON (at the first map byte, a middle level and the last header
// byte) must change exactly those three ROM bytes, with one backup of the original and the
// backup's path printed.
TEST_F(CliCommands, EditedJsonChangesExactlyTheEditedBytes) {
    ASSERT_EQ(Mossgrove({"export", rom, "--output", Path("all.json")}).status, 0);
    QJsonObject root = QJsonDocument::fromJson(ReadAll(Path("all.json"))).object();
    QJsonArray levels = root["levels"].toArray();
    // The export holds one entry per level, 86 of them, in order, so level N sits at index N − 1.
    ASSERT_EQ(levels.size(), 86);
    const QByteArray before = ReadAll(rom);
    // Each map is 8 rows of 9 cells, one byte each. Cell (row 7, column 8) lies at 7 × 9 + 8 = 71,
    // the last of the 72 bytes.
    const auto offsetOfCell = [](int level, int row, int column) {
        return static_cast<qsizetype>(LevelMapOffset(kLevelMapTable, level)) + row * 9 + column;
    };
    // The header is a flat run of bytes; field 13 is the last of the 14 the other tests read.
    const auto offsetOfHeader = [](int level, int field) {
        return static_cast<qsizetype>(LevelHeaderOffset(kLevelHeaderTable, level)) + field;
    };
    // The first cell of level 1, the last cell of level 40 and the last header byte of level 86.
    struct Edit {
        int level;
        const char* key;
        int row;  // -1 for the header
        int index;
        qsizetype offset;
    };
    const std::vector<Edit> edits = {
        {1, "map", 0, 0, offsetOfCell(1, 0, 0)},
        {40, "map", 7, 8, offsetOfCell(40, 7, 8)},
        {86, "header", -1, 13, offsetOfHeader(86, 13)},
    };
    QByteArray expected = before;
    for (const Edit& edit : edits) {
        QJsonObject level = levels[edit.level - 1].toObject();
        ASSERT_EQ(level["level"].toInt(), edit.level);
        // XOR with 0x5A always gives a value different from the original byte, so every edit is a
        // real change.
        const std::uint8_t value = static_cast<std::uint8_t>(before[edit.offset]) ^ 0x5A;
        QJsonArray array = level[edit.key].toArray();
        // The header is one flat array; the map is an array of rows and needs one more level of
        // nesting.
        if (edit.row < 0) {
            array[edit.index] = value;
        } else {
            // QJsonArray and QJsonObject are values, not views. Each nested container is copied
            // out, changed and written back level by level up to `root`, or the edit would be
            // lost.
            QJsonArray row = array[edit.row].toArray();
            row[edit.index] = value;
            array[edit.row] = row;
        }
        level[edit.key] = array;
        levels[edit.level - 1] = level;
        // The edit is mirrored into the expected ROM image, so the final comparison also checks
        // the written values, not just the offsets.
        expected[edit.offset] = static_cast<char>(value);
    }
    root["levels"] = levels;
    ASSERT_TRUE(WriteAll(Path("edited.json"), QJsonDocument(root).toJson()));

    const Result imported = Mossgrove({"import", rom, Path("edited.json")});
    ASSERT_EQ(imported.status, 0) << imported.err.toStdString();
    // The listed offsets are compared in edit order, which has to match the ascending order
    // `Differences` reports.
    EXPECT_EQ(Differences(before, ReadAll(rom)),
              (std::vector<qsizetype>{edits[0].offset, edits[1].offset, edits[2].offset}));
    EXPECT_EQ(ReadAll(rom), expected);
    // Backed up first, and the backup named.
    const QStringList backups = Backups();
    ASSERT_EQ(backups.size(), 1);
    EXPECT_EQ(ReadAll(backups[0]), before);
    EXPECT_TRUE(imported.out.contains(backups[0])) << imported.out.toStdString();

    // With --level only that level of the file is written.
    demo::WriteDemoRom(rom.toStdString());
    ASSERT_EQ(Mossgrove({"import", rom, Path("edited.json"), "--level", "40"}).status, 0);
    // With --level 40 the edits to levels 1 and 86 in the same file are ignored.
    EXPECT_EQ(Differences(before, ReadAll(rom)), (std::vector<qsizetype>{edits[1].offset}));
}

// The layer's CSV text, between <data encoding="csv"> and </data>.
std::pair<qsizetype, qsizetype> CsvSpan(const QByteArray& tmx) {
    const QByteArray open = "<data encoding=\"csv\">";
    const qsizetype first = tmx.indexOf(open) + open.size();
    return {first, tmx.indexOf("</data>") - first};
}

// A TMX round trip of level 9 changes nothing. Then one edited cell, imported into level 12,
// writes level 9's edited map over level 12's map.
TEST_F(CliCommands, TmxExportThenImportKeepsTheMapAndAnEditChangesOneByte) {
    const int level = 9;
    const QByteArray before = ReadAll(rom);
    ASSERT_EQ(Mossgrove({"export", rom, "--output", Path("level9.tmx"), "--level", "9"}).status, 0);
    // Imported into the level it came from, an unedited TMX leaves every byte as it was.
    ASSERT_EQ(Mossgrove({"import", rom, Path("level9.tmx"), "--level", "9"}).status, 0);
    EXPECT_EQ(ReadAll(rom), before);

    // Cell (row 3, column 4) becomes metatile 33 (GID 34); the header is not touched.
    QByteArray tmx = ReadAll(Path("level9.tmx"));
    const auto [first, size] = CsvSpan(tmx);
    QList<QByteArray> gids = tmx.mid(first, size).split(',');
    // One GID per cell: 9 columns × 8 rows = 72.
    ASSERT_EQ(gids.size(), 72);
    // Row 3, column 4 is index 3 × 9 + 4 = 31 in row-major order.
    const int cell = 3 * 9 + 4;
    const qsizetype offset = static_cast<qsizetype>(LevelMapOffset(kLevelMapTable, level)) + cell;
    // 33 is used unless the cell already holds 33, in which case 34 is used, so the edit always
    // changes the cell.
    const int metatile = static_cast<std::uint8_t>(before[offset]) == 33 ? 34 : 33;
    // The map's tileset starts at firstgid 1, so a GID is the metatile plus one: metatile 33 is
    // written as 34.
    gids[cell] = QByteArray::number(metatile + 1);
    tmx.replace(first, size, gids.join(','));
    ASSERT_TRUE(WriteAll(Path("edited.tmx"), tmx));
    // Into another level: a TMX carries no level number of its own.
    const qsizetype otherOffset = static_cast<qsizetype>(LevelMapOffset(kLevelMapTable, 12));
    ASSERT_EQ(Mossgrove({"import", rom, Path("edited.tmx"), "--level", "12"}).status, 0);
    std::vector<qsizetype> expected;
    // A byte of level 12 shows up as a difference only where it differed before: at the edited
    // cell, against the new metatile; anywhere else, against level 9's byte at the same cell.
    for (int i = 0; i < 72; ++i)
        if (i == cell ? before[otherOffset + i] != static_cast<char>(metatile) : before[otherOffset + i] != before[offset - cell + i])
            expected.push_back(otherOffset + i);
    EXPECT_EQ(Differences(before, ReadAll(rom)), expected);
    // Checks the edited cell's value directly, not just that it changed.
    EXPECT_EQ(static_cast<std::uint8_t>(ReadAll(rom)[otherOffset + cell]), metatile);
}

// The TMX file must be a valid orthogonal 9×8 map with a 16×16-tile tileset image beside it, and
// drawing it tile by tile from that image must give exactly the canvas picture.
TEST_F(CliCommands, TmxIsATiledMapWhoseTilesetDrawsTheLevelAsTheCanvasDoes) {
    const int level = 23;
    const Result exported = Mossgrove({"export", rom, "--output", Path("maps/level23.tmx"), "--level", "23"});
    // Exporting into a folder that does not exist fails instead of creating it.
    EXPECT_NE(exported.status, 0);  // the folder does not exist
    ASSERT_TRUE(QDir(dir.path()).mkdir("maps"));
    ASSERT_EQ(Mossgrove({"export", rom, "--output", Path("maps/level23.tmx"), "--level", "23"}).status, 0);

    QXmlStreamReader xml(ReadAll(Path("maps/level23.tmx")));
    std::map<QString, QXmlStreamAttributes> elements;
    QString csv;
    // Records each start element's attributes by name. Only "property" and "properties" may
    // repeat, so one <map>, <tileset>, <image>, <layer> and <data> each is enforced.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const QString name = xml.name().toString();
        ASSERT_FALSE(name != "property" && name != "properties" && elements.count(name)) << "two <" << name.toStdString() << ">";
        elements[name] = xml.attributes();
        // The CSV is the text of <data>; readElementText also moves the reader past </data>.
        if (name == "data") csv = xml.readElementText();
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // `elements[element]` inserts an empty entry for a missing element, so a missing attribute
    // comes back as an empty string and fails the comparisons below.
    const auto attribute = [&](const char* element, const char* name) {
        return elements[element].value(name).toString();
    };
    EXPECT_EQ(attribute("map", "orientation"), "orthogonal");
    EXPECT_EQ(attribute("map", "renderorder"), "right-down");
    EXPECT_EQ(attribute("map", "width"), "9");
    EXPECT_EQ(attribute("map", "height"), "8");
    EXPECT_EQ(attribute("map", "tilewidth"), "16");
    EXPECT_EQ(attribute("map", "tileheight"), "16");
    EXPECT_EQ(attribute("map", "infinite"), "0");
    EXPECT_EQ(attribute("tileset", "firstgid"), "1");
    EXPECT_EQ(attribute("tileset", "tilewidth"), "16");
    EXPECT_EQ(attribute("tileset", "tileheight"), "16");
    EXPECT_EQ(attribute("tileset", "tilecount"), "256");
    EXPECT_EQ(attribute("tileset", "columns"), "16");
    // A bare file name, resolved next to the .tmx, so the map and its tileset can be moved
    // together.
    EXPECT_EQ(attribute("image", "source"), "level23-tiles.png");  // relative, beside the map
    EXPECT_EQ(attribute("image", "width"), "256");
    EXPECT_EQ(attribute("image", "height"), "256");
    EXPECT_EQ(attribute("layer", "width"), "9");
    EXPECT_EQ(attribute("layer", "height"), "8");
    EXPECT_EQ(attribute("data", "encoding"), "csv");

    // Tiled draws cell (c, r) from tile GID - 1 of the image, 16 to a row: that must be the canvas.
    QImage tileset(Path("maps/level23-tiles.png"));
    ASSERT_FALSE(tileset.isNull());
    ASSERT_EQ(tileset.size(), QSize(256, 256));
    const QStringList gids = csv.split(',');
    ASSERT_EQ(gids.size(), 72);
    // The map drawn the way a TMX reader would: each cell's 16×16 tile copied from the tileset
    // image.
    QImage tiled(kLevelPictureWidth, kLevelPictureHeight, QImage::Format_RGB32);
    for (int cell = 0; cell < 72; ++cell) {
        bool ok = false;
        // Trimmed because the CSV may contain line breaks between values. GID 0 would mean an
        // empty cell, which this map must not have, hence `tile >= 0`.
        const int tile = gids[cell].trimmed().toInt(&ok) - 1;
        ASSERT_TRUE(ok && tile >= 0 && tile < 256);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                tiled.setPixel(cell % 9 * 16 + x, cell / 9 * 16 + y, tileset.pixel(tile % 16 * 16 + x, tile / 16 * 16 + y));
    }
    // Compared with the canvas without sprites, since the tileset holds only metatiles.
    EXPECT_EQ(Mismatches(tiled, Canvas(rom, level, false), 1), 0);
}

TEST_F(CliCommands, LevelPngIsTheCanvasPixelForPixel) {
    // The first level with two balls and the first with a null header, taken from the demo ROM's
    // own lists, so the cases follow the demo's layout.
    const int twoBalls = demo::TwoBallLevels().front();
    const int nullHeader = demo::NullHeaderLevels().front();
    struct Case {
        int level;
        bool sprites;
        int scale;
    };
    const std::vector<Case> cases = {
        {1, true, 1}, {twoBalls, true, 1}, {twoBalls, false, 1}, {nullHeader, true, 2}, {86, true, 3}, {17, false, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " sprites " << c.sprites << " scale " << c.scale);
        QStringList arguments = {"export", rom, "--output", Path("level.png"), "--level", QString::number(c.level),
                                 "--scale", QString::number(c.scale)};
        if (!c.sprites) arguments << "--no-sprites";
        const Result exported = Mossgrove(arguments);
        ASSERT_EQ(exported.status, 0) << exported.err.toStdString();
        const QImage png(Path("level.png"));
        // The level picture is 9 × 16 by 8 × 16 pixels, enlarged `scale` times. At 16 that is 2304
        // × 2048.
        ASSERT_EQ(png.size(), QSize(144 * c.scale, 128 * c.scale));
        EXPECT_EQ(Mismatches(png, Canvas(rom, c.level, c.sprites), c.scale), 0);
    }
    // The second ball is what tells the canvas's rule from drawing every sprite.
    QByteArray oneBall = ReadAll(rom);
    // Level `twoBalls` with its ball count set to 0. If that picture were the same as the two-ball
    // one, the cases above could pass without the balls being drawn correctly.
    oneBall[LevelHeaderOffset(kLevelHeaderTable, twoBalls) + BallCount] = 0;
    EXPECT_NE(Canvas(rom, twoBalls, true), test::HandDrawnLevel(oneBall, twoBalls));
}

TEST_F(CliCommands, OverviewPngHoldsEveryLevelUnderItsNumber) {
    // The same overview at scale 1 and 2, so the placement from OverviewPictureRect and
    // OverviewLabelRect is checked at more than one scale.
    for (int scale : {1, 2}) {
        const Result exported = Mossgrove({"export", rom, "--output", Path("all.png"), "--scale", QString::number(scale)});
        ASSERT_EQ(exported.status, 0) << exported.err.toStdString();
        const QImage overview(Path("all.png"));
        ASSERT_FALSE(overview.isNull());
        for (int level = 1; level <= 86; ++level) {
            const QRect picture = cli::OverviewPictureRect(level, scale);
            // Each level's rectangle must lie inside the image, which also keeps Mismatches from
            // reading out of bounds.
            ASSERT_TRUE(overview.rect().contains(picture)) << level;
            EXPECT_EQ(Mismatches(overview, Canvas(rom, level, true), scale, picture.topLeft()), 0) << "level " << level;
            // Something is written in the label: more than one colour.
            const QRect label = cli::OverviewLabelRect(level, scale);
            const QImage text = overview.copy(label);
            bool written = false;
            for (int y = 0; y < text.height() && !written; ++y)
                for (int x = 0; x < text.width() && !written; ++x) written = text.pixel(x, y) != text.pixel(0, 0);
            EXPECT_TRUE(written) << "no number over level " << level;
        }
    }
}

// A read-only ROM must still work for every command that only reads it; the data home is never
// created because nothing is backed up.
TEST_F(CliCommands, WriteProtectedRomIsExportedAndLeftAlone) {
    // Mode 0444: read-only for owner, group and others.
    ASSERT_EQ(::chmod(rom.toLocal8Bit().constData(), 0444), 0);
    // A copy of the demo with one byte changed, so "patch" has a difference to encode and "apply"
    // has a patch to apply.
    ASSERT_TRUE(WriteAll(Path("changed.gb"), DemoBytes().replace(0x60AD, 1, "\x21")));
    const QByteArray before = ReadAll(rom);
    const QDateTime modified = QFileInfo(rom).lastModified();
    const std::vector<QStringList> commands = {
        {"export", rom, "--output", Path("all.png")},
        {"export", rom, "--output", Path("one.png"), "--level", "4"},
        {"export", rom, "--output", Path("all.json")},
        {"export", rom, "--output", Path("one.tmx"), "--level", "4"},
        {"checksum", rom},
        {"patch", rom, Path("changed.gb"), "--output", Path("p.ips")},
        {"apply", rom, Path("p.ips"), "--output", Path("out.gb")},
    };
    for (const QStringList& command : commands) {
        const Result result = Mossgrove(command);
        EXPECT_EQ(result.status, 0) << command.join(' ').toStdString() << ": " << result.err.toStdString();
    }
    EXPECT_EQ(ReadAll(rom), before);
    EXPECT_EQ(QFileInfo(rom).lastModified(), modified);
    // The owner write bit is still clear, so no command restored write access in order to write.
    EXPECT_EQ(QFileInfo(rom).permissions() & QFileDevice::WriteOwner, 0);
    EXPECT_FALSE(QFileInfo::exists(data));  // no backup: nothing was written
}

// Patches made in IPS and BPS, with the suffix in both cases for BPS, must rebuild the modified
// ROM byte for byte, including 16 extra bytes at the end, without touching the original.
TEST_F(CliCommands, PatchThenApplyRebuildsTheModifiedRom) {
    QByteArray modified = DemoBytes();
    modified[0x60AD] = 0x21;
    modified[0x7900 + 13] = 0x07;
    // The modified file is 16 bytes longer than the original, so a correct patch must also grow
    // the file.
    modified.append(QByteArray(16, '\x42'));  // a longer file too
    ASSERT_TRUE(WriteAll(Path("modified.gb"), modified));
    const QByteArray original = ReadAll(rom);
    for (const char* suffix : {"ips", "bps", "BPS"}) {
        SCOPED_TRACE(suffix);
        const QString patchFile = Path(QStringLiteral("levels.%1").arg(suffix));
        const Result made = Mossgrove({"patch", rom, Path("modified.gb"), "--output", patchFile});
        ASSERT_EQ(made.status, 0) << made.err.toStdString();
        // The report names the format in upper case, whatever the case of the file's suffix.
        EXPECT_TRUE(made.out.contains(QStringLiteral(" %1 patch").arg(QString(suffix).toUpper())));
        const Result applied = Mossgrove({"apply", rom, patchFile, "--output", Path("patched.gb")});
        ASSERT_EQ(applied.status, 0) << applied.err.toStdString();
        EXPECT_EQ(ReadAll(Path("patched.gb")), modified);
        EXPECT_EQ(ReadAll(rom), original);
        // Removing the output lets each suffix's "apply" create it again, so a stale file from the
        // previous run cannot pass.
        QFile::remove(Path("patched.gb"));
    }
}

// Reports both checksums, fails with status 1 when they are wrong, and when repairing writes only
// inside 0x14D..0x14F, after one backup of the broken file.
TEST_F(CliCommands, ChecksumReportsAndFixesOnlyTheThreeBytes) {
    const Result right = Mossgrove({"checksum", rom});
    EXPECT_EQ(right.status, 0);
    EXPECT_EQ(right.out.count("right"), 2) << right.out.toStdString();

    QByteArray broken = DemoBytes();
    // Reference checksums worked out by the test's own code, independent of the binary.
    const test::HandChecksums good = test::HandComputed(broken);
    // The byte at 0x14D becomes the correct value XOR 1, so it is wrong by exactly one bit; 0x14E
    // is flipped as well.
    broken[0x14D] = static_cast<char>(good.computedHeader ^ 0x01);
    broken[0x14E] = static_cast<char>(broken[0x14E] ^ 0x10);
    ASSERT_TRUE(WriteAll(rom, broken));

    const Result wrong = Mossgrove({"checksum", rom});
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.out.count("wrong"), 2) << wrong.out.toStdString();
    // The expected value is two upper-case hex digits after a lower-case "0x": a computed 0xab
    // must appear as "computed 0xAB".
    EXPECT_TRUE(wrong.out.contains("computed 0x" + QStringLiteral("%1").arg(good.computedHeader, 2, 16, QLatin1Char('0')).toUpper()));
    EXPECT_TRUE(wrong.err.contains(rom) && wrong.err.contains("--fix")) << wrong.err.toStdString();
    // Reporting alone leaves the file untouched.
    EXPECT_EQ(ReadAll(rom), broken);

    const Result fixed = Mossgrove({"checksum", rom, "--fix"});
    ASSERT_EQ(fixed.status, 0) << fixed.err.toStdString();
    // The repaired image from the test's own checksum code. The next two checks require the
    // binary's result to match it and to change only bytes inside the checksum area.
    const QByteArray expected = test::HandFixed(broken);
    EXPECT_EQ(ReadAll(rom), expected);
    EXPECT_EQ(Differences(broken, ReadAll(rom)).size(), Differences(broken, expected).size());
    for (qsizetype offset : Differences(broken, ReadAll(rom))) EXPECT_TRUE(offset >= 0x14D && offset <= 0x14F) << offset;
    // One backup, holding the broken bytes, made before the repair was written.
    ASSERT_EQ(Backups().size(), 1);
    EXPECT_EQ(ReadAll(Backups()[0]), broken);
    EXPECT_EQ(Mossgrove({"checksum", rom}).status, 0);
}

// move-level and swap-levels: every level's bytes afterwards (the maps and
// headers that moved, nothing else), one backup of the ROM as it was, and the
// refusals that write nothing.
TEST_F(CliCommands, MoveAndSwapLevelsMoveMapsAndHeadersAfterOneBackup) {
    const QByteArray original = DemoBytes();
    // The map's key is a level's new position and its value the level whose bytes end up there.
    // Moving 12 to 9 therefore gives {9←12, 10←9, 11←10, 12←11}: the levels in between each shift
    // by one.
    const auto reordered = [&original](const std::map<int, int>& moved) { return mossgrove::test::WithLevelsMoved(original, moved); };
    const struct {
        QStringList arguments;
        QByteArray expected;
        const char* said;
    } cases[] = {
        {{"move-level", rom, "12", "9"}, reordered({{9, 12}, {10, 9}, {11, 10}, {12, 11}}), "Moved level 12 to 9"},
        {{"move-level", rom, "2", "4"}, reordered({{2, 3}, {3, 4}, {4, 2}}), "Moved level 2 to 4"},
        {{"swap-levels", rom, "1", "86"}, reordered({{1, 86}, {86, 1}}), "Swapped levels 1 and 86"},
    };
    for (const auto& c : cases) {
        // Each case starts from the original bytes and an empty data home, so the single backup
        // counted is this case's own.
        ASSERT_TRUE(WriteAll(rom, original));
        QDir(data).removeRecursively();
        const Result result = Mossgrove(c.arguments);
        ASSERT_EQ(result.status, 0) << result.err.toStdString();
        EXPECT_TRUE(result.out.contains(c.said)) << result.out.toStdString();
        // The comparison covers the whole ROM, so bytes outside the moved maps and headers must be
        // unchanged too.
        EXPECT_TRUE(ReadAll(rom) == c.expected) << c.arguments.join(' ').toStdString();
        ASSERT_EQ(Backups().size(), 1);
        EXPECT_TRUE(ReadAll(Backups()[0]) == original);
    }

    // The refusal cases then run on the original ROM with no data home, so any backup or write
    // would show in the snapshot.
    ASSERT_TRUE(WriteAll(rom, original));
    QDir(data).removeRecursively();
    const struct {
        QStringList arguments;
        int status;
        const char* said;
    } refused[] = {
        {{"move-level", rom, "0", "5"}, 2, "bad level \"0\": levels are 1 to 86"},
        {{"move-level", rom, "5", "87"}, 2, "bad level \"87\""},
        {{"move-level", rom, "-1", "5"}, 2, "bad level \"-1\": levels are 1 to 86"},
        {{"swap-levels", rom, "x", "2"}, 2, "bad level \"x\""},
        {{"move-level", rom, "7", "7"}, 2, "mossgrove: move-level: Level 7 is already there.\n"},
        {{"swap-levels", rom, "5", "5"}, 2, "mossgrove: swap-levels: A and B are both level 5: nothing to swap\n"},
        {{"swap-levels", rom, "3"}, 2, "missing arguments"},
        {{"swap-levels", Path("missing.gb"), "1", "2"}, 1, "missing.gb"},
    };
    // A bad level number or a missing argument exits with 2; a missing ROM file exits with 1.
    // Either way the snapshot must not change.
    for (const auto& r : refused) {
        const auto before = Snapshot();
        const Result result = Mossgrove(r.arguments);
        EXPECT_EQ(result.status, r.status) << r.arguments.join(' ').toStdString();
        EXPECT_TRUE(result.err.contains(r.said)) << result.err.toStdString();
        EXPECT_EQ(Snapshot(), before) << "nothing written: " << r.arguments.join(' ').toStdString();
    }
    // A ROM that cannot be written is refused as it is opened.
    ASSERT_TRUE(QFile::setPermissions(rom, QFileDevice::ReadOwner));
    // The check needs a ROM this process cannot open for writing; if it can open it anyway, the
    // remaining expectations could not hold.
    if (QFile(rom).open(QIODevice::WriteOnly | QIODevice::Append)) return;  // root writes anything
    // Refused with status 1 before any backup: the ROM is checked for writing before anything is
    // copied.
    const Result readOnly = Mossgrove({"swap-levels", rom, "1", "2"});
    EXPECT_EQ(readOnly.status, 1);
    EXPECT_TRUE(ReadAll(rom) == original);
    EXPECT_TRUE(Backups().isEmpty());
}

// The tile patterns as a PNG: exported, imported unchanged (nothing written),
// edited (exactly the edited patterns' bytes written, after a backup), and a
// table of refused images that leave the ROM as it was.
TEST_F(CliCommands, TilesPngRoundTripWritesOnlyEditedPatterns) {
    const QByteArray before = ReadAll(rom);
    // Exports all 256 tile patterns as one PNG image.
    const Result exported = Mossgrove({"export-tiles", rom, "--output", Path("tiles.png")});
    ASSERT_EQ(exported.status, 0) << exported.err.toStdString();
    EXPECT_TRUE(exported.out.contains("256 tile patterns")) << exported.out.toStdString();
    QImage image(Path("tiles.png"));
    // 16 × 16 tiles of 8 × 8 pixels make 128 × 128, one pixel per pattern pixel.
    ASSERT_EQ(image.size(), QSize(128, 128));
    // Indexed, so each pixel's palette index is the pattern's colour value, 0 to 3.
    ASSERT_EQ(image.format(), QImage::Format_Indexed8);

    // Importing the untouched export must write nothing and take no backup.
    const Result unchanged = Mossgrove({"import-tiles", rom, Path("tiles.png")});
    ASSERT_EQ(unchanged.status, 0) << unchanged.err.toStdString();
    EXPECT_TRUE(unchanged.out.contains("nothing was written")) << unchanged.out.toStdString();
    EXPECT_EQ(ReadAll(rom), before);
    EXPECT_TRUE(Backups().isEmpty()) << "a backup without a write";

    // Tile 0 (at 0x9000) gets another value at (2, 1); tile 200 (0x8C80, shown at
    // column 8, row 12) gets every pixel of its bottom row one shade darker, round.
    const int was = image.pixelIndex(2, 1);
    // 3 − v differs from v for every value 0 to 3 (0↔3, 1↔2), so this pixel always changes.
    image.setPixel(2, 1, 3 - was);
    std::uint8_t low = 0, high = 0;
    for (int x = 0; x < 8; ++x) {
        // Each pixel of tile 200's bottom row moves to the next value, with 3 wrapping to 0. Tile
        // 200 sits at column 200 % 16 = 8, row 200 / 16 = 12, so its row 7 is image row 12 × 8 + 7
        // = 103, x 64 to 71.
        const int value = (image.pixelIndex(8 * 8 + x, 12 * 8 + 7) + 1) % 4;
        image.setPixel(8 * 8 + x, 12 * 8 + 7, uint(value));
        // The two planes of a Game Boy 2-bit pattern row: the low bit of each pixel goes into the
        // first byte and the high bit into the second, with the leftmost pixel in bit 7.
        low = static_cast<std::uint8_t>(low | (value & 1) << (7 - x));
        high = static_cast<std::uint8_t>(high | (value >> 1) << (7 - x));
    }
    image.save(Path("edited.png"));
    const Result edited = Mossgrove({"import-tiles", rom, Path("edited.png")});
    ASSERT_EQ(edited.status, 0) << edited.err.toStdString();
    EXPECT_TRUE(edited.out.contains("Changed 2 patterns")) << edited.out.toStdString();
    const QByteArray after = ReadAll(rom);
    // Only the 16 bytes of tile 0 and the 16 bytes of tile 200 may change.
    for (qsizetype offset : Differences(before, after))
        EXPECT_TRUE((offset >= 0x9000 && offset < 0x9010) || (offset >= 0x8C80 && offset < 0x8C90)) << offset;
    // Row 1 of tile 0: bit 5 of both planes follows the new value; row 7 of tile 200 is the new row.
    const auto byte = [&](qsizetype offset) { return static_cast<std::uint8_t>(after[offset]); };
    // A pattern row is two bytes, so row 1 of tile 0 is at 0x9002 and 0x9003; pixel x = 2 is bit 7
    // − 2 = 5 in each.
    EXPECT_EQ((byte(0x9002) >> 5) & 1, (3 - was) & 1);
    EXPECT_EQ((byte(0x9003) >> 5) & 1, (3 - was) >> 1);
    // Row 7 is the last pair of bytes in the tile, at offsets 14 and 15.
    EXPECT_EQ(byte(0x8C80 + 14), low);
    EXPECT_EQ(byte(0x8C80 + 15), high);
    ASSERT_EQ(Backups().size(), 1);
    EXPECT_EQ(ReadAll(Backups()[0]), before);

    // Exported again, the file is the edited picture.
    ASSERT_EQ(Mossgrove({"export-tiles", rom, "--output", Path("again.png")}).status, 0);
    // The edited image is converted to the palette of the first export, so a fresh export is
    // compared pixel for pixel and palette for palette.
    EXPECT_EQ(QImage(Path("again.png")), image.convertToFormat(QImage::Format_Indexed8, QImage(Path("tiles.png")).colorTable()));
}

// Tile images with a foreign colour, a fifth palette entry, the wrong size or broken PNG data, and
// a missing file, are each refused with status 1 and a message naming the file and the problem.
// The ROM bytes stay as they were and no backup is taken.
TEST_F(CliCommands, RefusedTileImagesLeaveTheRomAlone) {
    ASSERT_EQ(Mossgrove({"export-tiles", rom, "--output", Path("tiles.png")}).status, 0);
    const QByteArray good = ReadAll(Path("tiles.png"));
    const QImage indexed(Path("tiles.png"));
    // A true-colour copy with one pixel that matches no palette entry.
    QImage extra = indexed.convertToFormat(QImage::Format_RGB32);
    extra.setPixel(17, 3, qRgb(10, 200, 30));
    extra.save(Path("extra.png"));
    QImage five = indexed;
    QVector<QRgb> colours = five.colorTable();
    colours << qRgb(9, 9, 9);
    five.setColorTable(colours);
    // Index 4 is a fifth colour, one more than a 2-bit pattern can hold.
    five.setPixel(120, 127, 4);
    five.save(Path("five.png"));
    // The top half only: 128 × 64 instead of 128 × 128.
    indexed.copy(0, 0, 128, 64).save(Path("small.png"));
    ASSERT_TRUE(WriteAll(Path("notpng.png"), "just some text"));
    // The last 20 bytes are cut off, so the file starts as a valid PNG but ends early.
    ASSERT_TRUE(WriteAll(Path("truncated.png"), good.left(good.size() - 20)));
    struct Case {
        QString file;
        QStringList messages;
    };
    const std::vector<Case> cases = {
        {Path("extra.png"), {"pixel (17, 3)", "#0ac81e"}},
        {Path("five.png"), {"pixel (120, 127)", "#090909"}},
        {Path("small.png"), {"128x64", "128x128"}},
        {Path("notpng.png"), {"not a PNG file"}},
        {Path("truncated.png"), {"cut off"}},
        {Path("missing.png"), {"cannot read"}},
    };
    const QByteArray before = ReadAll(rom);
    // The global checksum is also compared, as a second check on the ROM besides its bytes.
    const auto checksum = test::HandComputed(before).computedGlobal;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const Result result = Mossgrove({"import-tiles", rom, c.file});
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(result.err.contains("mossgrove: " + c.file + ": ")) << result.err.toStdString();
        for (const QString& message : c.messages) EXPECT_TRUE(result.err.contains(message)) << result.err.toStdString();
        EXPECT_EQ(test::HandComputed(ReadAll(rom)).computedGlobal, checksum);
        EXPECT_EQ(ReadAll(rom), before);
        EXPECT_FALSE(QFileInfo::exists(data)) << "a backup was taken";
    }
    // Exits with 2, the usage status: the output suffix is refused before anything is read or
    // written.
    const Result usage = Mossgrove({"export-tiles", rom, "--output", Path("tiles.bmp")});
    EXPECT_EQ(usage.status, 2);
    EXPECT_TRUE(usage.err.contains("must end in .png")) << usage.err.toStdString();
    // A missing image argument is a usage error.
    EXPECT_EQ(Mossgrove({"import-tiles", rom}).status, 2);
}

TEST_F(CliCommands, HelpAndVersion) {
    const Result help = Mossgrove({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* line : {"mossgrove [ROM [--level N]]", "mossgrove export ROM --output FILE [--level N] [--no-sprites] [--scale K]",
                             "mossgrove import ROM FILE [--level N]", "mossgrove patch ORIGINAL MODIFIED --output PATCH",
                             "mossgrove apply ROM PATCH --output FILE", "mossgrove checksum ROM [--fix]",
                             "mossgrove export-tiles ROM --output FILE.png", "mossgrove import-tiles ROM FILE.png",
                             "mossgrove check ROM [--level N] [--json]", "mossgrove --help | --version", "Examples:"})
        EXPECT_TRUE(help.out.contains(line)) << line;
    // Help for a command prints the same text as the general --help.
    EXPECT_EQ(Mossgrove({"export", "--help"}).out, help.out);
    const Result version = Mossgrove({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.trimmed(), "mossgrove 1.0");
}

// The level check: one line per finding and the totals, or JSON; status 1
// when a level checked has an error, 0 with warnings alone; and nothing
// written, no backup taken.
TEST_F(CliCommands, CheckPrintsFindingsAndExitsByTheirSeverity) {
    // Level 2 of the demo has one unreachable target cell; the full check reports it first.
    const QString unreachable =
        "level 2 (3, 1): error: The Woodstock at (3, 1) can never be reached: solid walls close it in. "
        "[woodstock-unreachable]\n";
    // The warning text for a level whose header is fourteen bytes of 255.
    const auto nullHeader = [](int level) {
        return QString("level %1: warning: The header is null (fourteen bytes of 255): no Snoopy, ball or power-up "
                       "starts in this level. [null-header]\n")
            .arg(level);
    };
    // Level 5 without its Woodstocks and with Snoopy's column off the grid: two errors.
    QByteArray edited = ReadAll(rom);
    // In level 5's map, every byte 16 becomes 0.
    const qsizetype map5 = static_cast<qsizetype>(LevelMapOffset(kLevelMapTable, 5));
    for (qsizetype i = map5; i < map5 + 72; ++i)
        if (edited[i] == char(16)) edited[i] = 0;  // no Woodstock left
    // Header field 7 is set to column 12, outside the 0 to 8 range named in the expected message.
    edited[static_cast<qsizetype>(LevelHeaderOffset(kLevelHeaderTable, 5)) + 7] = char(12);  // Snoopy's column
    ASSERT_TRUE(WriteAll(Path("edited.gb"), edited));

    struct Case {
        QStringList arguments;
        int status;
        QString out;
    };
    // Findings come in level order and then the totals. The status is 1 when any error is found,
    // and 0 for warnings alone or nothing at all.
    const std::vector<Case> cases = {
        {{"check", rom}, 1,
         unreachable + nullHeader(21) + nullHeader(43) + nullHeader(64) + nullHeader(86) +
             "Checked 86 levels: 1 error, 4 warnings\n"},
        {{"check", rom, "--level", "2"}, 1, unreachable + "Checked level 2: 1 error, no warnings\n"},
        {{"check", "--level=3", rom}, 0, "Checked level 3: no errors, no warnings\n"},
        {{"check", rom, "--level", "21"}, 0, nullHeader(21) + "Checked level 21: no errors, 1 warning\n"},
        {{"check", Path("edited.gb"), "--level", "5"}, 1,
         "level 5: error: The level has no Woodstock; Snoopy must collect 4. [woodstock-count]\n"
         "level 5: error: Snoopy starts off the grid, at column 12, row 3 (columns are 0 to 8, rows 0 to 7). "
         "[snoopy-off-grid]\n"
         "Checked level 5: 2 errors, no warnings\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const auto before = Snapshot();
        const Result result = Mossgrove(c.arguments);
        EXPECT_EQ(result.status, c.status) << result.err.toStdString();
        EXPECT_EQ(result.out, c.out);
        // Findings are normal output, so a finished check writes nothing to stderr.
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(Snapshot(), before) << "a file was created, changed or removed";
        // No data home is created: checking never backs anything up.
        EXPECT_FALSE(QFileInfo::exists(data)) << "a backup was taken";
    }

    // JSON: the same findings, a null cell where none applies.
    const Result all = Mossgrove({"check", rom, "--json"});
    EXPECT_EQ(all.status, 1);
    const QJsonDocument document = QJsonDocument::fromJson(all.out.toUtf8());
    ASSERT_TRUE(document.isObject()) << all.out.toStdString();
    EXPECT_EQ(document.object().keys(), QStringList{"findings"});
    const QJsonArray findings = document.object()["findings"].toArray();
    // 1 error + 4 warnings = 5 findings, the same as the text run.
    ASSERT_EQ(findings.size(), 5);
    const QJsonObject first = findings[0].toObject();
    EXPECT_EQ(first, (QJsonObject{{"level", 2},
                                  {"column", 3},
                                  {"row", 1},
                                  {"severity", "error"},
                                  {"rule", "woodstock-unreachable"},
                                  {"message", "The Woodstock at (3, 1) can never be reached: solid walls close it in."}}));
    const QJsonObject second = findings[1].toObject();
    EXPECT_EQ(second["level"], 21);
    // A finding about the whole level keeps the "column" and "row" keys with null values, so every
    // finding has the same keys.
    EXPECT_TRUE(second["column"].isNull() && second.contains("column"));
    EXPECT_TRUE(second["row"].isNull() && second.contains("row"));
    EXPECT_EQ(second["severity"], "warning");
    EXPECT_EQ(second["rule"], "null-header");
    const Result clean = Mossgrove({"check", rom, "--level", "3", "--json"});
    EXPECT_EQ(clean.status, 0);
    // A level with no findings gives an empty "findings" array, not a missing key.
    EXPECT_EQ(QJsonDocument::fromJson(clean.out.toUtf8()).object()["findings"].toArray().size(), 0);
    EXPECT_FALSE(QFileInfo::exists(data)) << "a backup was taken";
}

// A check that cannot run says why on stderr, prints nothing else, exits with 2
// and leaves every file as it was.
TEST_F(CliCommands, CheckThatCannotRunExitsWith2) {
    // The ROM files a check cannot use: 64 KiB of zeros, and the first 16 KiB of the game.
    const QByteArray game = DemoBytes();
    ASSERT_TRUE(WriteAll(Path("notgame.gb"), QByteArray(0x10000, '\0')));
    ASSERT_TRUE(WriteAll(Path("short.gb"), game.left(0x4000)));
    struct Case {
        QStringList arguments;
        QStringList messages;
    };
    const std::vector<Case> cases = {
        {{"check"}, {"missing arguments", "Usage: mossgrove check ROM [--level N] [--json]"}},
        {{"check", rom, "extra"}, {"unexpected argument \"extra\""}},
        {{"check", rom, "--level", "0"}, {"mossgrove: check: bad --level \"0\": levels are 1 to 86\n"}},
        {{"check", rom, "--level", "87"}, {"bad --level \"87\""}},
        {{"check", rom, "--level", "two"}, {"bad --level \"two\""}},
        {{"check", rom, "--level"}, {"mossgrove: check: --level needs a value\n"}},
        {{"check", rom, "--json=yes"}, {"--json takes no value"}},
        {{"check", rom, "--fix"}, {"unknown option --fix"}},
        {{"check", Path("missing.gb")}, {Path("missing.gb") + ": cannot open the ROM: no such file"}},
        {{"check", dir.path()}, {dir.path() + ": cannot open the ROM: this is a folder"}},
        {{"check", Path("notgame.gb")}, {"mossgrove: " + Path("notgame.gb") + ": not a Snoopy's Magic Show ROM\n"}},
        {{"check", Path("short.gb"), "--json"}, {Path("short.gb") + ": This ROM file is too short"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const auto before = Snapshot();
        const Result result = Mossgrove(c.arguments);
        // Here every failure exits with 2, including a missing or unusable ROM, which for other
        // commands exit with 1.
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        for (const QString& message : c.messages) EXPECT_TRUE(result.err.contains(message)) << result.err.toStdString();
        // Every message starts with the program name, so a script can tell it apart from other
        // output.
        EXPECT_TRUE(result.err.startsWith("mossgrove: ")) << result.err.toStdString();
        EXPECT_EQ(Snapshot(), before) << "a file was created, changed or removed";
        EXPECT_FALSE(QFileInfo::exists(data)) << "a backup was taken";
    }
}

// Every failure: its exit status, a message naming the problem (and the file
// for failures), and not one file created, changed or removed.
TEST_F(CliCommands, ErrorsExitWithAMessageAndChangeNothing) {
    // Fixture files for the error table, made before any snapshot is taken so they belong to the
    // expected state.
    const QByteArray game = DemoBytes();
    ASSERT_TRUE(WriteAll(Path("notgame.gb"), QByteArray(0x10000, '\0')));
    ASSERT_TRUE(WriteAll(Path("short.gb"), game.left(0x4000)));
    // A real ROM whose name ends in .json, for the case where export is asked to write over the
    // ROM it reads.
    ASSERT_TRUE(WriteAll(Path("rom.json"), game));  // a ROM whose name looks like an export
    // Differs from the demo in four bytes at 0x8000, which gives a valid patch source.
    ASSERT_TRUE(WriteAll(Path("other.gb"), QByteArray(game).replace(0x8000, 4, "WXYZ")));
    QByteArray wrongSums = game;
    // All bits of 0x14D flipped, so the header checksum is certain to be wrong.
    wrongSums[0x14D] = static_cast<char>(wrongSums[0x14D] ^ 0xFF);
    ASSERT_TRUE(WriteAll(Path("wrongsums.gb"), wrongSums));
    ASSERT_EQ(Mossgrove({"export", rom, "--output", Path("good.json")}).status, 0);
    ASSERT_EQ(Mossgrove({"export", rom, "--output", Path("good.tmx"), "--level", "2"}).status, 0);
    // The patch goes from other.gb to the demo, so applying it to the demo itself is refused with
    // "made for a different file".
    ASSERT_EQ(Mossgrove({"patch", Path("other.gb"), rom, "--output", Path("other.bps")}).status, 0);
    // Level 86's map holds a 256 after 85 good levels: nothing at all may be written.
    QByteArray badJson = ReadAll(Path("good.json"));
    {
        QJsonObject root = QJsonDocument::fromJson(badJson).object();
        QJsonArray levels = root["levels"].toArray();
        QJsonObject last = levels[85].toObject();
        QJsonArray map = last["map"].toArray();
        QJsonArray row = map[2].toArray();
        // Level 86, row 2, column 5 holds 256, outside a byte's 0..255. The expected message names
        // that row and column, and the 85 good levels before it must not be written either.
        row[5] = 256;
        map[2] = row;
        last["map"] = map;
        levels[85] = last;
        root["levels"] = levels;
        badJson = QJsonDocument(root).toJson();
    }
    ASSERT_TRUE(WriteAll(Path("bad.json"), badJson));
    // Level 3 appears twice; the second copy also has empty map and header arrays.
    ASSERT_TRUE(WriteAll(Path("dup.json"), R"({"levels": [{"level": 3, "map": [[0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0]], "header": [0,0,0,0,0,0,0,0,0,0,0,0,0,0]}, {"level": 3, "map": [], "header": []}]})"));
    ASSERT_TRUE(WriteAll(Path("empty.json"), R"({"levels": []})"));
    QByteArray tmx = ReadAll(Path("good.tmx"));
    const auto [first, size] = CsvSpan(tmx);
    QList<QByteArray> gids = tmx.mid(first, size).split(',');
    // Index 10 is 1 × 9 + 1, so the zero GID sits at row 1, column 1, as the expected message
    // says. GID 0 stands for no tile.
    gids[10] = "0";
    tmx.replace(first, size, gids.join(','));
    ASSERT_TRUE(WriteAll(Path("gid0.tmx"), tmx));
    QByteArray unnamed = ReadAll(Path("good.tmx"));  // a good map that names no level
    // The property is renamed, so the map still parses but names no level.
    unnamed.replace(R"(name="level")", R"(name="stage")");
    ASSERT_TRUE(WriteAll(Path("unnamed.tmx"), unnamed));
    // A valid "PATCH" header followed by two bytes that cannot make a complete record.
    ASSERT_TRUE(WriteAll(Path("damaged.ips"), "PATCH\x00\x01"));
    // good-tiles.png stays and serves as a file with the wrong suffix for import.
    QFile::remove(Path("good.tmx"));  // keep good-tiles.png: an export must not need it

    struct Case {
        QStringList arguments;
        int status;
        QStringList messages;  // each must appear on stderr
    };
    // `out` is a valid PNG output path, so each case fails only because of the one thing it
    // breaks.
    const QString demo = rom, out = Path("out.png");
    const std::vector<Case> cases = {
        // Usage errors.
        {{"frobnicate", demo}, 2, {"unknown command \"frobnicate\"", "Usage:", "\n  mossgrove [ROM [--level N]]\n"}},
        {{"--bogus"}, 2, {"unknown option --bogus", "\n  mossgrove [ROM [--level N]]\n", "\n  mossgrove export ROM"}},
        {{demo, demo}, 2, {"unknown command"}},
        {{"export"}, 2, {"missing arguments", "Usage: mossgrove export"}},
        {{"export", demo}, 2, {"missing --output"}},
        {{"export", demo, "--output"}, 2, {"--output needs a value"}},
        {{"export", demo, "--output", out, "--level", "0"}, 2, {"bad --level \"0\""}},
        {{"export", demo, "--output", out, "--level", "87"}, 2, {"bad --level \"87\""}},
        {{"export", demo, "--output", out, "--level", "x1"}, 2, {"bad --level"}},
        {{"export", demo, "--output", out, "--scale", "0"}, 2, {"bad --scale \"0\""}},
        {{"export", demo, "--output", out, "--scale", "17"}, 2, {"bad --scale \"17\""}},
        {{"export", demo, "--output", out, "--level", "2", "--level", "3"}, 2, {"--level is given twice"}},
        {{"export", demo, "--output", Path("x.bmp")}, 2, {"x.bmp", ".png, .json or .tmx"}},
        {{"export", demo, "--output", Path("x.tmx")}, 2, {"needs --level"}},
        {{"export", demo, "--output", Path("x.json"), "--scale", "2"}, 2, {"--scale is for .png"}},
        {{"export", demo, "--output", out, "--fix"}, 2, {"unknown option --fix"}},
        {{"export", demo, "--output", out, "--no-sprites=1"}, 2, {"--no-sprites takes no value"}},
        {{"import", demo}, 2, {"missing arguments"}},
        {{"import", demo, Path("good-tiles.png")}, 2, {".json or .tmx"}},
        {{"import", demo, Path("unnamed.tmx")}, 2, {"needs --level"}},
        {{"import", demo, Path("good.json"), "--level", "99"}, 2, {"bad --level"}},
        {{"patch", demo, Path("other.gb")}, 2, {"missing --output"}},
        {{"patch", demo, Path("other.gb"), "--output", Path("p.zip")}, 2, {".ips or .bps"}},
        {{"apply", demo, Path("good.json"), "--output", Path("o.gb")}, 2, {".ips or .bps"}},
        {{"checksum", demo, "extra"}, 2, {"unexpected argument \"extra\""}},
        // Failures.
        {{"export", Path("missing.gb"), "--output", out}, 1, {Path("missing.gb") + ": cannot open the ROM: no such file"}},
        {{"export", dir.path(), "--output", out}, 1, {dir.path() + ": cannot open the ROM: this is a folder"}},
        {{"export", Path("notgame.gb"), "--output", out}, 1, {Path("notgame.gb") + ": not a Snoopy's Magic Show ROM"}},
        {{"export", Path("short.gb"), "--output", out}, 1, {Path("short.gb") + ": This ROM file is too short"}},
        {{"export", demo, "--output", Path("nofolder/x.png")}, 1, {"Could not write", "nofolder"}},
        {{"export", Path("rom.json"), "--output", Path("rom.json")}, 1, {Path("rom.json") + ": this is the ROM itself"}},
        {{"import", demo, Path("bad.json")}, 1, {Path("bad.json") + ": ", "row 2", "column 5"}},
        {{"import", demo, Path("dup.json")}, 1, {Path("dup.json") + ": "}},
        {{"import", demo, Path("empty.json")}, 1, {Path("empty.json") + ": holds no levels"}},
        {{"import", demo, Path("good.json"), "--level", "0"}, 2, {"bad --level"}},
        {{"import", demo, Path("gid0.tmx"), "--level", "2"}, 1, {Path("gid0.tmx") + ": ", "row 1, column 1"}},
        {{"import", demo, Path("gid0.tmx")}, 1, {Path("gid0.tmx") + ": ", "row 1, column 1"}},
        {{"import", demo, Path("missing.json")}, 1, {Path("missing.json") + ": cannot read"}},
        {{"import", Path("notgame.gb"), Path("good.json")}, 1, {Path("notgame.gb") + ": not a Snoopy's Magic Show ROM"}},
        {{"import", Path("short.gb"), Path("good.json")}, 1, {Path("short.gb") + ": This ROM file is too short"}},
        {{"patch", Path("notgame.gb"), demo, "--output", Path("p.ips")}, 1, {Path("notgame.gb") + ": not a Snoopy's Magic Show ROM"}},
        {{"patch", demo, Path("missing.gb"), "--output", Path("p.ips")}, 1, {Path("missing.gb") + ": cannot read"}},
        {{"patch", demo, Path("other.gb"), "--output", Path("nofolder/p.ips")}, 1, {"Could not write"}},
        {{"apply", demo, Path("other.bps"), "--output", Path("o.gb")}, 1, {Path("other.bps") + ": This BPS patch was made for a different file"}},
        {{"apply", Path("other.gb"), Path("damaged.ips"), "--output", Path("o.gb")}, 1, {Path("damaged.ips") + ": "}},
        {{"apply", Path("notgame.gb"), Path("other.bps"), "--output", Path("o.gb")}, 1, {"not a Snoopy's Magic Show ROM"}},
        {{"apply", Path("other.gb"), Path("other.bps"), "--output", Path("other.gb")}, 1, {Path("other.gb") + ": this is the ROM itself"}},
        {{"apply", Path("other.gb"), Path("other.bps"), "--output", Path("./other.bps")}, 1, {"this is the patch itself"}},
        {{"checksum", Path("wrongsums.gb")}, 1, {Path("wrongsums.gb") + ": the checksums are wrong"}},
        {{"checksum", Path("notgame.gb")}, 1, {"not a Snoopy's Magic Show ROM"}},
    };
    // Each case must exit with its status, show its messages and the program prefix, and leave the
    // folder exactly as the snapshot recorded it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const auto before = Snapshot();
        const Result result = Mossgrove(c.arguments);
        EXPECT_EQ(result.status, c.status) << result.err.toStdString();
        for (const QString& message : c.messages) EXPECT_TRUE(result.err.contains(message)) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains("mossgrove: ")) << result.err.toStdString();
        EXPECT_EQ(Snapshot(), before) << "a file was created, changed or removed";
        EXPECT_FALSE(QFileInfo::exists(data)) << "a backup was taken";
    }
}

// The level comes from the file: a TMX map's "level" property, a JSON entry's
// "level"; --level puts a file's one level elsewhere.
TEST_F(CliCommands, ImportTakesTheLevelFromTheFile) {
    const QByteArray before = ReadAll(rom);
    // The 72 map bytes and 14 header bytes of a level inside a ROM image.
    const auto mapOf = [](const QByteArray& image, int level) {
        return image.mid(static_cast<qsizetype>(LevelMapOffset(kLevelMapTable, level)), 72);
    };
    const auto headerOf = [](const QByteArray& image, int level) {
        return image.mid(static_cast<qsizetype>(LevelHeaderOffset(kLevelHeaderTable, level)), 14);
    };
    ASSERT_EQ(Mossgrove({"export", rom, "--output", Path("level9.tmx"), "--level", "9"}).status, 0);
    ASSERT_EQ(Mossgrove({"export", rom, "--output", Path("level9.json"), "--level", "9"}).status, 0);
    ASSERT_EQ(Mossgrove({"export", rom, "--output", Path("level30.json"), "--level", "30"}).status, 0);
    // The two maps differ, so a map written into level 30 can be seen.
    ASSERT_NE(mapOf(before, 9), mapOf(before, 30));

    struct Case {
        QStringList arguments;
        int into;  // the level that must now hold level 9's bytes
        bool header;
        QString report;
        // Empty unless a case needs a different ROM state first.
        QStringList first = {};  // run before, on the fresh ROM
    };
    // A TMX holds only the map, so level 30's header stays. A JSON entry carries both map and
    // header. Writing level 9's bytes back over a level 9 that was first overwritten with level 30
    // shows --level 9 writing the file's level into it.
    const std::vector<Case> cases = {
        {{"import", rom, Path("level9.tmx"), "--level", "30"}, 30, false, "Wrote the map of level 30"},
        {{"import", rom, Path("level9.json"), "--level", "30"}, 30, true,
         "Wrote level 9 of " + Path("level9.json") + " (map and header) into level 30 of " + rom},
        {{"import", rom, Path("level9.json"), "--level", "9"}, 9, true, "Wrote level 9 (map and header)",
         {"import", rom, Path("level30.json"), "--level", "9"}},
        // The ROM holds these bytes already: that is all the report says.
        {{"import", rom, Path("level9.json"), "--level", "9"}, 9, true,
         rom + " holds these bytes already: nothing changed, no backup taken\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        demo::WriteDemoRom(rom.toStdString());
        // The preparing import runs on the fresh ROM, so the case's own import has bytes to
        // change.
        if (!c.first.isEmpty()) {
            ASSERT_EQ(Mossgrove(c.first).status, 0);
        }
        const Result imported = Mossgrove(c.arguments);
        ASSERT_EQ(imported.status, 0) << imported.err.toStdString();
        EXPECT_TRUE(imported.out.contains(c.report)) << imported.out.toStdString();
        // Reports ending in a newline are the entire output, not just a part of it.
        if (c.report.endsWith('\n')) {
            EXPECT_EQ(imported.out, c.report);
        }
        const QByteArray after = ReadAll(rom);
        EXPECT_EQ(mapOf(after, c.into), mapOf(before, 9));
        // With a TMX the header must stay the target level's own, since the file has no header.
        EXPECT_EQ(headerOf(after, c.into), c.header ? headerOf(before, 9) : headerOf(before, c.into));
        QByteArray expected = before;
        expected.replace(static_cast<qsizetype>(LevelMapOffset(kLevelMapTable, c.into)), 72, mapOf(before, 9));
        if (c.header)
            expected.replace(static_cast<qsizetype>(LevelHeaderOffset(kLevelHeaderTable, c.into)), 14, headerOf(before, 9));
        // The whole ROM is compared, so bytes of other levels must be unchanged.
        EXPECT_EQ(after, expected) << "only that level changed";
    }

    // Without --level a TMX goes to the level it names: an edited cell shows where it went.
    demo::WriteDemoRom(rom.toStdString());
    QByteArray tmx = ReadAll(Path("level9.tmx"));
    const auto [first, size] = CsvSpan(tmx);
    QList<QByteArray> gids = tmx.mid(first, size).split(',');
    // The same 33 or 34 choice as above, so the first cell is certain to change.
    const int metatile = static_cast<std::uint8_t>(before[LevelMapOffset(kLevelMapTable, 9)]) == 33 ? 34 : 33;
    gids[0] = QByteArray::number(metatile + 1);
    tmx.replace(first, size, gids.join(','));
    ASSERT_TRUE(WriteAll(Path("edited9.tmx"), tmx));
    const Result imported = Mossgrove({"import", rom, Path("edited9.tmx")});
    ASSERT_EQ(imported.status, 0) << imported.err.toStdString();
    EXPECT_TRUE(imported.out.contains("Wrote the map of level 9 into")) << imported.out.toStdString();
    // Exactly one byte changes: the first map byte of level 9, the level the file names.
    EXPECT_EQ(Differences(before, ReadAll(rom)), (std::vector<qsizetype>{LevelMapOffset(kLevelMapTable, 9)}));

    // A property that names no level is an error unless --level chooses one.
    tmx.replace(R"(name="level" type="int" value="9")", R"(name="level" type="int" value="99")");
    ASSERT_TRUE(WriteAll(Path("level99.tmx"), tmx));
    const Result refused = Mossgrove({"import", rom, Path("level99.tmx")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains("\"99\" is not a level number (1..86); --level chooses the level")) << refused.err.toStdString();
    // With --level the out-of-range property no longer matters.
    EXPECT_EQ(Mossgrove({"import", rom, Path("level99.tmx"), "--level", "12"}).status, 0);
}

// Files far larger than the game are refused from their size, before a byte is
// read or anything is allocated, hashed or written. The large files are
// sparse, so they cost no disk and a read of them would show as a hang.
TEST_F(CliCommands, SizesAreCheckedBeforeAnythingIsRead) {
    // The huge files live in their own temporary folder, outside `dir`, because Snapshot reads
    // every file under `dir` in full.
    QTemporaryDir hugeDir;
    ASSERT_TRUE(hugeDir.isValid());
    // Writes the given start, then resizes, which on file systems with holes adds no data blocks.
    // The content past the start is zeros.
    const auto sparse = [&](const QString& name, qint64 size, const QByteArray& start = {}) {
        const QString path = hugeDir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(start);
        EXPECT_TRUE(file.resize(size));
        return path;
    };
    constexpr qint64 MiB = 1024 * 1024, GiB = 1024 * MiB;
    const QByteArray game = DemoBytes();
    // 32 GiB = 34359738368 bytes, the size the expected messages quote.
    const QString rom32g = sparse("big.gb", 32 * GiB, game);
    const QString rom2g = sparse("two.gb", 2 * GiB, game);
    // One byte over 8 MiB, the largest ROM accepted; 1394 is exactly 8 MiB.
    const QString romOver = sparse("over.gb", 8 * MiB + 1, game);
    const QString rom8m = sparse("eight.gb", 8 * MiB, game);
    const QString json = sparse("big.json", 32 * GiB, "{\"levels\": [");
    const QString tmx = sparse("big.tmx", 32 * GiB, "<map>");
    const QString ips = sparse("big.ips", 32 * GiB, "PATCH");
    const QString bps = sparse("big.bps", 32 * GiB, "BPS1");
    // 4 MiB + 1 = 4194305 bytes, one over the JSON limit.
    const QString jsonAtLimit = sparse("limit.json", 4 * MiB + 1, "{}");
    // Small patches asking for huge or empty results.
    ASSERT_TRUE(WriteAll(Path("grow.ips"), QByteArray("PATCH\xFF\xFF\xFF\x00\x00\xFF\xFF\x00" "EOF", 16)));
    // After "EOF" come three zero bytes, which the expected message reports as a patch that makes
    // an empty file.
    ASSERT_TRUE(WriteAll(Path("empty.ips"), QByteArray("PATCHEOF\x00\x00\x00", 11)));
    {
        QByteArray body = "BPS1";
        // BPS number encoding: 7 bits per byte, with the last byte marked by 0x80, and the value
        // minus one after each byte that is not last. 200 gives 0x48 (200 & 0x7F), then the
        // remaining 1 − 1 = 0 as 0x80.
        const auto number = [&body](quint64 value) {
            for (;;) {
                const char low = static_cast<char>(value & 0x7F);
                value >>= 7;
                if (value == 0) { body += static_cast<char>(0x80 | low); return; }
                body += low;
                --value;
            }
        };
        // The source size matches the demo, so the patch fits the ROM it is applied to.
        number(static_cast<quint64>(game.size()));
        // Target size 256 × 1024 × 1024 = 268435456 bytes, the number in the expected message.
        number(quint64{256} * 1024 * 1024);
        // No metadata, and no actions follow, so the size is the only thing to refuse.
        number(0);
        // Each CRC is written as four bytes, low byte first.
        const auto crc = [&body](quint32 value) { for (int i = 0; i < 4; ++i) body += static_cast<char>(value >> (8 * i)); };
        // The source CRC is the demo's own, so the patch passes the check that it belongs to this
        // ROM.
        crc(patch::Crc32(game));
        crc(0);
        // The patch's own CRC covers every byte written before it, so the file is well formed and
        // only its target size is wrong.
        crc(patch::Crc32(body));
        ASSERT_TRUE(WriteAll(Path("grow.bps"), body));
    }
    // A patch between two identical files, so the apply case with the 32 GiB ROM tests only the
    // ROM's size.
    ASSERT_EQ(Mossgrove({"patch", rom, rom, "--output", Path("same.ips")}).status, 0);

    const QString notTheGame = "not a Snoopy's Magic Show ROM";
    struct Case {
        QStringList arguments;
        QString message;
    };
    const std::vector<Case> cases = {
        {{"checksum", rom32g}, rom32g + ": " + notTheGame},
        {{"checksum", rom2g}, rom2g + ": " + notTheGame},
        {{"checksum", romOver, "--fix"}, romOver + ": " + notTheGame},
        {{"apply", rom32g, Path("same.ips"), "--output", Path("out.gb")}, rom32g + ": " + notTheGame},
        {{"patch", rom32g, rom, "--output", Path("out.bps")}, rom32g + ": " + notTheGame},
        {{"patch", rom, rom32g, "--output", Path("out.bps")}, rom32g + ": this file is 34359738368 bytes; a Game Boy ROM is at most 8 MiB"},
        {{"export", rom32g, "--output", Path("out.json")}, rom32g + ": " + notTheGame},
        {{"import", rom32g, Path("level.json")}, rom32g + ": " + notTheGame},
        {{"import", rom, json}, json + ": this file is 34359738368 bytes; a JSON level file is at most 4 MiB"},
        {{"import", rom, jsonAtLimit}, jsonAtLimit + ": this file is 4194305 bytes; a JSON level file is at most 4 MiB"},
        {{"import", rom, tmx, "--level", "3"}, tmx + ": this file is 34359738368 bytes; a Tiled map of a level is at most 4 MiB"},
        {{"apply", rom, ips, "--output", Path("out.gb")}, ips + ": this file is 34359738368 bytes; a patch is at most 16 MiB"},
        {{"apply", rom, bps, "--output", Path("out.gb")}, bps + ": this file is 34359738368 bytes; a patch is at most 16 MiB"},
        {{"apply", rom, Path("grow.ips"), "--output", Path("out.gb")}, Path("grow.ips") + ": The IPS patch would make a file of at least 16842750 bytes, larger than any cartridge."},
        {{"apply", rom, Path("grow.bps"), "--output", Path("out.gb")}, Path("grow.bps") + ": The BPS patch would make a file of 268435456 bytes, larger than any cartridge."},
        {{"apply", rom, Path("empty.ips"), "--output", Path("out.gb")}, Path("empty.ips") + ": this patch makes an empty file; nothing was written"},
    };
    // The JSON used by the import case, created before the snapshots so it belongs to the expected
    // state.
    ASSERT_EQ(Mossgrove({"export", rom, "--output", Path("level.json"), "--level", "4"}).status, 0);
    // Describes the huge files by name, size and time to the millisecond without reading them, so
    // any write to them shows.
    const auto listing = [&] {
        QStringList entries;
        for (const QFileInfo& info : QDir(hugeDir.path()).entryInfoList(QDir::Files))
            entries << info.fileName() + ' ' + QString::number(info.size()) + ' ' + info.lastModified().toString(Qt::ISODateWithMs);
        return entries;
    };
    const QStringList hugeBefore = listing();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const auto before = Snapshot();
        const Result result = Mossgrove(c.arguments);
        EXPECT_EQ(result.status, 1) << result.err.toStdString();
        // The whole of stderr must be that single line: the size refusal comes before any other
        // message.
        EXPECT_EQ(result.err, "mossgrove: " + c.message + "\n");
        EXPECT_EQ(Snapshot(), before) << "a file was created, changed or removed";
        EXPECT_EQ(listing(), hugeBefore);
        EXPECT_FALSE(QFileInfo::exists(data)) << "a backup was taken";
    }

    // The largest cartridge is still a ROM: the demo grown to 8 MiB (zeros change no checksum).
    const Result eight = Mossgrove({"checksum", rom8m});
    // 8 MiB is accepted: the zeros past the demo's data add nothing to the checksums, so they
    // still match.
    EXPECT_EQ(eight.status, 0) << eight.err.toStdString();
}

// Qt's notes about the environment (no XDG_RUNTIME_DIR, the offscreen platform)
// never reach stderr: a command that works writes nothing there.
TEST_F(CliCommands, StderrCarriesOnlyOurMessages) {
    const std::vector<QStringList> commands = {
        {"export", rom, "--output", Path("level.png"), "--level", "3"},
        {"export", rom, "--output", Path("all.png")},
        {"export", rom, "--output", Path("level.tmx"), "--level", "3"},
        {"checksum", rom},
    };
    // Each command runs in a stripped environment and must exit with 0 and leave stderr empty.
    for (const QStringList& arguments : commands) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // main put QT_QPA_PLATFORM=offscreen into this process, and the copied environment would
        // carry it over. Both variables are removed so the binary has to handle their absence
        // itself.
        environment.remove("XDG_RUNTIME_DIR");
        environment.remove("QT_QPA_PLATFORM");
        environment.insert("XDG_DATA_HOME", data);
        process.setProcessEnvironment(environment);
        // No working directory is set; every path given is absolute.
        process.start(MOSSGROVE_BINARY, arguments);
        ASSERT_TRUE(process.waitForFinished(120000));
        EXPECT_EQ(process.exitCode(), 0) << arguments.join(' ').toStdString();
        EXPECT_EQ(QString::fromLocal8Bit(process.readAllStandardError()), QString()) << arguments.join(' ').toStdString();
    }
}

TEST_F(CliCommands, ImportWithoutABackupWritesNothing) {
    // Level 1 goes into level 2, so the import has bytes to change and needs its backup.
    ASSERT_EQ(Mossgrove({"export", rom, "--output", Path("level1.json"), "--level", "1"}).status, 0);
    // A plain file standing where the data home is expected, so no backup folder can be created
    // below it.
    ASSERT_TRUE(WriteAll(Path("blocker"), "a file where the data folder should be"));
    const QByteArray before = ReadAll(rom);
    // `blocker` is passed as the data home for this run only.
    const Result imported = Mossgrove({"import", rom, Path("level1.json"), "--level", "2"}, Path("blocker"));
    // Status 1 with the message naming the ROM. The next check requires that the ROM is unchanged,
    // so the write comes only after a backup has succeeded.
    EXPECT_EQ(imported.status, 1);
    EXPECT_TRUE(imported.err.contains(rom + ": no backup could be made, so nothing was written"))
        << imported.err.toStdString();
    EXPECT_EQ(ReadAll(rom), before);
}

}  // namespace

// Runs every test in the file in one process that holds a QGuiApplication.
int main(int argc, char** argv) {
    // Set before the application is built, since the platform plugin is chosen then. Offscreen
    // needs no display, and the binary started by the tests inherits the setting through
    // systemEnvironment().
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication removes the arguments it recognises from argv, and googletest then parses
    // what is left.
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
