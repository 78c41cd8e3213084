// The header panel's rules without widgets: reading a text box as a byte,
// showing a header, and building a header from the panel.

#include "model/level/HeaderMapping.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace mossgrove {
namespace {

// ---------------------------------------------------------------- byte texts

struct ByteCase {
    std::string label;
    std::string text;
    ByteTextError error;
    int value;  // when error is None
};

// PrintTo lets a failing case show its label instead of a byte dump.
void PrintTo(const ByteCase& c, std::ostream* os) { *os << c.label; }

class ParseByteTextTest : public testing::TestWithParam<ByteCase> {};

TEST_P(ParseByteTextTest, ReadsOrRejects) {
    const ByteCase& c = GetParam();
    const ByteText parsed = ParseByteText(c.text);
    EXPECT_EQ(parsed.error, c.error);
    // The parsed value is compared only when the case expects no error.
    if (c.error == ByteTextError::None) {
        EXPECT_EQ(parsed.value, c.value);
    }
}

using E = ByteTextError;
// The table's edge cases: "255.4999999999999999999" would become exactly 255.5 as a double and
// round to even 256, so expecting 255 means the rounding must work from the digits themselves.
// Only ASCII spaces and tabs are trimmed. Signs, exponents, hex and non-ASCII digits are rejected.
// Ten thousand digits give OutOfRange rather than overflowing, and any number of leading zeros
// still parses.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseByteTextTest,
    testing::Values(
        ByteCase{"empty", "", E::Empty, 0}, ByteCase{"only spaces", "   \t ", E::Empty, 0},
        ByteCase{"zero", "0", E::None, 0}, ByteCase{"top", "255", E::None, 255},
        ByteCase{"leading zeros", "007", E::None, 7}, ByteCase{"surrounding spaces", "  12  ", E::None, 12},
        ByteCase{"surrounding tabs", "\t7\t", E::None, 7},
        // Exact halves go to the even neighbour; anything past a half goes up.
        ByteCase{"2.5 to even", "2.5", E::None, 2}, ByteCase{"3.5 to even", "3.5", E::None, 4},
        ByteCase{"0.5 to even", "0.5", E::None, 0}, ByteCase{"254.5 to even", "254.5", E::None, 254},
        ByteCase{"trailing zeros keep a half", "2.5000", E::None, 2},
        ByteCase{"just above a half", "2.5000001", E::None, 3},
        ByteCase{"just below a half", "2.4999999", E::None, 2},
        ByteCase{"below a half under the top", "255.4999999999999999999", E::None, 255},
        ByteCase{"255.5 rounds past the top", "255.5", E::OutOfRange, 0},
        ByteCase{"256", "256", E::OutOfRange, 0}, ByteCase{"1000", "1000", E::OutOfRange, 0},
        ByteCase{"huge", "99999999999999999999999", E::OutOfRange, 0},
        ByteCase{"letters", "abc", E::NotANumber, 0}, ByteCase{"minus", "-1", E::NotANumber, 0},
        ByteCase{"minus zero", "-0", E::NotANumber, 0}, ByteCase{"plus", "+5", E::NotANumber, 0},
        ByteCase{"exponent", "1e3", E::NotANumber, 0}, ByteCase{"hex", "0x10", E::NotANumber, 0},
        ByteCase{"decimal comma", "1,5", E::NotANumber, 0}, ByteCase{"inner space", "1 2", E::NotANumber, 0},
        ByteCase{"bare trailing point", "5.", E::NotANumber, 0},
        ByteCase{"bare leading point", ".5", E::NotANumber, 0},
        ByteCase{"two points", "1.2.3", E::NotANumber, 0},
        ByteCase{"digit then letter", "12a", E::NotANumber, 0},
        ByteCase{"non-breaking space", "\xC2\xA0" "7", E::NotANumber, 0},
        ByteCase{"Arabic-Indic digits", "\xD9\xA1\xD9\xA2", E::NotANumber, 0},
        ByteCase{"10000 digits", std::string(10000, '1'), E::OutOfRange, 0},
        ByteCase{"10000 letters", std::string(10000, 'x'), E::NotANumber, 0},
        ByteCase{"10000 chars of zeros then 7", std::string(9999, '0') + "7", E::None, 7},
        ByteCase{"12 then 9998 spaces", "12" + std::string(9998, ' '), E::None, 12}));

