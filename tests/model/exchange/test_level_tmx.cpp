/*
 * Tests the exchange of levels with Tiled's TMX map format: LevelToTmx writes a record's map and
 * header as a map file, and MapFromTmx and LevelFromTmx read one back. Export checks read the
 * writer's output with QXmlStreamReader or feed it straight back to the reader. Import checks
 * build files by hand from TmxParts, a valid 9x8 CSV map in which each case swaps out one piece.
 * Gids, ZlibCompress and GzipCompress make the binary layer forms Tiled also writes. Refusals are
 * matched on a piece of the error message, so rewording a message means changing the expected text
 * here.
 */
#include "model/exchange/LevelTmx.h"

#include "ExchangeTestSupport.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <optional>
#include <QXmlStreamReader>

#include <zlib.h>

namespace mossgrove::exchange {
namespace {

// Four maps that between them hold every metatile number 0..255.
MapBytes CoverageMap(int part) {
    // Cell i of part p holds (p * 72 + i) mod 256, so parts 0..3 run through 0..287 and wrap, and
    // together cover every byte; for example part 3, cell 40 gives 256, which wraps to 0.
    MapBytes map{};
    for (int i = 0; i < kMapSize; ++i) map[i] = static_cast<std::uint8_t>((part * kMapSize + i) % 256);
    return map;
}

LevelRecord Record(int level, const MapBytes& map) {
    LevelRecord record;
    record.level = level;
    record.map = map;
    // A fixed 14-byte header, so the export has properties to write; WritesTiledsMapFormat looks
    // for 128 and 96, its first and fourth bytes, among them.
    record.header = {128, 1, 2, 96, 3, 4, 0, 255, 255, 5, 128, 6, 7, 0};
    return record;
}

using test::Value;

TEST(LevelTmx, RoundTripsEveryMetatileNumber) {
    for (int part = 0; part < 4; ++part) {
        const MapBytes map = CoverageMap(part);
        // Level numbers 1..4 go with the parts so each round trip is a different record, and the
        // part is printed on failure.
        EXPECT_EQ(Value(MapFromTmx(LevelToTmx(Record(part + 1, map), "metatiles.png"))), map) << "part " << part;
    }
    // The two uniform maps test the smallest and largest metatile, written as GIDs 1 and 256.
    MapBytes allZero{}, allTop{};
    allTop.fill(255);
    EXPECT_EQ(Value(MapFromTmx(LevelToTmx(Record(86, allZero), "t.png"))), allZero);
    EXPECT_EQ(Value(MapFromTmx(LevelToTmx(Record(86, allTop), "t.png"))), allTop);
}

// Reads the export as Tiled would and checks it element by element.
TEST(LevelTmx, WritesTiledsMapFormat) {
    const MapBytes map = CoverageMap(3);
    // The ampersand in the image path checks that the writer escapes attribute text and that the
    // reader gets the path back unchanged.
    const QByteArray tmx = LevelToTmx(Record(12, map), "art/metatiles & more.png");
    QXmlStreamReader reader(tmx);

    // The root must be the first element; a leading comment or processing instruction is skipped
    // by readNextStartElement.
    ASSERT_TRUE(reader.readNextStartElement());
    ASSERT_EQ(reader.name(), QLatin1String("map"));
    const QXmlStreamAttributes root = reader.attributes();
    const std::pair<const char*, const char*> rootAttributes[] = {
        {"version", "1.10"},   {"orientation", "orthogonal"}, {"renderorder", "right-down"}, {"width", "9"},
        {"height", "8"},       {"tilewidth", "16"},           {"tileheight", "16"},          {"infinite", "0"},
        {"nextlayerid", "2"},  {"nextobjectid", "1"},
    };
    // Each expected root attribute is compared as text, so "09" or "9.0" would fail even though
    // the number is the same.
    for (const auto& [name, value] : rootAttributes) {
        EXPECT_EQ(root.value(QLatin1String(name)).toString(), QLatin1String(value)) << name;
    }

    int tilesets = 0, layers = 0, images = 0;
    QString properties;
    std::vector<int> gids;
    // Walks the map's direct children; every known child is consumed to its end tag, so the loop
    // always stays at this depth.
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("properties")) {
            while (reader.readNextStartElement()) {
                // Collects each property as name=value; so that the later checks can search one
                // string whatever the order.
                properties += reader.attributes().value("name").toString() + "=" + reader.attributes().value("value").toString() + ";";
                reader.skipCurrentElement();
            }
        } else if (reader.name() == QLatin1String("tileset")) {
            ++tilesets;
            const QXmlStreamAttributes set = reader.attributes();
            EXPECT_EQ(set.value("firstgid"), QLatin1String("1"));
            EXPECT_FALSE(set.value("name").isEmpty());
            EXPECT_EQ(set.value("tilewidth"), QLatin1String("16"));
            EXPECT_EQ(set.value("tileheight"), QLatin1String("16"));
            EXPECT_EQ(set.value("tilecount"), QLatin1String("256"));
            EXPECT_EQ(set.value("columns"), QLatin1String("16"));
            // Only <image> may sit inside the tileset; anything else stops the test at once.
            while (reader.readNextStartElement()) {
                ASSERT_EQ(reader.name(), QLatin1String("image"));
                ++images;
                EXPECT_EQ(reader.attributes().value("source"), QLatin1String("art/metatiles & more.png"));
                EXPECT_EQ(reader.attributes().value("width"), QLatin1String("256"));
                EXPECT_EQ(reader.attributes().value("height"), QLatin1String("256"));
                reader.skipCurrentElement();
            }
        } else if (reader.name() == QLatin1String("layer")) {
            ++layers;
            const QXmlStreamAttributes layer = reader.attributes();
            EXPECT_EQ(layer.value("id"), QLatin1String("1"));
            EXPECT_EQ(layer.value("name"), QLatin1String("Level 12"));
            EXPECT_EQ(layer.value("width"), QLatin1String("9"));
            EXPECT_EQ(layer.value("height"), QLatin1String("8"));
            // The first child of the layer must be <data>, with plain CSV and no compression
            // attribute.
            ASSERT_TRUE(reader.readNextStartElement());
            ASSERT_EQ(reader.name(), QLatin1String("data"));
            EXPECT_EQ(reader.attributes().value("encoding"), QLatin1String("csv"));
            EXPECT_FALSE(reader.attributes().hasAttribute("compression"));
            const QString csv = reader.readElementText();
            // Eight rows give nine line breaks, one more than there are rows, which matches
            // Tiled's own layout.
            EXPECT_EQ(csv.count('\n'), kRows + 1);  // one line per row, as Tiled writes it
            // Splitting on commas leaves the line breaks on the fields; trimmed removes them
            // before toInt.
            for (const QString& field : csv.split(',')) gids.push_back(field.trimmed().toInt());
            // readElementText already left the reader on </data>, so this skip moves it past
            // </layer>.
            reader.skipCurrentElement();
        } else {
            // Any other top-level element counts as a failure, so the export may add nothing
            // beyond properties, one tileset and one layer.
            ADD_FAILURE() << "unexpected element " << reader.name().toString().toStdString();
            reader.skipCurrentElement();
        }
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    EXPECT_EQ(tilesets, 1);
    EXPECT_EQ(images, 1);
    EXPECT_EQ(layers, 1);
    ASSERT_EQ(gids.size(), static_cast<std::size_t>(kMapSize));
    // With firstgid 1, each GID must be the metatile number plus one, cell by cell in row order.
    for (int i = 0; i < kMapSize; ++i) EXPECT_EQ(gids[i], map[i] + 1) << "cell " << i;
    EXPECT_TRUE(properties.contains("level=12;"));
    EXPECT_TRUE(properties.contains("BallFlag=128;"));
    EXPECT_TRUE(properties.contains("BallCount=96;"));
    EXPECT_TRUE(properties.contains("PowerUpType=0;"));
}

// --- Hand-written maps for the import ---

QByteArray Gids(const MapBytes& map, std::uint32_t firstGid = 1) {
    // Each cell becomes one 32-bit GID in little-endian order, four bytes per cell; cell 5 with
    // firstGid 1 gives bytes 06 00 00 00, and a 72-cell map gives 288 bytes.
    QByteArray bytes;
    for (std::uint8_t cell : map) {
        const std::uint32_t gid = cell + firstGid;
        for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((gid >> shift) & 0xFF);
    }
    return bytes;
}

QString Csv(const MapBytes& map, std::uint32_t firstGid = 1) {
    QStringList fields;
    // Fields are joined by commas only, with no line breaks, so the reader must not depend on
    // Tiled's one-row-per-line layout.
    for (std::uint8_t cell : map) fields << QString::number(cell + firstGid);
    return fields.join(',');
}

// The defaults make a valid 9x8 orthogonal map with one CSV layer and an external tileset at
// firstgid 1; a test changes one field to get exactly the fault it wants.
struct TmxParts {
    QString mapAttributes = R"(version="1.10" orientation="orthogonal" width="9" height="8" tilewidth="16" tileheight="16" infinite="0")";
    QString tileset = R"(<tileset firstgid="1" source="metatiles.tsx"/>)";
    QString layerAttributes = R"(id="1" name="Level 1" width="9" height="8")";
    QString dataAttributes = R"(encoding="csv")";
    QString dataBody;
    QString extraLayers;
};

QByteArray Tmx(const TmxParts& parts) {
    // The multi-argument QString::arg fills %1..%6 in a single pass, so a percent sign inside a
    // part is never taken for a placeholder.
    return QString(R"(<?xml version="1.0" encoding="UTF-8"?>
<map %1>
 %2
 <layer %3>
  <data %4>%5</data>
 </layer>
 %6
</map>
)")
        .arg(parts.mapAttributes, parts.tileset, parts.layerAttributes, parts.dataAttributes, parts.dataBody,
             parts.extraLayers)
        .toUtf8();
}

TmxParts CsvParts(const MapBytes& map) {
    TmxParts parts;
    parts.dataBody = Csv(map);
    return parts;
}

QByteArray ZlibCompress(const QByteArray& raw) {
    // compressBound gives the largest output compress2 can write; compress2 then sets size to the
    // bytes it actually wrote, and the buffer is cut to that.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    QByteArray out(static_cast<qsizetype>(size), '\0');
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions that return
    // void.
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.constData()),
                        static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION),
              Z_OK);
    out.truncate(static_cast<qsizetype>(size));
    return out;
}

