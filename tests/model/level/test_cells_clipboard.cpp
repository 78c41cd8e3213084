// Cells on the clipboard: the text form in and out, the refused texts with
// their reasons, and our own MIME type taking precedence over the text.
#include "model/level/CellsClipboard.h"

#include <gtest/gtest.h>

#include <QMimeData>
#include <memory>

namespace mossgrove {
namespace {

TEST(CellsText, RowsOfTwoDigitHexNumbers) {
    // Numbers are upper-case two-digit hex separated by single spaces, and every row ends in a
    // newline, the last one included.
    EXPECT_EQ(CellsToText(Stamp(3, 2, {0x21, 0x00, 0xFF, 0x10, 0x09, 0x2A})), QStringLiteral("21 00 FF\n10 09 2A\n"));
    EXPECT_EQ(CellsToText(Stamp(7)), QStringLiteral("07\n"));
}

TEST(CellsText, AWholeLevelGoesOutAndComesBackTheSame) {
    LevelMap map{};
    // i·37 truncated to a byte spreads varied values over all cells, so a mixed-up row or column
    // would not round-trip equal.
    for (int i = 0; i < kLevelMapSize; ++i) map[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 37);
    const Stamp level = Stamp::FromMap(map, QRect(0, 0, kLevelColumns, kLevelRows));
    const auto back = CellsFromText(CellsToText(level));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.value(), level);
}

struct TextCase {
    const char* name;
    const char* text;
    int width;
    int height;
    std::vector<std::uint8_t> tiles;
};

class AcceptedTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(AcceptedTexts, AreReadAsCells) {
    const TextCase& c = GetParam();
    const auto read = CellsFromText(QString::fromUtf8(c.text));
    // On failure the parser's own message is printed, saying which text it refused.
    ASSERT_TRUE(read.ok()) << read.error().message.toStdString();
    EXPECT_EQ(read.value(), Stamp(c.width, c.height, c.tiles));
}

// Lower case, single digits, commas, tabs, 0x and 0X prefixes, CRLF line ends, blank lines before
// and after, and spaces around rows are all accepted.
INSTANTIATE_TEST_SUITE_P(
    Texts, AcceptedTexts,
    ::testing::Values(TextCase{"OneNumber", "21", 1, 1, {0x21}},
                      TextCase{"TypedByHandInLowerCaseAndOneDigit", "a 2f\n0 ff\n", 2, 2, {0x0A, 0x2F, 0x00, 0xFF}},
                      TextCase{"CommasTabsAndPrefixes", "0x21,\t0X22, 23", 3, 1, {0x21, 0x22, 0x23}},
                      TextCase{"WindowsLineEndsAndBlankLinesAround", "\r\n01 02\r\n03 04\r\n\r\n", 2, 2, {1, 2, 3, 4}},
                      TextCase{"SpacesAroundRows", "  01 02  \n\t03 04", 2, 2, {1, 2, 3, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    const char* text;
    const char* reason;
};

class RefusedTexts : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedTexts, SayWhy) {
    const RefusedCase& c = GetParam();
    const auto read = CellsFromText(QString::fromUtf8(c.text));
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().message, QString::fromUtf8(c.reason));
}

// Blank lines around the text are ignored, but one between rows is refused. Rows are counted from
// 1. A count of one takes "number" and more take "numbers". The bad token is quoted whole, as in
// "[[33", because brackets do not split tokens. Nine columns and eight rows are the limits.
INSTANTIATE_TEST_SUITE_P(
    Texts, RefusedTexts,
    ::testing::Values(
        RefusedCase{"Empty", "", "the clipboard holds no metatile numbers"},
        RefusedCase{"OnlyBlankLines", "\n  \n", "the clipboard holds no metatile numbers"},
        RefusedCase{"Prose", "hello world", "\"hello\" in row 1 is not a hexadecimal metatile number (00 to FF)"},
        RefusedCase{"ThreeDigits", "100", "\"100\" in row 1 is not a hexadecimal metatile number (00 to FF)"},
        RefusedCase{"NegativeNumber", "-1", "\"-1\" in row 1 is not a hexadecimal metatile number (00 to FF)"},
        RefusedCase{"RaggedRows", "01 02\n03", "row 2 has 1 number, row 1 has 2"},
        RefusedCase{"RaggedRowsLonger", "01\n02 03", "row 2 has 2 numbers, row 1 has 1"},
        RefusedCase{"BlankLineInside", "01\n\n02", "row 2 is empty"},
        RefusedCase{"TenColumns", "0 1 2 3 4 5 6 7 8 9", "row 1 has 10 numbers; a level has 9 columns"},
        RefusedCase{"NineRows", "0\n1\n2\n3\n4\n5\n6\n7\n8", "9 rows; a level has 8"},
        RefusedCase{"JsonBrackets", "[[33, 33]]", "\"[[33\" in row 1 is not a hexadecimal metatile number (00 to FF)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CellsMimeData, CarriesOurTypeAndTheText) {
    const Stamp cells(2, 1, {0x21, 0x10});
    // The unique_ptr takes ownership of the returned QMimeData and deletes it at the end of the
    // test.
    const std::unique_ptr<QMimeData> data(CellsToMimeData(cells));
    EXPECT_TRUE(data->hasFormat(QString::fromLatin1(kCellsMimeType)));
    // The text part is the same text that CellsToText writes, so pasting into a text editor shows
    // the numbers.
    EXPECT_EQ(data->text(), QStringLiteral("21 10\n"));
    const auto back = CellsFromMimeData(data.get());
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.value(), cells);
}

TEST(CellsMimeData, OurTypeWinsOverTheTextAndABrokenOneFallsBackToIt) {
    QMimeData data;
    // This payload yields Stamp(5) even though the text holds 09, so the MIME data is read first.
    data.setData(QString::fromLatin1(kCellsMimeType), QByteArray("\x01\x01\x05", 3));
    data.setText(QStringLiteral("09"));
    EXPECT_EQ(CellsFromMimeData(&data).value(), Stamp(5));
    // With a leading 2 the payload is one tile short, so it is refused and the text 09 is used
    // instead.
    data.setData(QString::fromLatin1(kCellsMimeType), QByteArray("\x02\x01\x05", 3));  // one tile short
    EXPECT_EQ(CellsFromMimeData(&data).value(), Stamp(9));
    QMimeData nothing;
    // MIME data with neither format gives the same message as empty text.
    EXPECT_EQ(CellsFromMimeData(&nothing).error().message, QStringLiteral("the clipboard holds no metatile numbers"));
}

}  // namespace
}  // namespace mossgrove