// ------------------------------------------------ codes: shown and written back

// A header every field of which is in the game's own codes.
LevelHeader PlainHeader() {
    LevelHeader h;
    // These bytes use only codes that the table below shows surviving a read and write unchanged,
    // such as flag 128 and ball count 96.
    h.bytes = {128, 2, 3, 96, 4, 5, 128, 6, 1, 19, 128, 7, 6, 1};
    return h;
}

// What the panel shows for a coded field: a box state or a list code (-1: none selected).
int Shown(const PanelValues& panel, HeaderField field) {
    // An empty list selection maps to -1, which no stored byte can produce.
    const auto code = [](std::optional<std::uint8_t> c) { return c ? int(*c) : -1; };
    switch (field) {
    case BallFlag: return static_cast<int>(panel.ballSkip);
    case SnoopyFlag: return static_cast<int>(panel.snoopyFl);
    case PowerUpFlag: return static_cast<int>(panel.pwrUpOff);
    case BallCount: return code(panel.noOfBalls);
    case PowerUpType: return code(panel.powerUpType);
    // Position and music fields return -2, so a CodeCase that names one can never match its shown
    // value.
    default: return -2;
    }
}

struct CodeCase {
    std::string label;
    HeaderField field;
    std::uint8_t stored;
    BoxState ballSkipBefore;
    int shown;              // Shown() after the read
    std::uint8_t writtenBack;
};

void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.label; }

class CodeMappingTest : public testing::TestWithParam<CodeCase> {};

TEST_P(CodeMappingTest, ShowsAndWritesBack) {
    const CodeCase& c = GetParam();
    // Only the field under test differs from PlainHeader, so the write-back comparison sees that
    // one byte change.
    LevelHeader stored = PlainHeader();
    stored[c.field] = c.stored;

    // The previous ball-skip state is passed in because an unknown BallFlag code keeps it.
    const PanelValues panel = PanelFromHeader(stored, c.ballSkipBefore);
    EXPECT_EQ(Shown(panel, c.field), c.shown);

    // The header that was read is passed as the previous header, as it would be after a real read.
    const auto written = HeaderFromPanel(panel, stored);
    ASSERT_TRUE(written.ok());
    LevelHeader expected = PlainHeader();
    expected[c.field] = c.writtenBack;
    EXPECT_EQ(written.value().bytes, expected.bytes);
}

// These are integer forms of the box states, so they compare directly with Shown().
constexpr int Clear = static_cast<int>(BoxState::Clear);
constexpr int Ticked = static_cast<int>(BoxState::Ticked);
constexpr int Grey = static_cast<int>(BoxState::Grey);