QByteArray GzipCompress(const QByteArray& raw) {
    z_stream stream{};
    // Adding 16 to MAX_WBITS asks zlib for a gzip header and trailer instead of the zlib wrapper,
    // which is what compression="gzip" means in Tiled.
    EXPECT_EQ(deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // The 32 spare bytes on top of deflateBound give room enough for one Z_FINISH call to end the
    // stream.
    QByteArray out(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(raw.size())) + 32), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.constData()));
    stream.avail_in = static_cast<uInt>(raw.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    // total_out is the length of the finished gzip stream; deflateEnd then frees zlib's state.
    out.truncate(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);
    return out;
}

TmxParts Base64Parts(const QByteArray& bytes, const QString& compression) {
    TmxParts parts;
    // An empty name leaves out the compression attribute entirely, which is the uncompressed
    // base64 case.
    parts.dataAttributes = compression.isEmpty() ? QString(R"(encoding="base64")")
                                                 : QString(R"(encoding="base64" compression="%1")").arg(compression);
    // Wrapped and indented the way Tiled writes it.
    parts.dataBody = "\n   " + QString::fromLatin1(bytes.toBase64()) + "\n  ";
    return parts;
}

TEST(LevelTmx, EveryEncodingOfTheSameMapDecodesToIt) {
    const MapBytes map = CoverageMap(1);
    TmxParts tiles;
    // With no encoding attribute, Tiled's format stores the cells as <tile gid> elements, which
    // the next line writes one per cell.
    tiles.dataAttributes.clear();
    for (std::uint8_t cell : map) tiles.dataBody += QString(R"(<tile gid="%1"/>)").arg(cell + 1);

    // All five forms carry the same 72 GIDs, so any difference in the result comes from the
    // decoder for that form.
    const std::pair<const char*, TmxParts> encodings[] = {
        {"csv", CsvParts(map)},
        {"base64", Base64Parts(Gids(map), "")},
        {"base64 zlib", Base64Parts(ZlibCompress(Gids(map)), "zlib")},
        {"base64 gzip", Base64Parts(GzipCompress(Gids(map)), "gzip")},
        {"tile elements", tiles},
    };
    for (const auto& [name, parts] : encodings) {
        EXPECT_EQ(Value(MapFromTmx(Tmx(parts))), map) << name;
    }
}

