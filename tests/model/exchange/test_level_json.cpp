#include "model/exchange/LevelJson.h"

#include "ExchangeTestSupport.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <string>

namespace mossgrove::exchange {
namespace {

// Every level with bytes that differ from level to level and cell to cell,
// covering all 256 byte values, the null header and the flag codes.
std::vector<LevelRecord> AllLevels() {
    std::vector<LevelRecord> levels;
    for (int level = kFirstLevel; level <= kLastLevel; ++level) {
        LevelRecord record;
        record.level = level;
        for (int i = 0; i < kMapSize; ++i) record.map[i] = static_cast<std::uint8_t>((level * 73 + i * 7) % 256);
        for (int i = 0; i < kHeaderSize; ++i) record.header[i] = static_cast<std::uint8_t>((level * 31 + i * 17) % 256);
        levels.push_back(record);
    }
    levels[0].header.fill(255);  // a null header
    levels[1].header = {128, 0, 7, 96, 8, 0, 128, 4, 4, 3, 128, 9, 8, 1};
    return levels;
}

using test::Value;

TEST(LevelJson, RoundTripsEveryLevel) {
    const std::vector<LevelRecord> levels = AllLevels();
    EXPECT_EQ(Value(LevelsFromJson(LevelsToJson(levels))), levels);
}

TEST(LevelJson, KeepsFileOrderAndAcceptsASubsetOrNone) {
    std::vector<LevelRecord> levels = AllLevels();
    const std::vector<LevelRecord> some{levels[40], levels[3], levels[85]};
    EXPECT_EQ(Value(LevelsFromJson(LevelsToJson(some))), some);
    EXPECT_TRUE(Value(LevelsFromJson(LevelsToJson({}))).empty());
}

TEST(LevelJson, WritesReadableIndentedLayout) {
    LevelRecord record = AllLevels()[1];
    const QByteArray json = LevelsToJson({record});
    EXPECT_TRUE(json.contains("\n    \"levels\": ["));  // indented by Qt

    const QJsonObject root = QJsonDocument::fromJson(json).object();
    EXPECT_TRUE(root.value("note").toString().contains("ignored on import"));
    const QJsonObject entry = root.value("levels").toArray().at(0).toObject();
    EXPECT_EQ(entry.value("level").toInt(), 2);
    const QJsonArray rows = entry.value("map").toArray();
    ASSERT_EQ(rows.size(), kRows);
    for (int row = 0; row < kRows; ++row) {
        const QJsonArray cells = rows.at(row).toArray();
        ASSERT_EQ(cells.size(), kColumns);
        for (int column = 0; column < kColumns; ++column) {
            EXPECT_EQ(cells.at(column).toInt(), record.map[row * kColumns + column]) << row << "," << column;
        }
    }
    const QJsonObject fields = entry.value("headerFields").toObject();
    EXPECT_EQ(fields.size(), kHeaderSize);
    EXPECT_EQ(fields.value("BallFlag").toInt(), 128);
    EXPECT_EQ(fields.value("BallCount").toInt(), 96);
    EXPECT_EQ(fields.value("PowerUpX").toInt(), 9);
    EXPECT_EQ(fields.value("PowerUpType").toInt(), 1);
}

// Laid out for editing by hand: each map row (9 numbers) and each header on one
// line, an entry's keys in the order level, map, header, headerFields.
TEST(LevelJson, WritesEachMapRowAndHeaderOnOneLine) {
    LevelRecord record;
    record.level = 7;
    for (int i = 0; i < kMapSize; ++i) record.map[i] = static_cast<std::uint8_t>(i < 9 ? 255 : i);
    record.header = {128, 0, 7, 96, 8, 0, 128, 4, 4, 3, 128, 9, 8, 1};
    const QByteArray json = LevelsToJson({record, AllLevels()[0]});
    const QByteArray expectedEntry =
        "        {\n"
        "            \"level\": 7,\n"
        "            \"map\": [\n"
        "                [255, 255, 255, 255, 255, 255, 255, 255, 255],\n"
        "                [9, 10, 11, 12, 13, 14, 15, 16, 17],\n"
        "                [18, 19, 20, 21, 22, 23, 24, 25, 26],\n"
        "                [27, 28, 29, 30, 31, 32, 33, 34, 35],\n"
        "                [36, 37, 38, 39, 40, 41, 42, 43, 44],\n"
        "                [45, 46, 47, 48, 49, 50, 51, 52, 53],\n"
        "                [54, 55, 56, 57, 58, 59, 60, 61, 62],\n"
        "                [63, 64, 65, 66, 67, 68, 69, 70, 71]\n"
        "            ],\n"
        "            \"header\": [128, 0, 7, 96, 8, 0, 128, 4, 4, 3, 128, 9, 8, 1],\n"
        "            \"headerFields\": {\"BallFlag\": 128, \"Ball1X\": 0, \"Ball1Y\": 7, \"BallCount\": 96, "
        "\"Ball2X\": 8, \"Ball2Y\": 0, \"SnoopyFlag\": 128, \"SnoopyX\": 4, \"SnoopyY\": 4, \"Music\": 3, "
        "\"PowerUpFlag\": 128, \"PowerUpX\": 9, \"PowerUpY\": 8, \"PowerUpType\": 1}\n"
        "        },\n";
    EXPECT_TRUE(json.contains(expectedEntry)) << json.toStdString();
    EXPECT_TRUE(json.startsWith("{\n    \"note\": \"Only \\\"level\\\""));
    EXPECT_TRUE(json.endsWith("        }\n    ]\n}\n"));
    EXPECT_EQ(QJsonDocument::fromJson(json).object().value("levels").toArray().size(), 2);
    EXPECT_EQ(LevelsToJson({}), QByteArray("{\n    \"note\": ") +
                                    QJsonDocument(QJsonArray{QJsonDocument::fromJson(json).object().value("note")})
                                        .toJson(QJsonDocument::Compact)
                                        .chopped(1)
                                        .mid(1) +
                                    ",\n    \"levels\": []\n}\n");
}

// The import reads any valid JSON, however it is laid out or its keys ordered.
TEST(LevelJson, ReadsAnyLayoutOfTheSameDocument) {
    const std::vector<LevelRecord> levels{AllLevels()[3], AllLevels()[70]};
    const QJsonDocument document = QJsonDocument::fromJson(LevelsToJson(levels));
    QByteArray reordered = R"({"levels": [)";
    for (const LevelRecord& record : levels) {
        QJsonArray rows;
        for (int row = 0; row < kRows; ++row) {
            QJsonArray cells;
            for (int column = 0; column < kColumns; ++column) cells.append(record.map[row * kColumns + column]);
            rows.append(cells);
        }
        QJsonArray header;
        for (const std::uint8_t byte : record.header) header.append(byte);
        reordered += (&record == &levels.front() ? "" : ",") + QByteArray("\n{\"header\":") +
                     QJsonDocument(header).toJson(QJsonDocument::Compact) + ",\t\"map\" :\r\n" +
                     QJsonDocument(rows).toJson(QJsonDocument::Indented) + ", \"level\": " +
                     QByteArray::number(record.level) + "}";
    }
    reordered += "]}";
    const std::pair<const char*, QByteArray> layouts[] = {
        {"compact", document.toJson(QJsonDocument::Compact)},
        {"Qt's indentation", document.toJson(QJsonDocument::Indented)},
        {"keys reordered, tabs and CRLF", reordered},
    };
    for (const auto& [what, json] : layouts) EXPECT_EQ(Value(LevelsFromJson(json)), levels) << what;
}

TEST(LevelJson, IgnoresHeaderFieldsAndUnknownKeys) {
    LevelRecord record = AllLevels()[5];
    QJsonObject root = QJsonDocument::fromJson(LevelsToJson({record})).object();
    QJsonArray entries = root.value("levels").toArray();
    QJsonObject entry = entries.at(0).toObject();
    QJsonObject fields = entry.value("headerFields").toObject();
    fields.insert("BallFlag", 999);  // not read back, so not checked either
    entry.insert("headerFields", fields);
    entry.insert("comment", "edited by hand");
    entries.replace(0, entry);
    root.insert("levels", entries);
    root.insert("note", QJsonValue::Null);
    EXPECT_EQ(Value(LevelsFromJson(QJsonDocument(root).toJson())), std::vector<LevelRecord>{record});
}

TEST(LevelJson, WholeNumbersWrittenWithAFractionPartAreAccepted) {
    QByteArray json = R"({"levels":[{"level":3.0,"map":[)";
    for (int row = 0; row < kRows; ++row) json += QByteArray(row ? "," : "") + "[0,1,2,3,4,5,6,7,255.0]";
    json += R"(],"header":[255,255,255,255,255,255,255,255,255,255,255,255,255,2.55e2]}]})";
    const std::vector<LevelRecord> records = Value(LevelsFromJson(json));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, 3);
    EXPECT_EQ(records[0].map[8], 255);
    EXPECT_EQ(records[0].header[13], 255);
}

// A valid one-level document whose text the cases below damage in one place.
QString GoodLevel(int level, const QString& row3 = "[1,2,3,4,5,6,7,8,9]",
                  const QString& header = "[128,1,2,0,3,4,128,5,6,7,0,255,255,255]") {
    QStringList rows;
    for (int row = 0; row < kRows; ++row) rows << (row == 3 ? row3 : "[0,0,0,0,0,0,0,0,0]");
    return QString(R"({"level":%1,"map":[%2],"header":%3})").arg(level).arg(rows.join(',')).arg(header);
}

QByteArray Doc(const QString& entries) { return QString(R"({"levels":[%1]})").arg(entries).toUtf8(); }

struct BadJson {
    const char* what;
    QByteArray json;
    const char* expected;
};

TEST(LevelJson, RefusesBadInputSayingWhereAndWhat) {
    const QString rows7 = R"([[0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0],)"
                          R"([0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0]])";
    const BadJson cases[] = {
        {"not JSON", "{\"levels\": [\n  {\"level\": 1,,}\n]}", "not valid JSON (line 2, column"},
        {"empty file", "", "not valid JSON"},
        {"top-level array", "[]", "not an object with \"levels\""},
        {"no levels", R"({"level": []})", "\"levels\" is missing"},
        {"levels not an array", R"({"levels": {"1": 2}})", "\"levels\" is an object, not an array"},
        {"entry not an object", Doc(GoodLevel(1) + ",5"), "levels[1]: 5 is not a level object"},
        {"no level number", Doc(R"({"map": []})"), "levels[0]: \"level\" is missing"},
        {"level 0", Doc(GoodLevel(0)), "levels[0]: \"level\" is 0, not a level number (1..86)"},
        {"level 87", Doc(GoodLevel(87)), "\"level\" is 87, not a level number"},
        {"level as text", Doc(R"({"level": "12"})"), "\"level\" is the text \"12\", not a level number"},
        {"fractional level", Doc(R"({"level": 12.5})"), "\"level\" is 12.5, not a level number"},
        {"huge level", Doc(R"({"level": 1e300})"), "\"level\" is 1e+300, not a level number"},
        {"duplicate level", Doc(GoodLevel(4) + "," + GoodLevel(9) + "," + GoodLevel(4)),
         "levels[2]: level 4 appears twice (first at levels[0])"},
        {"no map", Doc(R"({"level": 12, "header": []})"), "level 12: \"map\" is missing"},
        {"map not an array", Doc(R"({"level": 12, "map": "x"})"), "level 12: \"map\" is the text \"x\", not an array of 8 rows"},
        {"seven rows", Doc(QString(R"({"level": 12, "map": %1})").arg(rows7)), "level 12, map: a map has 8 rows of 9 metatile numbers, not 7"},
        {"one row", Doc(R"({"level": 12, "map": [[0,0,0,0,0,0,0,0,0]]})"),
         "level 12, map: a map has 8 rows of 9 metatile numbers, not 1"},
        {"row not an array", Doc(GoodLevel(12, "7")), "level 12, map row 3: 7 is not an array of 9"},
        {"short row", Doc(GoodLevel(12, "[1,2,3,4,5,6,7,8]")), "level 12, map row 3: a row has 9 values, not 8"},
        {"one value in a row", Doc(GoodLevel(12, "[5]")), "level 12, map row 3: a row has 9 values, not 1"},
        {"long row", Doc(GoodLevel(12, "[1,2,3,4,5,6,7,8,9,10]")), "level 12, map row 3: a row has 9 values, not 10"},
        {"cell 300", Doc(GoodLevel(12, "[1,2,3,4,5,300,7,8,9]")), "level 12, map row 3, column 5: 300 is not a byte (0..255)"},
        {"cell 256", Doc(GoodLevel(12, "[256,2,3,4,5,6,7,8,9]")), "level 12, map row 3, column 0: 256 is not a byte"},
        {"cell -1", Doc(GoodLevel(12, "[1,2,3,4,5,6,7,8,-1]")), "level 12, map row 3, column 8: -1 is not a byte"},
        {"cell 1.5", Doc(GoodLevel(12, "[1,1.5,3,4,5,6,7,8,9]")), "level 12, map row 3, column 1: 1.5 is not a byte"},
        {"cell as text", Doc(GoodLevel(12, "[1,2,\"3\",4,5,6,7,8,9]")), "column 2: the text \"3\" is not a byte"},
        {"cell true", Doc(GoodLevel(12, "[1,2,3,true,5,6,7,8,9]")), "column 3: true is not a byte"},
        {"cell null", Doc(GoodLevel(12, "[1,2,3,4,null,6,7,8,9]")), "column 4: null is not a byte"},
        {"cell array", Doc(GoodLevel(12, "[1,2,3,4,5,6,[7],8,9]")), "column 6: an array is not a byte"},
        {"cell huge", Doc(GoodLevel(12, "[1,2,3,4,5,6,7,1e308,9]")), "column 7: 1e+308 is not a byte"},
        {"no header", Doc(GoodLevel(12).replace(R"(,"header")", R"(,"heading")")), "level 12: \"header\" is missing"},
        {"header not an array", Doc(GoodLevel(12, "[1,2,3,4,5,6,7,8,9]", "{}")), "level 12: \"header\" is an object, not an array of 14"},
        {"short header", Doc(GoodLevel(12, "[1,2,3,4,5,6,7,8,9]", "[1,2,3,4,5,6,7,8,9,10,11,12,13]")),
         "level 12, header: a header has 14 values (BallFlag .. PowerUpType), not 13"},
        {"one header value", Doc(GoodLevel(12, "[1,2,3,4,5,6,7,8,9]", "[1]")),
         "level 12, header: a header has 14 values (BallFlag .. PowerUpType), not 1"},
        {"long header", Doc(GoodLevel(12, "[1,2,3,4,5,6,7,8,9]", "[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15]")),
         "level 12, header: a header has 14 values (BallFlag .. PowerUpType), not 15"},
        {"BallCount 300", Doc(GoodLevel(12, "[1,2,3,4,5,6,7,8,9]", "[1,2,3,300,5,6,7,8,9,10,11,12,13,14]")),
         "level 12, header field 3 (BallCount): 300 is not a byte (0..255)"},
        {"PowerUpType text", Doc(GoodLevel(12, "[1,2,3,4,5,6,7,8,9]", "[1,2,3,4,5,6,7,8,9,10,11,12,13,\"x\"]")),
         "level 12, header field 13 (PowerUpType): the text \"x\" is not a byte"},
        {"BallFlag -0.5", Doc(GoodLevel(12, "[1,2,3,4,5,6,7,8,9]", "[-0.5,2,3,4,5,6,7,8,9,10,11,12,13,14]")),
         "header field 0 (BallFlag): -0.5 is not a byte"},
        {"error in a later level", Doc(GoodLevel(1) + "," + GoodLevel(2, "[1,2,3,4,5,6,7,8,9]", "[1,2,3,4,5,6,7,8,9,10,11,12,13,false]")),
         "level 2, header field 13 (PowerUpType): false is not a byte"},
    };
    for (const BadJson& bad : cases) {
        const auto result = LevelsFromJson(bad.json);
        ASSERT_FALSE(result.ok()) << bad.what;
        const OperationError* error = &result.error();
        EXPECT_TRUE(error->message.contains(QString::fromUtf8(bad.expected)))
            << bad.what << ": got \"" << error->message.toStdString() << "\"";
        // A count of one never takes a plural noun.
        EXPECT_FALSE(error->message.contains(QRegularExpression(QStringLiteral("\\b1 (values|rows|bytes)\\b"))))
            << bad.what << ": got \"" << error->message.toStdString() << "\"";
    }
}

TEST(LevelJson, SurvivesHostileInput) {
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    const auto nested = LevelsFromJson(QByteArray(R"({"levels":)") + deep + "}");
    ASSERT_FALSE(nested.ok());

    const auto longText = LevelsFromJson(Doc(R"({"level":")" + QString(100000, 'x') + "\"}"));
    ASSERT_FALSE(longText.ok());
    EXPECT_LT(longText.error().message.size(), 200);  // the text is shortened in the message

    const auto bigNumber = LevelsFromJson(Doc(GoodLevel(1, "[1,2,3,4,5,6,7,8,1" + QString(400, '0') + "]")));
    ASSERT_FALSE(bigNumber.ok());

    const auto binary = LevelsFromJson(QByteArray("\0\xff\xfe{", 4));
    ASSERT_FALSE(binary.ok());
}

}  // namespace
}  // namespace mossgrove::exchange