// BallFlag maps 128 to Clear, 96 to Grey and 0 to Ticked. Any other code keeps the previous box
// and writes that box's code, so 5 under Ticked writes 0. BallCount keeps 0, 96 and 255, and any
// other value shows and writes 96. PowerUpType keeps 0, 1 and 255, and turns 7 into 255. The
// Snoopy and power-up flags treat anything but 128 as Ticked and write 0.
INSTANTIATE_TEST_SUITE_P(
    Table, CodeMappingTest,
    testing::Values(
        CodeCase{"BallFlag 128 clear", BallFlag, 128, BoxState::Ticked, Clear, 128},
        CodeCase{"BallFlag 96 grey", BallFlag, 96, BoxState::Clear, Grey, 96},
        CodeCase{"BallFlag 0 ticked", BallFlag, 0, BoxState::Grey, Ticked, 0},
        // Unknown codes keep the box, and the write stores that state's code.
        CodeCase{"BallFlag 5 keeps clear", BallFlag, 5, BoxState::Clear, Clear, 128},
        CodeCase{"BallFlag 5 keeps ticked", BallFlag, 5, BoxState::Ticked, Ticked, 0},
        CodeCase{"BallFlag 5 keeps grey", BallFlag, 5, BoxState::Grey, Grey, 96},
        CodeCase{"BallFlag 255 keeps ticked", BallFlag, 255, BoxState::Ticked, Ticked, 0},
        CodeCase{"BallCount 0 one ball", BallCount, 0, BoxState::Clear, 0, 0},
        CodeCase{"BallCount 96 two balls", BallCount, 96, BoxState::Clear, 96, 96},
        CodeCase{"BallCount 255 no setting", BallCount, 255, BoxState::Clear, 255, 255},
        CodeCase{"BallCount 50 two balls", BallCount, 50, BoxState::Clear, 96, 96},
        CodeCase{"BallCount 1 two balls", BallCount, 1, BoxState::Clear, 96, 96},
        CodeCase{"PowerUpType 0 power", PowerUpType, 0, BoxState::Clear, 0, 0},
        CodeCase{"PowerUpType 1 freezer", PowerUpType, 1, BoxState::Clear, 1, 1},
        CodeCase{"PowerUpType 255 no setting", PowerUpType, 255, BoxState::Clear, 255, 255},
        CodeCase{"PowerUpType 7 no setting", PowerUpType, 7, BoxState::Clear, 255, 255},
        CodeCase{"SnoopyFlag 128 clear", SnoopyFlag, 128, BoxState::Clear, Clear, 128},
        CodeCase{"SnoopyFlag 0 ticked", SnoopyFlag, 0, BoxState::Clear, Ticked, 0},
        CodeCase{"SnoopyFlag 64 ticked", SnoopyFlag, 64, BoxState::Clear, Ticked, 0},
        CodeCase{"PowerUpFlag 128 clear", PowerUpFlag, 128, BoxState::Clear, Clear, 128},
        CodeCase{"PowerUpFlag 0 ticked", PowerUpFlag, 0, BoxState::Clear, Ticked, 0},
        CodeCase{"PowerUpFlag 3 ticked", PowerUpFlag, 3, BoxState::Clear, Ticked, 0}));

TEST(PanelFromHeader, ShowsPositionsAndMusicAsPlainDecimals) {
    LevelHeader h = PlainHeader();
    h[Ball1X] = 0;
    h[Ball1Y] = 255;
    h[Music] = 37;
    // Positions and music are shown as plain decimal text with no padding, at both ends of the
    // byte range.
    const PanelValues panel = PanelFromHeader(h, BoxState::Clear);
    EXPECT_EQ(panel.ballX, "0");
    EXPECT_EQ(panel.ballY, "255");
    EXPECT_EQ(panel.ball2X, "4");
    EXPECT_EQ(panel.ball2Y, "5");
    EXPECT_EQ(panel.snoopyX, "6");
    EXPECT_EQ(panel.snoopyY, "1");
    EXPECT_EQ(panel.music, "37");
    EXPECT_EQ(panel.powerUpX, "7");
    EXPECT_EQ(panel.powerUpY, "6");
}

TEST(PanelFromHeader, NullOnlyWhenAllFourteenBytesAre255) {
    LevelHeader null;
    null.bytes.fill(255);
    EXPECT_TRUE(PanelFromHeader(null, BoxState::Clear).headerIsNull);
    // Each pass changes one byte to 3, so any single non-255 byte makes the header not null.
    for (int i = 0; i < kLevelHeaderSize; ++i) {
        LevelHeader almost = null;
        almost.bytes[i] = 3;  // PowerUpType stays 255 in every case but one
        EXPECT_FALSE(PanelFromHeader(almost, BoxState::Clear).headerIsNull) << "byte " << i;
    }
    EXPECT_FALSE(PanelFromHeader(PlainHeader(), BoxState::Clear).headerIsNull);
}