TEST(LevelTmx, GidsCountFromTheTilesetsFirstGid) {
    const MapBytes map = CoverageMap(2);
    TmxParts parts;
    // The first tileset starts at GID 101; the second starts at 357, which is 101 + 256, right
    // after it, so the GIDs in the layer must be read against the first.
    parts.tileset = R"(<tileset firstgid="101" name="Metatiles" tilewidth="16" tileheight="16" tilecount="256" columns="16"/>
 <tileset firstgid="357" source="other.tsx"/>)";
    parts.dataBody = Csv(map, 101);
    EXPECT_EQ(Value(MapFromTmx(Tmx(parts))), map);

    // With no tileset element, GIDs are taken to start at 1.
    parts.tileset.clear();  // no tileset at all: GIDs start at 1
    parts.dataBody = Csv(map);
    EXPECT_EQ(Value(MapFromTmx(Tmx(parts))), map);
}

TEST(LevelTmx, ALayerInsideAGroupIsTheMapsTileLayer) {
    const MapBytes map = CoverageMap(0);
    // Checks that the reader searches inside <group>, passes over an object layer, and takes a
    // root without tilewidth, infinite or version.
    const QByteArray tmx = QString(R"(<map orientation="orthogonal" width="9" height="8">
 <objectgroup id="3" name="notes"/>
 <group id="2" name="g"><layer id="1" name="L" width="9" height="8"><data encoding="csv">%1</data></layer></group>
</map>)").arg(Csv(map)).toUtf8();
    EXPECT_EQ(Value(MapFromTmx(tmx)), map);
}

