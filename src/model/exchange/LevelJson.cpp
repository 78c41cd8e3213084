/*
 * Converts levels to and from one JSON layout. LevelsToJson builds the text by hand so every map
 * row and header sits on its own line. LevelsFromJson parses with Qt, checks each entry in order,
 * and stops at the first problem with a message saying where it lies. ReadMap and ReadHeader share
 * WholeNumberIn and Byte, which accept only whole numbers in range, and Describe, which quotes
 * what was found instead. The "note" and "headerFields" keys are written for people and never read
 * back.
 */
#include "model/exchange/LevelJson.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace mossgrove::exchange {

namespace {

// Written as the file's first key; it goes through QString::fromLatin1, so it must stay within
// Latin-1.
constexpr auto kNote =
    "Only \"level\", \"map\" and \"header\" of each entry are read back. \"map\" is 8 rows of 9 "
    "metatile numbers, top row first; \"header\" is the level's 14 header bytes in the order "
    "BallFlag, Ball1X, Ball1Y, BallCount, Ball2X, Ball2Y, SnoopyFlag, SnoopyX, SnoopyY, Music, "
    "PowerUpFlag, PowerUpX, PowerUpY, PowerUpType. \"headerFields\" repeats the header by name "
    "for reading and is ignored on import.";

// `index` must lie in 0..kHeaderSize - 1; the names are ASCII, so Latin-1 reads them as they are.
QString FieldName(int index) {
    const std::string_view name = kHeaderFieldNames[static_cast<std::size_t>(index)];
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// A JSON value as the user wrote it, short enough for a message.
QString Describe(const QJsonValue& value) {
    // Undefined, which Qt gives for an absent key, leaves the switch and reads as "nothing".
    switch (value.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        // The shortest text that reads back as the same double: 3 gives "3", 2.5 gives "2.5".
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::String: {
        QString text = value.toString();
        // Text longer than 24 characters is cut to its first 24 plus "...", so a pasted blob
        // cannot swamp the message.
        if (text.size() > 24) text = text.left(24) + QStringLiteral("...");
        return QStringLiteral("the text \"%1\"").arg(text);
    }
    case QJsonValue::Array: return QStringLiteral("an array");
    case QJsonValue::Object: return QStringLiteral("an object");
    case QJsonValue::Undefined: break;
    }
    return QStringLiteral("nothing");
}

// A JSON number that is a whole number in [low, high]; text, booleans and
// fractions are never numbers here, however they look.
std::optional<int> WholeNumberIn(const QJsonValue& value, int low, int high) {
    // isDouble holds for every JSON number, so the text "5" or true fails here.
    if (!value.isDouble()) return std::nullopt;
    const double number = value.toDouble();
    // JSON does not tell 4 from 4.0, so both pass as 4, while 2.5 fails.
    if (!std::isfinite(number) || number != std::floor(number)) return std::nullopt;
    // The range is checked before the cast, so static_cast<int> only ever sees a value that fits.
    if (number < low || number > high) return std::nullopt;
    return static_cast<int>(number);
}

std::optional<std::uint8_t> Byte(const QJsonValue& value) {
    // 0 and 255 pass; 256, -1 and 1.5 do not.
    const auto number = WholeNumberIn(value, 0, 255);
    if (!number) return std::nullopt;
    return static_cast<std::uint8_t>(*number);
}

QString NotAByte(const QJsonValue& value) {
    return QStringLiteral("%1 is not a byte (0..255)").arg(Describe(value));
}

// Line and column (from 1) of a byte offset, as text editors count them.
QString LineAndColumn(const QByteArray& text, qsizetype offset) {
    // Clamped so an offset past the end cannot read beyond the text.
    offset = std::clamp<qsizetype>(offset, 0, text.size());
    int line = 1;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return QStringLiteral("line %1, column %2").arg(line).arg(offset - lineStart + 1);
}

// Every import failure is reported as bad input.
OperationError Error(const QString& message) { return OperationError::BadInput(message); }

Result<MapBytes> ReadMap(const QString& where, const QJsonObject& entry) {
    // contains is tested before value, so a missing key and a present but wrong value get
    // different messages.
    if (!entry.contains(QStringLiteral("map"))) return Error(where + QStringLiteral(": \"map\" is missing"));
    const QJsonValue mapValue = entry.value(QStringLiteral("map"));
    if (!mapValue.isArray()) {
        return Error(where + QStringLiteral(": \"map\" is %1, not an array of %2 rows")
                                 .arg(Describe(mapValue))
                                 .arg(kRows));
    }
    const QJsonArray rows = mapValue.toArray();
    // %n is filled by translate with the actual count, so the .arg calls that follow fill %1 to
    // %3.
    if (rows.size() != kRows) {
        // Worded so that the count reads right for one row as for several, translated or not.
        return Error(QCoreApplication::translate("LevelJson", "%1, map: a map has %2 rows of %3 metatile numbers, not %n",
                                                 nullptr, static_cast<int>(rows.size()))
                         .arg(where)
                         .arg(kRows)
                         .arg(kColumns));
    }
    MapBytes map{};
    for (int row = 0; row < kRows; ++row) {
        const QJsonValue rowValue = rows.at(row);
        // Rows and columns in messages count from 0, so "map row 0" is the top row.
        const QString rowPlace = where + QStringLiteral(", map row %1").arg(row);
        if (!rowValue.isArray()) {
            return Error(rowPlace + QStringLiteral(": %1 is not an array of %2 metatile numbers")
                                        .arg(Describe(rowValue))
                                        .arg(kColumns));
        }
        const QJsonArray cells = rowValue.toArray();
        if (cells.size() != kColumns) {
            return Error(QCoreApplication::translate("LevelJson", "%1: a row has %2 values, not %n", nullptr,
                                                     static_cast<int>(cells.size()))
                             .arg(rowPlace)
                             .arg(kColumns));
        }
        for (int column = 0; column < kColumns; ++column) {
            const QJsonValue cell = cells.at(column);
            const auto byte = Byte(cell);
            if (!byte) return Error(rowPlace + QStringLiteral(", column %1: ").arg(column) + NotAByte(cell));
            // Row-major: row 2, column 4 lands at index 22.
            map[static_cast<std::size_t>(row * kColumns + column)] = *byte;
        }
    }
    return map;
}

Result<HeaderBytes> ReadHeader(const QString& where, const QJsonObject& entry) {
    if (!entry.contains(QStringLiteral("header"))) {
        return Error(where + QStringLiteral(": \"header\" is missing"));
    }
    const QJsonValue headerValue = entry.value(QStringLiteral("header"));
    if (!headerValue.isArray()) {
        return Error(where + QStringLiteral(": \"header\" is %1, not an array of %2 bytes")
                                 .arg(Describe(headerValue))
                                 .arg(kHeaderSize));
    }
    const QJsonArray values = headerValue.toArray();
    if (values.size() != kHeaderSize) {
        // The message names the first and last fields, "BallFlag .. PowerUpType", so a user can
        // see the order expected.
        return Error(QCoreApplication::translate("LevelJson", "%1, header: a header has %2 values (%3 .. %4), not %n",
                                                 nullptr, static_cast<int>(values.size()))
                         .arg(where)
                         .arg(kHeaderSize)
                         .arg(FieldName(0), FieldName(kHeaderSize - 1)));
    }
    HeaderBytes header{};
    for (int index = 0; index < kHeaderSize; ++index) {
        const QJsonValue value = values.at(index);
        const auto byte = Byte(value);
        if (!byte) {
            // E.g. a bad fourth value reads "header field 3 (BallCount): ...".
            return Error(where + QStringLiteral(", header field %1 (%2): ").arg(index).arg(FieldName(index)) +
                         NotAByte(value));
        }
        header[static_cast<std::size_t>(index)] = *byte;
    }
    return header;
}

}  // namespace

// Levels are written in the order given, with no sorting and no check of their numbers.
QByteArray LevelsToJson(const std::vector<LevelRecord>& levels) {
    // Written by hand, laid out for a person with a text editor: each map row
    // and each header on one line, an entry's keys in the order it is read.
    const auto numbers = [](auto first, auto last) {
        QByteArray line = "[";
        for (auto it = first; it != last; ++it) {
            if (it != first) line += ", ";
            line += QByteArray::number(*it);
        }
        return line + ']';
    };
    QByteArray out = "{\n    \"note\": ";
    // The note through Qt's writer, which knows JSON's escapes.
    const QByteArray quoted = QJsonDocument(QJsonArray{QString::fromLatin1(kNote)}).toJson(QJsonDocument::Compact);
    out += quoted.mid(1, quoted.size() - 2);
    out += ",\n    \"levels\": [";
    for (std::size_t entry = 0; entry < levels.size(); ++entry) {
        const LevelRecord& record = levels[entry];
        // The first entry opens a new line; each later one also closes the previous entry with a
        // comma.
        out += entry == 0 ? "\n" : ",\n";
        out += "        {\n            \"level\": " + QByteArray::number(record.level) + ",\n";
        out += "            \"map\": [\n";
        for (int row = 0; row < kRows; ++row) {
            const auto first = record.map.begin() + row * kColumns;
            out += "                " + numbers(first, first + kColumns) + (row + 1 < kRows ? ",\n" : "\n");
        }
        out += "            ],\n";
        out += "            \"header\": " + numbers(record.header.begin(), record.header.end()) + ",\n";
        out += "            \"headerFields\": {";
        for (int index = 0; index < kHeaderSize; ++index) {
            if (index != 0) out += ", ";
            out += '"' + FieldName(index).toLatin1() + "\": " +
                   QByteArray::number(record.header[static_cast<std::size_t>(index)]);
        }
        out += "}\n        }";
    }
    // An empty list closes on its own line as "levels": [], with no blank line inside.
    out += levels.empty() ? "]\n}\n" : "\n    ]\n}\n";
    return out;
}

// All or nothing: the first bad entry returns its error and no records, so a caller never gets
// part of a file.
Result<std::vector<LevelRecord>> LevelsFromJson(const QByteArray& json) {
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        return Error(QStringLiteral("the file is not valid JSON (%1): %2")
                         .arg(LineAndColumn(json, parseError.offset), parseError.errorString()));
    }
    if (!document.isObject()) {
        return Error(QStringLiteral("the file holds a JSON array, not an object with \"levels\""));
    }
    const QJsonObject root = document.object();
    if (!root.contains(QStringLiteral("levels"))) return Error(QStringLiteral("\"levels\" is missing"));
    const QJsonValue levelsValue = root.value(QStringLiteral("levels"));
    if (!levelsValue.isArray()) {
        return Error(QStringLiteral("\"levels\" is %1, not an array of levels").arg(Describe(levelsValue)));
    }
    const QJsonArray entries = levelsValue.toArray();

