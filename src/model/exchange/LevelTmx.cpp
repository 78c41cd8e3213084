/*
 * Writes a level's map as a Tiled TMX document and reads one back into 72 metatile numbers. Parse
 * walks the XML once and gathers into ParsedMap what the import needs: values from the <map> root,
 * its first <tileset>, its first tile layer and that layer's first <data>. LevelFromTmx then
 * checks those values in a fixed order, DecodeGids turns the data into raw 32-bit GIDs according
 * to its encoding (with Inflate for zlib and gzip), and each GID is checked and turned into a
 * metatile by subtracting firstgid. MapFromTmx is LevelFromTmx without the level number. The
 * export always writes firstgid 1 and CSV data holding each metatile plus one, a form the import
 * reads back.
 */
#include "model/exchange/LevelTmx.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <zlib.h>

#include <cstring>
#include <optional>
#include <vector>

namespace mossgrove::exchange {

namespace {

// Tile size in pixels, written as the map's and the tileset's tilewidth and tileheight and used
// for the tileset image size.
constexpr int kTileSize = 16;
// Metatiles in the tileset; on import it sets the accepted GID range, firstgid to firstgid + 255.
constexpr int kTilesetTiles = 256;
// With 256 tiles in 16 columns the tileset image is 256x256 pixels.
constexpr int kTilesetColumns = 16;
constexpr std::uint32_t kFlipBits = 0xF0000000u;  // horizontal, vertical, diagonal, hexagonal 120°

// Every import error is reported as bad input.
OperationError Error(const QString& message) { return OperationError::BadInput(message); }

// Turns a row-major cell index into the place named in errors; with 9 columns, index 20 is row 2,
// column 2.
QString CellPlace(int index) {
    return QStringLiteral("row %1, column %2").arg(index / kColumns).arg(index % kColumns);
}

// A decimal number with nothing else around it (no sign, no space inside).
std::optional<std::uint64_t> Decimal(QStringView text) {
    // An empty text is refused, and at most 19 digits keep the value below 10^19, under the uint64
    // maximum of about 1.8 x 10^19, so the loop cannot overflow; callers check the 32-bit bound
    // themselves. Leading zeros are accepted: "007" gives 7.
    if (text.isEmpty() || text.size() > 19) return std::nullopt;
    std::uint64_t value = 0;
    for (const QChar digit : text) {
        if (digit < u'0' || digit > u'9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(digit.unicode() - u'0');
    }
    return value;
}

// Everything the import needs, gathered in one pass so that the checks can
// run in a fixed order whatever order the elements came in.
struct ParsedMap {
    QString orientation;
    // Kept apart from orientation so that a missing attribute and an empty one get different
    // errors.
    bool hasOrientation = false;
    // Empty when the attribute is absent, which the import takes as finite.
    QString infinite;
    // Kept as text and later compared with the exact decimal text of the level size, so "09" does
    // not pass as 9.
    QString width, height;
    // Taken from the first <tileset> only; "1" when that tileset has no firstgid.
    QString firstGid;
    bool tilesetSeen = false;
    std::optional<QString> levelProperty;  // <map><properties><property name="level">
    // Counts every tile layer under <map> or a <group>, while layerName, layerWidth and
    // layerHeight come from the first one only; more than one is refused later.
    int tileLayers = 0;
    QString layerName;
    QString layerWidth, layerHeight;
    // Counts the <data> elements of the first layer only.
    int dataElements = 0;
    bool dataHasChunks = false;
    QString encoding;
    QString compression;
    // The first <data>'s own text, joined across every character token it arrives in.
    QString dataText;
    std::vector<QString> tileGids;  // <tile gid> children, when the data has no encoding
    // Counts every <tile> child, even those beyond what tileGids keeps, so the import can report
    // the true number.
    qsizetype tileElements = 0;
};

// Fills parsed from the XML and fails only for a non-map root, a DTD, an entity reference or
// malformed XML; every other rule is left to LevelFromTmx.
Result<void> Parse(const QByteArray& xml, ParsedMap& parsed) {
    QXmlStreamReader reader(xml);
    std::vector<QString> open;  // names of the elements enclosing the reader's position
    // inFirstLayer is true only between the start and end of the first tile layer, and inFirstData
    // only inside that layer's first <data>; together they decide which elements and text are
    // recorded.
    bool inFirstLayer = false;
    bool inFirstData = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QString name = reader.name().toString();
            const QXmlStreamAttributes attributes = reader.attributes();
            // The element directly enclosing this one, since open is pushed only after the element
            // is handled.
            const QString parent = open.empty() ? QString() : open.back();
            // The first start element is the document root.
            if (open.empty()) {
                if (name != QLatin1String("map")) {
                    return Error(QStringLiteral("the root element is <%1>; a Tiled map starts with <map>").arg(name));
                }
                parsed.hasOrientation = attributes.hasAttribute(QLatin1String("orientation"));
                parsed.orientation = attributes.value(QLatin1String("orientation")).toString();
                parsed.infinite = attributes.value(QLatin1String("infinite")).toString();
                parsed.width = attributes.value(QLatin1String("width")).toString();
                parsed.height = attributes.value(QLatin1String("height")).toString();
            } else if (name == QLatin1String("property") && parent == QLatin1String("properties") &&
                       open.size() == 2 && attributes.value(QLatin1String("name")) == QLatin1String("level")) {
                // Reached only for a property directly in <map><properties> (two elements open)
                // named "level", so a layer's or tileset's properties are ignored; the first such
                // property wins.
                if (!parsed.levelProperty) parsed.levelProperty = attributes.value(QLatin1String("value")).toString();
            } else if (name == QLatin1String("tileset") && parent == QLatin1String("map")) {
                // Only the first tileset directly under <map> sets firstgid; later ones are
                // ignored.
                if (!parsed.tilesetSeen) {
                    parsed.tilesetSeen = true;
                    parsed.firstGid = attributes.hasAttribute(QLatin1String("firstgid"))
                                          ? attributes.value(QLatin1String("firstgid")).toString()
                                          : QStringLiteral("1");
                }
            } else if (name == QLatin1String("layer") &&
                       (parent == QLatin1String("map") || parent == QLatin1String("group"))) {
                // Every layer is counted, but only the first records its attributes and can open
                // data; a later layer sets inFirstLayer false.
                ++parsed.tileLayers;
                inFirstLayer = parsed.tileLayers == 1;
                if (inFirstLayer) {
                    parsed.layerName = attributes.value(QLatin1String("name")).toString();
                    parsed.layerWidth = attributes.value(QLatin1String("width")).toString();
                    parsed.layerHeight = attributes.value(QLatin1String("height")).toString();
                }
            } else if (name == QLatin1String("data") && parent == QLatin1String("layer") && inFirstLayer) {
                // Only the first <data> of the first layer is read; a second is counted so the
                // import can refuse it.
                ++parsed.dataElements;
                inFirstData = parsed.dataElements == 1;
                if (inFirstData) {
                    parsed.encoding = attributes.value(QLatin1String("encoding")).toString();
                    parsed.compression = attributes.value(QLatin1String("compression")).toString();
                }
            } else if (parent == QLatin1String("data") && inFirstData) {
                if (name == QLatin1String("chunk")) {
                    // A chunk is only noted here; chunked data is refused by LevelFromTmx.
                    parsed.dataHasChunks = true;
                } else if (name == QLatin1String("tile")) {
                    // Only one GID more than a level holds is kept, so a huge list costs no memory.
                    if (++parsed.tileElements <= kMapSize + 1) {
                        // A <tile> without gid is kept as "0", which the import later refuses as
                        // an empty cell.
                        parsed.tileGids.push_back(attributes.hasAttribute(QLatin1String("gid"))
                                                      ? attributes.value(QLatin1String("gid")).toString()
                                                      : QStringLiteral("0"));
                    }
                }
            }
            // Pushed after the checks above so that parent meant the enclosing element.
            open.push_back(name);
        } else if (token == QXmlStreamReader::EndElement) {
            if (!open.empty()) {
                // Leaving a <data> or <layer> clears its flag; since only the first of each ever
                // set it, no later one can turn it back on.
                if (open.back() == QLatin1String("data")) inFirstData = false;
                if (open.back() == QLatin1String("layer")) inFirstLayer = false;
                open.pop_back();
            }
        } else if (token == QXmlStreamReader::DTD) {
            // Tiled writes none; a DTD could declare entities that stand for data.
            return Error(QStringLiteral("the file has a document type declaration (<!DOCTYPE>); a Tiled map has none"));
        } else if (token == QXmlStreamReader::EntityReference) {
            // The entity's name is cut to 24 characters for the message.
            return Error(QStringLiteral("the file refers to the entity &%1; (line %2): a Tiled map uses none")
                             .arg(reader.name().left(24).toString())
                             .arg(reader.lineNumber()));
        } else if (token == QXmlStreamReader::Characters) {
            // Only text directly inside the first <data> is kept, not text within its <tile> or
            // <chunk> children; it is appended because the text can come in more than one token.
            if (inFirstData && !open.empty() && open.back() == QLatin1String("data")) {
                parsed.dataText += reader.text();
            }
        }
    }
    // The loop also ends on a read error, so the error is checked here and reported with the
    // reader's line and column.
    if (reader.hasError()) {
        return Error(QStringLiteral("the file is not well-formed XML (line %1, column %2): %3")
                         .arg(reader.lineNumber())
                         .arg(reader.columnNumber())
                         .arg(reader.errorString()));
    }
    return {};
}

// Inflates zlib (windowBits 15) or gzip (16 + 15) data, refusing output over
// kMaxInflatedBytes: a few hundred bytes must never become gigabytes.
Result<QByteArray> Inflate(const QByteArray& compressed, bool gzip, const QString& format) {
    // Input over the cap is refused before zlib starts.
    if (compressed.size() > kMaxInflatedBytes) {
        return Error(QStringLiteral("the %1 data is %2 bytes, far more than a level needs").arg(format).arg(compressed.size()));
    }
    // Zero-initialised so zlib uses its default allocator.
    z_stream stream{};
    // 16 + MAX_WBITS makes zlib accept only a gzip stream with its header and trailer; MAX_WBITS
    // alone accepts only a zlib stream.
    if (inflateInit2(&stream, gzip ? 16 + MAX_WBITS : MAX_WBITS) != Z_OK) {
        return Error(QStringLiteral("the %1 data could not be unpacked: zlib did not start").arg(format));
    }
    // Calls inflateEnd on every return once inflateInit2 has succeeded.
    struct StreamEnd {
        z_stream* stream;
        ~StreamEnd() { inflateEnd(stream); }
    } streamEnd{&stream};

    QByteArray output(kMaxInflatedBytes + 1, '\0');  // one byte over the limit shows it was passed
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    stream.next_out = reinterpret_cast<Bytef*>(output.data());
    stream.avail_out = static_cast<uInt>(output.size());
    // One call with Z_FINISH and all input and output at once: Z_STREAM_END means the whole stream
    // fitted in the buffer.
    const int result = inflate(&stream, Z_FINISH);
    const auto produced = static_cast<qsizetype>(stream.total_out);
    // Output past the limit, or a full buffer without the stream's end, means the data unpacks to
    // more than kMaxInflatedBytes; with 64 KiB that is 65,536 bytes, against the 288 (72 x 4) a
    // level needs.
    if (produced > kMaxInflatedBytes || (result != Z_STREAM_END && stream.avail_out == 0)) {
        return Error(QStringLiteral("the %1 data unpacks to more than %2 KiB; a level needs %3 bytes")
                         .arg(format)
                         .arg(kMaxInflatedBytes / 1024)
                         .arg(kMapSize * 4));
    }
    switch (result) {
    case Z_STREAM_END:
        // Input left after the stream's end, such as a second stream appended, is refused.
        if (stream.avail_in != 0) {
            return Error(QStringLiteral("the %1 data has %2 bytes after the end of the compressed stream")
                             .arg(format)
                             .arg(stream.avail_in));
        }
        // The buffer is cut down to the bytes actually produced.
        output.truncate(produced);
        return output;
    case Z_DATA_ERROR:
        return Error(QStringLiteral("the %1 data is corrupt (%2)")
                         .arg(format, stream.msg ? QString::fromLatin1(stream.msg) : QStringLiteral("bad data")));
    case Z_NEED_DICT:
        return Error(QStringLiteral("the %1 data is corrupt (it asks for a preset dictionary)").arg(format));
    case Z_MEM_ERROR:
        return Error(QStringLiteral("the %1 data could not be unpacked: out of memory").arg(format));
    // Z_BUF_ERROR lands here: with Z_FINISH and output room left it means the input ran out before
    // the stream ended.
    default:
        return Error(QStringLiteral("the %1 data is cut short").arg(format));
    }
}

// The layer's GIDs as written, before any check of their values.
Result<std::vector<std::uint32_t>> DecodeGids(const ParsedMap& parsed, const QString& layerPlace) {
    // Returns exactly kMapSize GIDs or an error; their values are checked by LevelFromTmx.
    std::vector<std::uint32_t> gids;
    // Used for a wrong count either way, too few as well as too many.
    auto tooMany = [&](qsizetype count) {
        return Error(layerPlace + QStringLiteral(" holds %1 GIDs; a %2x%3 level needs %4")
                                      .arg(count)
                                      .arg(kColumns)
                                      .arg(kRows)
                                      .arg(kMapSize));
    };
    if (parsed.encoding == QLatin1String("csv")) {
        if (!parsed.compression.isEmpty()) {
            return Error(layerPlace + QStringLiteral(": CSV data cannot be compressed (compression \"%1\")")
                                          .arg(parsed.compression));
        }
        const QStringView text = QStringView(parsed.dataText).trimmed();
        // The count is the commas plus one, or 0 for empty text: "1,2,3" counts 3, while a
        // trailing comma adds an empty field and makes 73 of 72. The count is checked before any
        // value, so a wrong count is reported ahead of a bad value.
        const qsizetype count = text.isEmpty() ? 0 : text.count(u',') + 1;
        if (count != kMapSize) return tooMany(count);
        qsizetype index = 0;
        for (const QStringView field : text.split(u',')) {
            // Each field is trimmed, so the line breaks that follow commas in Tiled's layout are
            // allowed.
            const QStringView value = field.trimmed();
            const auto number = Decimal(value);
            // Refuses a non-number or a value above 32 bits; index is the field's position, so the
            // error names its cell, and the shown text is cut to 24 characters.
            if (!number || *number > 0xFFFFFFFFu) {
                QString shown = value.left(24).toString();
                return Error(CellPlace(static_cast<int>(index)) +
                             QStringLiteral(": \"%1\" is not a tile GID").arg(shown));
            }
            gids.push_back(static_cast<std::uint32_t>(*number));
            ++index;
        }
        return gids;
    }
    if (parsed.encoding == QLatin1String("base64")) {
        // Characters outside Latin-1 become '?', which the strict base64 decoding then refuses.
        QByteArray base64 = parsed.dataText.toLatin1();
        // The whitespace Tiled wraps base64 text in is removed before strict decoding.
        base64.removeIf([](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; });
        const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) return Error(layerPlace + QStringLiteral(": the base64 data is malformed"));
        QByteArray bytes = *decoded;
        // Decoded bytes are inflated for zlib or gzip; an empty compression means they are the
        // GIDs themselves.
        if (parsed.compression == QLatin1String("zlib") || parsed.compression == QLatin1String("gzip")) {
            auto inflated = Inflate(bytes, parsed.compression == QLatin1String("gzip"), parsed.compression);
            if (!inflated.ok()) {
                return Error(layerPlace + QStringLiteral(": ") + inflated.error().message);
            }
            bytes = inflated.value();
        } else if (!parsed.compression.isEmpty()) {
            return Error(layerPlace + QStringLiteral(": compression \"%1\" is not supported (none, zlib or gzip)")
                                          .arg(parsed.compression));
        }
        // Each GID is 4 bytes, so a level needs exactly 288 bytes after decoding and unpacking.
        if (bytes.size() % 4 != 0) {
            return Error(layerPlace + QStringLiteral(": the data is %1 bytes, not a whole number of 4-byte GIDs")
                                          .arg(bytes.size()));
        }
        if (bytes.size() / 4 != kMapSize) return tooMany(bytes.size() / 4);
        for (qsizetype offset = 0; offset < bytes.size(); offset += 4) {
            const auto byte = [&](qsizetype i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + i])); };
            // For example bytes 05 00 00 80 give 0x80000005, GID 5 with the top flip bit set.
            gids.push_back(byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24);  // little-endian
        }
        return gids;
    }
    if (parsed.encoding.isEmpty()) {
        // The check uses tileElements, the count of every <tile>, since tileGids holds at most one
        // more than a level; once it passes, tileGids holds exactly kMapSize entries.
        if (parsed.tileElements != kMapSize) return tooMany(parsed.tileElements);
        for (std::size_t index = 0; index < parsed.tileGids.size(); ++index) {
            const auto number = Decimal(parsed.tileGids[index]);
            if (!number || *number > 0xFFFFFFFFu) {
                return Error(CellPlace(static_cast<int>(index)) +
                             QStringLiteral(": \"%1\" is not a tile GID").arg(parsed.tileGids[index].left(24)));
            }
            gids.push_back(static_cast<std::uint32_t>(*number));
        }
        return gids;
    }
    // Any other encoding is refused, its name cut to 24 characters in the message.
    return Error(layerPlace + QStringLiteral(": data encoding \"%1\" is not supported (csv, base64 or <tile> elements)")
                                  .arg(parsed.encoding.left(24)));
}

}  // namespace