struct BadTmx {
    const char* what;
    QByteArray xml;
    const char* expected;
};

TEST(LevelTmx, RefusesBadInputSayingWhereAndWhat) {
    const MapBytes map = CoverageMap(0);
    // Each call starts from a fresh good map, so a case changes only what its lambda touches.
    auto with = [&](auto change) {
        TmxParts parts = CsvParts(map);
        change(parts);
        return Tmx(parts);
    };
    // Replaces one CSV field; field i is at row i / 9, column i % 9, so index 20 is row 2, column
    // 2, and index 71 is row 7, column 8.
    auto csvWithCell = [&](int index, const QString& value) {
        return with([&](TmxParts& parts) {
            QStringList fields = Csv(map).split(',');
            fields[index] = value;
            parts.dataBody = fields.join(',');
        });
    };
    const QByteArray good = Tmx(CsvParts(map));
    QByteArray badGzip = GzipCompress(Gids(map));
    // XOR with 0x5A flips bits in the middle byte, so the gzip stream is damaged but keeps its
    // length.
    badGzip[badGzip.size() / 2] = static_cast<char>(badGzip[badGzip.size() / 2] ^ 0x5A);
    // Four bytes of junk after a complete zlib stream, which is where the "4 bytes after" message
    // comes from.
    QByteArray zlibWithTail = ZlibCompress(Gids(map)) + "junk";

    const BadTmx cases[] = {
        {"truncated XML", good.left(good.size() - 20), "not well-formed XML (line"},
        {"empty file", "", "not well-formed XML"},
        {"not XML", "levels: 1", "not well-formed XML"},
        {"other root", "<tileset firstgid=\"1\"/>", "the root element is <tileset>"},
        {"isometric", with([](TmxParts& p) { p.mapAttributes.replace("orthogonal", "isometric"); }),
         "orientation is \"isometric\"; only orthogonal"},
        {"no orientation", with([](TmxParts& p) { p.mapAttributes.replace(R"(orientation="orthogonal")", ""); }),
         "the map has no orientation"},
        {"infinite", with([](TmxParts& p) { p.mapAttributes.replace(R"(infinite="0")", R"(infinite="1")"); }),
         "the map is infinite"},
        {"10x8", with([](TmxParts& p) { p.mapAttributes.replace(R"(width="9")", R"(width="10")"); }),
         "the map is 10x8 tiles; a level is 9x8"},
        {"9x7", with([](TmxParts& p) { p.mapAttributes.replace(R"(height="8")", R"(height="7")"); }),
         "the map is 9x7 tiles"},
        {"no size", with([](TmxParts& p) { p.mapAttributes.replace(R"(width="9" height="8")", ""); }),
         "the map is ?x? tiles"},
        {"two layers",
         with([&](TmxParts& p) { p.extraLayers = QString(R"(<layer id="2" name="Extra" width="9" height="8"><data encoding="csv">%1</data></layer>)").arg(Csv(map)); }),
         "the map has 2 tile layers; a level has exactly one"},
        {"no layer", R"(<map orientation="orthogonal" width="9" height="8"><objectgroup id="1"/></map>)",
         "the map has no tile layer"},
        {"layer 10x8", with([](TmxParts& p) { p.layerAttributes.replace(R"(width="9")", R"(width="10")"); }),
         "layer \"Level 1\" is 10x8 tiles"},
        {"no data", R"(<map orientation="orthogonal" width="9" height="8"><layer name="L"/></map>)",
         "layer \"L\" has no <data>"},
        {"chunks", with([](TmxParts& p) { p.dataBody = R"(<chunk x="0" y="0" width="9" height="8">1</chunk>)"; }),
         "data is in chunks"},
        {"unknown encoding", with([](TmxParts& p) { p.dataAttributes = R"(encoding="hex")"; }),
         "data encoding \"hex\" is not supported"},
        {"zstd", Tmx(Base64Parts(Gids(map), "zstd")), "compression \"zstd\" is not supported (none, zlib or gzip)"},
        {"compressed csv", with([](TmxParts& p) { p.dataAttributes = R"(encoding="csv" compression="zlib")"; }),
         "CSV data cannot be compressed"},
        {"71 GIDs", with([&](TmxParts& p) { p.dataBody = Csv(map).section(',', 0, 70); }),
         "layer \"Level 1\" holds 71 GIDs; a 9x8 level needs 72"},
        {"73 GIDs", with([&](TmxParts& p) { p.dataBody = Csv(map) + ",1"; }), "holds 73 GIDs"},
        {"empty CSV", with([](TmxParts& p) { p.dataBody = "  \n "; }), "holds 0 GIDs"},
        {"CSV word", csvWithCell(20, "abc"), "row 2, column 2: \"abc\" is not a tile GID"},
        {"CSV negative", csvWithCell(9, "-5"), "row 1, column 0: \"-5\" is not a tile GID"},
        {"CSV empty field", csvWithCell(71, ""), "row 7, column 8: \"\" is not a tile GID"},
        {"CSV over 32 bits", csvWithCell(3, "4294967297"), "row 0, column 3: \"4294967297\" is not a tile GID"},
        {"horizontal flip", csvWithCell(13, QString::number(0x80000005u)),
         "row 1, column 4: the tile is flipped or rotated (GID 0x80000005)"},
        {"vertical flip", csvWithCell(0, QString::number(0x40000001u)), "row 0, column 0: the tile is flipped"},
        {"diagonal flip", csvWithCell(70, QString::number(0x20000001u)), "row 7, column 7: the tile is flipped"},
        {"hexagonal rotation", csvWithCell(8, QString::number(0x10000001u)), "row 0, column 8: the tile is flipped"},
        {"GID 0", csvWithCell(40, "0"), "row 4, column 4: the cell is empty (GID 0)"},
        {"GID 257", csvWithCell(17, "257"), "row 1, column 8: GID 257 is outside the metatile tileset (GIDs 1..256)"},
        {"GID below firstgid",
         with([&](TmxParts& p) {
             // The tileset now starts at 10, so cell 0, metatile 0 in CoverageMap(0), is written
             // as 10; the regex sets that first field to 9, one below the range 10..265.
             p.tileset = R"(<tileset firstgid="10" source="m.tsx"/>)";
             p.dataBody = Csv(map, 10);
             p.dataBody.replace(QRegularExpression("^10,"), "9,");
         }),
         "row 0, column 0: GID 9 is outside the metatile tileset (GIDs 10..265)"},
        {"bad firstgid", with([](TmxParts& p) { p.tileset = R"(<tileset firstgid="zero"/>)"; }),
         "firstgid \"zero\" is not a positive number"},
        {"tile element GID 0",
         with([&](TmxParts& p) {
             p.dataAttributes.clear();
             p.dataBody.clear();
             // Cell 30, row 3, column 3, gets a <tile> with no gid attribute, which must be read
             // as GID 0.
             for (int i = 0; i < kMapSize; ++i) p.dataBody += i == 30 ? "<tile/>" : "<tile gid=\"1\"/>";
         }),
         "row 3, column 3: the cell is empty (GID 0)"},
        {"malformed base64", with([](TmxParts& p) { p.dataAttributes = R"(encoding="base64")"; p.dataBody = "AAAA!!!"; }),
         "the base64 data is malformed"},
        {"base64 odd length", Tmx(Base64Parts(Gids(map).left(287), "")), "287 bytes, not a whole number of 4-byte GIDs"},
        {"base64 70 GIDs", Tmx(Base64Parts(Gids(map).left(280), "")), "holds 70 GIDs"},
        {"zlib data that is not zlib", Tmx(Base64Parts(Gids(map), "zlib")), "the zlib data is corrupt"},
        {"gzip data that is zlib", Tmx(Base64Parts(ZlibCompress(Gids(map)), "gzip")), "the gzip data is corrupt"},
        {"damaged gzip", Tmx(Base64Parts(badGzip, "gzip")), "the gzip data is corrupt"},
        {"cut-short zlib", Tmx(Base64Parts(ZlibCompress(Gids(map)).left(20), "zlib")), "the zlib data is cut short"},
        {"zlib with a tail", Tmx(Base64Parts(zlibWithTail, "zlib")), "4 bytes after the end of the compressed stream"},
    };
    for (const BadTmx& bad : cases) {
        const auto result = MapFromTmx(bad.xml);
        ASSERT_FALSE(result.ok()) << bad.what;
        // A pointer, so the message can be read in the next lines without copying the error.
        const OperationError* error = &result.error();
        EXPECT_TRUE(error->message.contains(QString::fromUtf8(bad.expected)))
            << bad.what << ": got \"" << error->message.toStdString() << "\"";
    }
}