    std::vector<LevelRecord> records;
    // No more than 86 entries can succeed, because level numbers lie in 1..86 and a repeat is
    // rejected, so the reservation is capped there.
    records.reserve(static_cast<std::size_t>(std::min<qsizetype>(entries.size(), kLastLevel)));
    // Keeps each level's first entry index so a repeat can name both places: level 5 at levels[0]
    // and levels[3] reports "levels[3]: level 5 appears twice (first at levels[0])".
    std::map<int, qsizetype> entryOfLevel;
    for (qsizetype index = 0; index < entries.size(); ++index) {
        const QString entryPlace = QStringLiteral("levels[%1]").arg(index);
        const QJsonValue entryValue = entries.at(index);
        if (!entryValue.isObject()) {
            return Error(entryPlace + QStringLiteral(": %1 is not a level object").arg(Describe(entryValue)));
        }
        const QJsonObject entry = entryValue.toObject();
        if (!entry.contains(QStringLiteral("level"))) {
            return Error(entryPlace + QStringLiteral(": \"level\" is missing"));
        }
        const QJsonValue levelValue = entry.value(QStringLiteral("level"));
        const auto level = WholeNumberIn(levelValue, kFirstLevel, kLastLevel);
        if (!level) {
            return Error(entryPlace + QStringLiteral(": \"level\" is %1, not a level number (%2..%3)")
                                          .arg(Describe(levelValue))
                                          .arg(kFirstLevel)
                                          .arg(kLastLevel));
        }
        if (const auto seen = entryOfLevel.find(*level); seen != entryOfLevel.end()) {
            return Error(entryPlace + QStringLiteral(": level %1 appears twice (first at levels[%2])")
                                          .arg(*level)
                                          .arg(seen->second));
        }
        entryOfLevel.emplace(*level, index);

        // Once the number is known, later messages name the level rather than its position in the
        // array.
        const QString levelPlace = QStringLiteral("level %1").arg(*level);
        auto map = ReadMap(levelPlace, entry);
        if (!map.ok()) return map.error();
        auto header = ReadHeader(levelPlace, entry);
        if (!header.ok()) return header.error();
        // Records keep the file's order, not the order of their level numbers.
        records.push_back(LevelRecord{*level, map.value(), header.value()});
    }
    return records;
}

}  // namespace mossgrove::exchange