// ------------------------------------------------------------ building a header

PanelValues GoodPanel() { return PanelFromHeader(PlainHeader(), BoxState::Clear); }

TEST(HeaderFromPanel, BuildsEveryFieldFromItsControl) {
    PanelValues panel = GoodPanel();
    panel.ballX = "8";
    // The spaces are trimmed and 7.5 rounds to the even 8, which is why byte 2 of the expected
    // header is 8.
    panel.ballY = " 7.5 ";
    panel.noOfBalls = kOneBall;
    panel.ball2X = "0";
    panel.ball2Y = "255";
    panel.powerUpX = "3";
    panel.powerUpY = "4";
    panel.snoopyX = "5";
    panel.snoopyY = "6";
    panel.music = "037";
    panel.powerUpType = kPowerUpPower;
    panel.ballSkip = BoxState::Ticked;
    panel.snoopyFl = BoxState::Ticked;
    panel.pwrUpOff = BoxState::Clear;
    const auto built = HeaderFromPanel(panel, PlainHeader());
    ASSERT_TRUE(built.ok());
    // Build order and codes: ball flag Ticked gives 0, positions pass through, kOneBall gives 0,
    // Ticked Snoopy gives 0, "037" gives 37, a Clear power-up flag gives 128, and kPowerUpPower
    // gives 0.
    const std::array<std::uint8_t, kLevelHeaderSize> expected{0, 8, 8, 0, 0, 255, 0, 5, 6, 37, 128, 3, 4, 0};
    EXPECT_EQ(built.value().bytes, expected);
}

TEST(HeaderFromPanel, NullHeaderIgnoresEveryOtherField) {
    PanelValues panel;  // empty texts, nothing selected
    panel.ballX = "banana";
    panel.headerIsNull = true;
    // With headerIsNull set, HeaderFromPanel checks no field, so "banana" and the empty texts
    // cause no error.
    const auto built = HeaderFromPanel(panel, PlainHeader());
    ASSERT_TRUE(built.ok());
    EXPECT_TRUE(built.value().IsNull());
}

TEST(HeaderFromPanel, GreyPresenceBoxesKeepThePreviousFlag) {
    PanelValues panel = GoodPanel();
    panel.snoopyFl = BoxState::Grey;
    panel.pwrUpOff = BoxState::Grey;
    LevelHeader previous = PlainHeader();
    // 64 and 3 are not 128. A write with a Ticked box would store 0, so getting them back
    // unchanged proves Grey copies the previous byte.
    previous[SnoopyFlag] = 64;
    previous[PowerUpFlag] = 3;
    const auto built = HeaderFromPanel(panel, previous);
    ASSERT_TRUE(built.ok());
    EXPECT_EQ(built.value()[SnoopyFlag], 64);
    EXPECT_EQ(built.value()[PowerUpFlag], 3);
}

// Each field broken on its own: the error names it by its label.
struct FieldCase {
    PanelField field;
    std::string message;
};

void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.message; }

// Each field is broken a different way: letters, empty text, a minus sign, 256, an exponent,
// 255.5, a plus sign, hex, ten thousand digits, or a cleared list. Together they cover the
// rejection kinds once more through the panel.
void Break(PanelValues& panel, PanelField field) {
    switch (field) {
    case PanelField::BallXSetting: panel.ballX = "x"; break;
    case PanelField::BallYSetting: panel.ballY = ""; break;
    case PanelField::NoOfBalls: panel.noOfBalls.reset(); break;
    case PanelField::Ball2XSetting: panel.ball2X = "-1"; break;
    case PanelField::Ball2YSetting: panel.ball2Y = "256"; break;
    case PanelField::PowerUpX: panel.powerUpX = "1e3"; break;
    case PanelField::PowerUpY: panel.powerUpY = "255.5"; break;
    case PanelField::SnoopyXPos: panel.snoopyX = "+5"; break;
    case PanelField::SnoopyYPos: panel.snoopyY = "0x1"; break;
    case PanelField::InLevelMusic: panel.music = std::string(10000, '9'); break;
    case PanelField::Combo2: panel.powerUpType.reset(); break;
    }
}