TEST(LevelTmx, RefusesAZipBombWithoutUnpackingIt) {
    // Zeros compress to a small fraction of their size, so the packed input is small while the
    // unpacked GIDs would be far too many.
    const QByteArray zeros(16 * 1024 * 1024, '\0');  // 16 MiB of GID 0 packs into about 16 KiB
    for (const char* compression : {"zlib", "gzip"}) {
        const QByteArray packed = QByteArray(compression) == "zlib" ? ZlibCompress(zeros) : GzipCompress(zeros);
        // Keeps the packed input under kMaxInflatedBytes, so the refusal must come from the
        // unpacked size and not from the size of the input.
        ASSERT_LT(packed.size(), kMaxInflatedBytes);
        const auto result = MapFromTmx(Tmx(Base64Parts(packed, compression)));
        ASSERT_FALSE(result.ok()) << compression;
        EXPECT_TRUE(result.error().message.contains("unpacks to more than 64 KiB"))
            << result.error().message.toStdString();
    }
}

// The export's "level" property names the level the import writes into when no
// other is asked for; one that is not 1..86 is an error only then.
TEST(LevelTmx, ReadsTheLevelItsPropertyNames) {
    const MapBytes map = CoverageMap(1);
    // Level 37 is exported; withLevel replaces the exact property text the writer produced, so it
    // depends on the writer keeping that attribute order.
    const QByteArray exported = LevelToTmx(Record(37, map), "t.png");
    const auto withLevel = [&](const QByteArray& value) {
        QByteArray tmx = exported;
        tmx.replace(R"(name="level" type="int" value="37")", "name=\"level\" type=\"int\" value=\"" + value + "\"");
        return tmx;
    };
    QByteArray noProperty = exported;
    // Renaming the property to "levels" leaves a file with no level property at all.
    noProperty.replace(R"(name="level")", R"(name="levels")");
    struct Case {
        const char* what;
        QByteArray xml;
        std::optional<int> level;  // the number read, when the file names a good one
        bool named;                // the file has a level property
    };
    const Case cases[] = {
        {"as exported", exported, 37, true},
        {"level 1", withLevel("1"), 1, true},
        {"level 86", withLevel("86"), 86, true},
        {"no level property", noProperty, std::nullopt, false},
        {"level 0", withLevel("0"), std::nullopt, true},
        {"level 87", withLevel("87"), std::nullopt, true},
        {"not a number", withLevel("seven"), std::nullopt, true},
        {"empty", withLevel(""), std::nullopt, true},
    };
    // The map must be read in every case; a missing or bad level only changes read.level and never
    // fails the import itself.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TmxLevel read = Value(LevelFromTmx(c.xml));
        EXPECT_EQ(read.map, map);
        // has_value tells whether the file names a level; inside it, ok tells whether that level
        // is in 1..86.
        ASSERT_EQ(read.level.has_value(), c.named);
        if (!c.named) continue;
        if (c.level) {
            ASSERT_TRUE(read.level->ok());
            EXPECT_EQ(read.level->value(), *c.level);
        } else {
            ASSERT_FALSE(read.level->ok());
            EXPECT_TRUE(read.level->error().message.contains("is not a level number (1..86)"));
        }
    }
}