// Builds the document in memory with one-space indentation; the writer's output goes straight into
// out.
QByteArray LevelToTmx(const LevelRecord& level, const QString& tilesetImageFile) {
    QByteArray out;
    QXmlStreamWriter writer(&out);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(1);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("map"));
    // The version is fixed text; nextlayerid 2 follows the single layer's id 1, and nextobjectid 1
    // matches a map with no objects.
    writer.writeAttribute(QStringLiteral("version"), QStringLiteral("1.10"));
    writer.writeAttribute(QStringLiteral("orientation"), QStringLiteral("orthogonal"));
    writer.writeAttribute(QStringLiteral("renderorder"), QStringLiteral("right-down"));
    writer.writeAttribute(QStringLiteral("width"), QString::number(kColumns));
    writer.writeAttribute(QStringLiteral("height"), QString::number(kRows));
    writer.writeAttribute(QStringLiteral("tilewidth"), QString::number(kTileSize));
    writer.writeAttribute(QStringLiteral("tileheight"), QString::number(kTileSize));
    writer.writeAttribute(QStringLiteral("infinite"), QStringLiteral("0"));
    writer.writeAttribute(QStringLiteral("nextlayerid"), QStringLiteral("2"));
    writer.writeAttribute(QStringLiteral("nextobjectid"), QStringLiteral("1"));

    // Informational: the import reads the map only.
    writer.writeStartElement(QStringLiteral("properties"));
    // Writes one <property/>; the attributes written after writeEmptyElement belong to it, and the
    // type is left out for a string value.
    auto property = [&](const QString& name, const QString& type, const QString& value) {
        writer.writeEmptyElement(QStringLiteral("property"));
        writer.writeAttribute(QStringLiteral("name"), name);
        if (!type.isEmpty()) writer.writeAttribute(QStringLiteral("type"), type);
        writer.writeAttribute(QStringLiteral("value"), value);
    };
    property(QStringLiteral("note"), QString(),
             QStringLiteral("Mossgrove reads back the tile layer, and the level property when no other level is asked "
                            "for; the header properties are for reading."));
    // The level number, which LevelFromTmx reads back as the level the file names.
    property(QStringLiteral("level"), QStringLiteral("int"), QString::number(level.level));
    // One int property per header field, named from kHeaderFieldNames in header order; the import
    // does not read them.
    for (int index = 0; index < kHeaderSize; ++index) {
        const std::string_view name = kHeaderFieldNames[static_cast<std::size_t>(index)];
        property(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())), QStringLiteral("int"),
                 QString::number(level.header[static_cast<std::size_t>(index)]));
    }
    writer.writeEndElement();  // properties

    writer.writeStartElement(QStringLiteral("tileset"));
    // firstgid 1 makes each GID the metatile number plus one.
    writer.writeAttribute(QStringLiteral("firstgid"), QStringLiteral("1"));
    writer.writeAttribute(QStringLiteral("name"), QStringLiteral("Metatiles"));
    writer.writeAttribute(QStringLiteral("tilewidth"), QString::number(kTileSize));
    writer.writeAttribute(QStringLiteral("tileheight"), QString::number(kTileSize));
    writer.writeAttribute(QStringLiteral("tilecount"), QString::number(kTilesetTiles));
    writer.writeAttribute(QStringLiteral("columns"), QString::number(kTilesetColumns));
    writer.writeEmptyElement(QStringLiteral("image"));
    writer.writeAttribute(QStringLiteral("source"), tilesetImageFile);
    // The tileset image is 16 columns of 16 pixels wide and 256 / 16 = 16 rows tall: 256x256.
    writer.writeAttribute(QStringLiteral("width"), QString::number(kTileSize * kTilesetColumns));
    writer.writeAttribute(QStringLiteral("height"), QString::number(kTileSize * kTilesetTiles / kTilesetColumns));
    writer.writeEndElement();  // tileset

    writer.writeStartElement(QStringLiteral("layer"));
    writer.writeAttribute(QStringLiteral("id"), QStringLiteral("1"));
    // The layer's name, such as "Level 3", is what import errors call the layer.
    writer.writeAttribute(QStringLiteral("name"), QStringLiteral("Level %1").arg(level.level));
    writer.writeAttribute(QStringLiteral("width"), QString::number(kColumns));
    writer.writeAttribute(QStringLiteral("height"), QString::number(kRows));
    writer.writeStartElement(QStringLiteral("data"));
    writer.writeAttribute(QStringLiteral("encoding"), QStringLiteral("csv"));
    // Tiled's own layout: one line per row, each row but the last ending in a comma.
    QString csv = QStringLiteral("\n");
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            // Metatile 0 is written as GID 1 and 255 as 256; the addition is done in int, so 255
            // does not wrap.
            csv += QString::number(level.map[static_cast<std::size_t>(row * kColumns + column)] + 1);
            if (row < kRows - 1 || column < kColumns - 1) csv += u',';
        }
        csv += u'\n';
    }
    writer.writeCharacters(csv);
    writer.writeEndElement();  // data
    writer.writeEndElement();  // layer
    writer.writeEndElement();  // map
    writer.writeEndDocument();
    return out;
}