class FieldErrorTest : public testing::TestWithParam<FieldCase> {};

TEST_P(FieldErrorTest, NamesTheField) {
    PanelValues panel = GoodPanel();
    // Only one field is broken, so the error must be that field's FieldRejected with its own
    // label.
    Break(panel, GetParam().field);
    const auto built = HeaderFromPanel(panel, PlainHeader());
    ASSERT_FALSE(built.ok());
    EXPECT_EQ(built.error(), FieldRejected(GetParam().field, QString::fromStdString(GetParam().message)));
}

INSTANTIATE_TEST_SUITE_P(
    EveryField, FieldErrorTest,
    testing::Values(
        FieldCase{PanelField::BallXSetting, "Ball 1's start X must be a number from 0 to 255."},
        FieldCase{PanelField::BallYSetting, "Ball 1's start Y must be a number from 0 to 255."},
        FieldCase{PanelField::NoOfBalls, "Number of balls must have an item selected."},
        FieldCase{PanelField::Ball2XSetting, "Ball 2's start X must be a number from 0 to 255."},
        FieldCase{PanelField::Ball2YSetting, "Ball 2's start Y must be a number from 0 to 255."},
        FieldCase{PanelField::PowerUpX, "Powerup's location X must be a number from 0 to 255."},
        FieldCase{PanelField::PowerUpY, "Powerup's location Y must be a number from 0 to 255."},
        FieldCase{PanelField::SnoopyXPos, "Snoopy's start X must be a number from 0 to 255."},
        FieldCase{PanelField::SnoopyYPos, "Snoopy's start Y must be a number from 0 to 255."},
        FieldCase{PanelField::InLevelMusic, "In-level music must be a number from 0 to 255."},
        FieldCase{PanelField::Combo2, "Level's powerup must have an item selected."}));

TEST(HeaderFromPanel, ReportsTheFirstBadFieldInBuildOrder) {
    struct Case {
        std::vector<PanelField> broken;
        PanelField first;
    };
    using F = PanelField;
    // The cases fix a partial order: ball 1 X comes first, the ball count comes before ball 2, the
    // power-up location before Snoopy, and music before the power-up type.
    const Case cases[] = {
        {{F::Combo2, F::InLevelMusic, F::SnoopyYPos, F::BallXSetting}, F::BallXSetting},
        {{F::Ball2XSetting, F::NoOfBalls}, F::NoOfBalls},  // the list comes between the two balls
        {{F::SnoopyXPos, F::PowerUpY}, F::PowerUpY},        // the powerup location before Snoopy
        {{F::Combo2, F::InLevelMusic}, F::InLevelMusic},
    };
    for (const Case& c : cases) {
        PanelValues panel = GoodPanel();
        for (PanelField f : c.broken) Break(panel, f);
        const auto built = HeaderFromPanel(panel, PlainHeader());
        ASSERT_FALSE(built.ok());
        EXPECT_EQ(RejectedField(built.error()), c.first) << FieldName(c.first);
    }
}

TEST(HeaderFromPanel, EmptyPanelBeforeAnyReadIsRejected) {
    // A default panel has empty texts, so the first field built, ball 1 X, is the one reported.
    const auto built = HeaderFromPanel(PanelValues{}, LevelHeader{});
    ASSERT_FALSE(built.ok());
    EXPECT_EQ(RejectedField(built.error()), PanelField::BallXSetting);
}

}  // namespace
}  // namespace mossgrove