// A Tiled map has no DTD and no entity references; either could stand for data
// the reader would otherwise drop without a word.
TEST(LevelTmx, RefusesADoctypeAndEntityReferences) {
    const QByteArray good = LevelToTmx(Record(5, CoverageMap(0)), "t.png");
    // The offset of </data> is taken from the unchanged export. Because <map comes earlier,
    // inserting at the later offset first leaves the earlier one where it was.
    const qsizetype dataEnd = good.indexOf("</data>");
    // Declared as outside the file, so no reader resolves it: its cells would vanish.
    QByteArray unresolved = good;
    // The entity reference goes last inside <data>, so if it were dropped the layer would quietly
    // lose its expansion.
    unresolved.insert(dataEnd, "&cells;");
    unresolved.insert(good.indexOf("<map"), "<!DOCTYPE map [<!ENTITY cells SYSTEM \"cells.csv\">]>\n");
    QByteArray doctype = good;
    doctype.insert(good.indexOf("<map"), "<!DOCTYPE map SYSTEM \"map.dtd\">\n");
    QByteArray declared = good;
    // An internal entity that expands to plain CSV text is still refused; only the DOCTYPE has to
    // be present.
    declared.insert(good.indexOf("<map"), "<!DOCTYPE map [<!ENTITY cells \"1,\">]>\n");
    const std::pair<const char*, QByteArray> cases[] = {
        {"an external entity inside <data>", unresolved},
        {"an external DTD", doctype},
        {"an internal DTD with an entity", declared},
    };
    for (const auto& [what, xml] : cases) {
        const auto result = MapFromTmx(xml);
        ASSERT_FALSE(result.ok()) << what;
        const QString message = result.error().message;
        // Each refusal must say what the file is not, whatever the construct.
        EXPECT_TRUE(message.contains("a Tiled map")) << what << ": " << message.toStdString();
    }
    // Character references and the five predefined entities are plain XML.
    QByteArray escaped = good;
    // &#53; is the character 5, and &amp;, &lt; and &gt; are predefined entities, so the import
    // must take this and still read the map.
    escaped.replace("name=\"Level 5\"", "name=\"Level &#53; &amp; &lt;more&gt;\"");
    EXPECT_EQ(Value(MapFromTmx(escaped)), CoverageMap(0));
}