Result<MapBytes> MapFromTmx(const QByteArray& xml) {
    // The level property, including any error about it, is dropped; only the map's own errors are
    // returned.
    auto level = LevelFromTmx(xml);
    if (!level.ok()) return level.error();
    return level->map;
}

Result<TmxLevel> LevelFromTmx(const QByteArray& xml) {
    ParsedMap parsed;
    // Parse fails only for XML problems; the structural rules follow in a fixed order, each with
    // its own message, before any GID is decoded.
    if (auto read = Parse(xml, parsed); !read.ok()) return read.error();

    if (!parsed.hasOrientation) {
        return Error(QStringLiteral("the map has no orientation; only orthogonal maps can be read"));
    }
    if (parsed.orientation != QLatin1String("orthogonal")) {
        return Error(QStringLiteral("the map's orientation is \"%1\"; only orthogonal maps can be read")
                         .arg(parsed.orientation.left(24)));
    }
    // An absent infinite attribute or "0" passes; anything else, such as "1", is refused.
    if (!parsed.infinite.isEmpty() && parsed.infinite != QLatin1String("0")) {
        return Error(QStringLiteral("the map is infinite (infinite=\"%1\"); only a finite %2x%3 map can be read")
                         .arg(parsed.infinite.left(24))
                         .arg(kColumns)
                         .arg(kRows));
    }
    // Text is compared with text, so "09" or " 9" is refused; a missing attribute is shown as "?".
    if (parsed.width != QString::number(kColumns) || parsed.height != QString::number(kRows)) {
        return Error(QStringLiteral("the map is %1x%2 tiles; a level is %3x%4")
                         .arg(parsed.width.isEmpty() ? QStringLiteral("?") : parsed.width.left(24),
                              parsed.height.isEmpty() ? QStringLiteral("?") : parsed.height.left(24))
                         .arg(kColumns)
                         .arg(kRows));
    }
    if (parsed.tileLayers == 0) return Error(QStringLiteral("the map has no tile layer; a level has exactly one"));
    if (parsed.tileLayers > 1) {
        return Error(QStringLiteral("the map has %1 tile layers; a level has exactly one").arg(parsed.tileLayers));
    }
    // The layer's name, cut to 40 characters, prefixes every layer error.
    const QString layerPlace = QStringLiteral("layer \"%1\"").arg(parsed.layerName.left(40));
    // A missing layer width or height is allowed; a present one must match the level size exactly
    // as text.
    if ((!parsed.layerWidth.isEmpty() && parsed.layerWidth != QString::number(kColumns)) ||
        (!parsed.layerHeight.isEmpty() && parsed.layerHeight != QString::number(kRows))) {
        return Error(layerPlace + QStringLiteral(" is %1x%2 tiles; a level is %3x%4")
                                      .arg(parsed.layerWidth.left(24), parsed.layerHeight.left(24))
                                      .arg(kColumns)
                                      .arg(kRows));
    }
    if (parsed.dataElements == 0) return Error(layerPlace + QStringLiteral(" has no <data>"));
    if (parsed.dataElements > 1) return Error(layerPlace + QStringLiteral(" has more than one <data>"));
    if (parsed.dataHasChunks) {
        return Error(layerPlace + QStringLiteral(": its data is in chunks, as only infinite maps store it"));
    }

    // Without a tileset GIDs are read as if firstgid were 1; a firstgid must be 1 or more, as GID
    // 0 marks an empty cell.
    std::uint64_t firstGid = 1;
    if (parsed.tilesetSeen) {
        const auto number = Decimal(parsed.firstGid);
        if (!number || *number == 0 || *number > 0xFFFFFFFFu) {
            return Error(QStringLiteral("the tileset's firstgid \"%1\" is not a positive number")
                             .arg(parsed.firstGid.left(24)));
        }
        firstGid = *number;
    }
    // Computed in 64 bits so a firstgid near 2^32 does not wrap; firstgid 1 gives GIDs 1..256.
    const std::uint64_t lastGid = firstGid + kTilesetTiles - 1;

    auto decoded = DecodeGids(parsed, layerPlace);
    if (!decoded.ok()) return decoded.error();
    const std::vector<std::uint32_t>& gids = decoded.value();

    MapBytes map{};
    // Per cell the flip bits are checked first, then GID 0, then the range, so a flipped tile is
    // reported as flipped rather than out of range.
    for (int index = 0; index < kMapSize; ++index) {
        const std::uint32_t gid = gids[static_cast<std::size_t>(index)];
        // The message shows the GID as 8 hex digits, so the set top bits can be seen.
        if (gid & kFlipBits) {
            return Error(CellPlace(index) +
                         QStringLiteral(": the tile is flipped or rotated (GID 0x%1); metatiles are placed as they are")
                             .arg(gid, 8, 16, QLatin1Char('0')));
        }
        if (gid == 0) {
            return Error(CellPlace(index) + QStringLiteral(": the cell is empty (GID 0); every cell needs a metatile"));
        }
        if (gid < firstGid || gid > lastGid) {
            return Error(CellPlace(index) + QStringLiteral(": GID %1 is outside the metatile tileset (GIDs %2..%3)")
                                                .arg(gid)
                                                .arg(firstGid)
                                                .arg(lastGid));
        }
        // After the range check gid - firstGid lies in 0..255 and fits a byte; with firstgid 5,
        // GID 7 is metatile 2.
        map[static_cast<std::size_t>(index)] = static_cast<std::uint8_t>(gid - firstGid);
    }

    // level stays empty when the map has no level property.
    TmxLevel result{map, std::nullopt};
    if (parsed.levelProperty) {
        // Unlike width and height, the property is trimmed, so " 12 " gives 12.
        const auto number = Decimal(QStringView(*parsed.levelProperty).trimmed());
        if (number && *number >= kFirstLevel && *number <= kLastLevel) {
            result.level = static_cast<int>(*number);
        } else {
            // A bad level number is stored in result rather than returned, so the map is still
            // read; only callers that use the level see the error.
            result.level = Error(QStringLiteral("the map's \"level\" property \"%1\" is not a level number (%2..%3)")
                                     .arg(parsed.levelProperty->left(24))
                                     .arg(kFirstLevel)
                                     .arg(kLastLevel));
        }
    }
    return result;
}

}  // namespace mossgrove::exchange