TEST(LevelTmx, SurvivesHostileXml) {
    // Nested far deeper than any map, and a billion-laughs entity table.
    QByteArray deep = "<map orientation=\"orthogonal\" width=\"9\" height=\"8\">";
    // 100000 <group> tags that are never closed; the only check is that the result is an error and
    // the test returns.
    for (int i = 0; i < 100000; ++i) deep += "<group>";
    EXPECT_FALSE(MapFromTmx(deep).ok());

    QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE map [<!ENTITY a \"aaaaaaaaaa\">";
    for (char level = 'b'; level <= 'j'; ++level) {
        // Each entity b..j is ten references to the one before; a is ten characters, so &j; would
        // expand to 10^10 characters.
        laughs += QByteArray("<!ENTITY ") + level + " \"" + QByteArray("&") + char(level - 1) + ";";
        for (int i = 1; i < 10; ++i) laughs += QByteArray("&") + char(level - 1) + ";";
        laughs += "\">";
    }
    laughs += "]><map orientation=\"&j;\" width=\"9\" height=\"8\"/>";
    EXPECT_FALSE(MapFromTmx(laughs).ok());

    // 200000 <tile> elements in a layer with no name or size and a data element with no encoding.
    QByteArray manyTiles = "<map orientation=\"orthogonal\" width=\"9\" height=\"8\"><layer><data>";
    for (int i = 0; i < 200000; ++i) manyTiles += "<tile gid=\"1\"/>";
    manyTiles += "</data></layer></map>";
    const auto tiles = MapFromTmx(manyTiles);
    ASSERT_FALSE(tiles.ok());
    // The message counts every tile element, so the reader goes on counting after the 72nd.
    EXPECT_TRUE(tiles.error().message.contains("holds 200000 GIDs"));
}

}  // namespace
}  // namespace mossgrove::exchange
