// Shift Level and Move Characters on a level: which characters are in play,
// and that the header the canvas draws from moves with the panel.
#include "model/level/Characters.h"

#include <gtest/gtest.h>

#include <vector>

namespace mossgrove {
namespace {

using Bytes = std::vector<int>;

LevelHeader HeaderOf(const Bytes& bytes) {
    LevelHeader header;
    for (std::size_t i = 0; i < header.bytes.size(); ++i) header.bytes[i] = static_cast<std::uint8_t>(bytes[i]);
    return header;
}

Bytes BytesOf(const LevelHeader& header) { return Bytes(header.bytes.begin(), header.bytes.end()); }

// A level as a read leaves it: the panel shows the header.
LevelSnapshot ReadLevel(const Bytes& header) {
    LevelSnapshot level;
    level.header = HeaderOf(header);
    level.panel = PanelFromHeader(level.header, BoxState::Clear);
    return level;
}

struct ShiftCase {
    const char* name;
    Bytes header;  // BallFlag, Ball1 X/Y, BallCount, Ball2 X/Y, SnoopyFlag, Snoopy X/Y, Music, PowerUpFlag, X/Y, type
    int dx, dy;
    Bytes expected;
};

void PrintTo(const ShiftCase& c, std::ostream* os) { *os << c.name; }

class ShiftCharacters : public ::testing::TestWithParam<ShiftCase> {};

const ShiftCase kShiftCases[] = {
    // One ball, no power-up: ball 2's and the power-up's unused positions stay.
    {"OneBallNoPowerUp", {128, 4, 2, 0, 0, 0, 128, 3, 1, 19, 0, 0, 0, 255}, 1, 0,
     {128, 5, 2, 0, 0, 0, 128, 4, 1, 19, 0, 0, 0, 255}},
    {"TwoBallsAndAPowerUp", {128, 4, 2, 96, 6, 6, 128, 3, 1, 19, 128, 2, 5, 1}, 0, 1,
     {128, 4, 3, 96, 6, 7, 128, 3, 2, 19, 128, 2, 6, 1}},
    {"WrapsAtTheEdges", {128, 8, 0, 96, 0, 7, 128, 0, 0, 19, 128, 8, 7, 0}, -1, -1,
     {128, 7, 7, 96, 8, 6, 128, 8, 7, 19, 128, 7, 6, 0}},
    {"NoBalls", {0, 4, 2, 96, 6, 6, 128, 3, 1, 19, 0, 0, 0, 255}, 1, 0,
     {0, 4, 2, 96, 6, 6, 128, 4, 1, 19, 0, 0, 0, 255}},
    {"GreyBallFlag", {96, 4, 2, 0, 0, 0, 128, 3, 1, 19, 0, 0, 0, 255}, 1, 0,
     {96, 4, 2, 0, 0, 0, 128, 4, 1, 19, 0, 0, 0, 255}},
    {"NoSnoopy", {128, 4, 2, 0, 0, 0, 0, 3, 1, 19, 128, 1, 1, 0}, 0, -1,
     {128, 4, 1, 0, 0, 0, 0, 3, 1, 19, 128, 1, 0, 0}},
    {"OffTheGridStays", {128, 200, 2, 96, 6, 9, 128, 3, 1, 19, 0, 0, 0, 255}, 1, 0,
     {128, 200, 2, 96, 6, 9, 128, 4, 1, 19, 0, 0, 0, 255}},
    {"NullHeaderMovesNothing", {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}, 1, 0,
     {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}},
};

TEST_P(ShiftCharacters, MovesOnlyTheCharactersInPlayInPanelAndHeader) {
    const ShiftCase& c = GetParam();
    LevelSnapshot level = ReadLevel(c.header);
    level.map[0] = 7;
    const LevelSnapshot shifted = ShiftedLevel(level, c.dx, c.dy);
    EXPECT_EQ(BytesOf(shifted.header), c.expected);
    // The panel says what the header now holds, so a write stores these bytes.
    const auto written = HeaderFromPanel(shifted.panel, shifted.header);
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(BytesOf(written.value()), c.expected);
    const int moved = ((c.dy + kLevelRows) % kLevelRows) * kLevelColumns + (c.dx + kLevelColumns) % kLevelColumns;
    EXPECT_EQ(shifted.map[static_cast<std::size_t>(moved)], 7);
}

INSTANTIATE_TEST_SUITE_P(Levels, ShiftCharacters, ::testing::ValuesIn(kShiftCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Characters, PresenceFollowsThePanelAndAGreyBoxTheHeader) {
    LevelSnapshot level = ReadLevel({128, 4, 2, 0, 0, 0, 128, 3, 1, 19, 0, 0, 0, 255});
    EXPECT_TRUE(InPlay(level.panel, level.header, Character::Snoopy));
    EXPECT_FALSE(InPlay(level.panel, level.header, Character::PowerUp));
    // Boxes changed in the panel and not written yet decide.
    level.panel.snoopyFl = BoxState::Ticked;
    level.panel.pwrUpOff = BoxState::Clear;
    level.panel.noOfBalls = kTwoBalls;
    EXPECT_FALSE(InPlay(level.panel, level.header, Character::Snoopy));
    EXPECT_TRUE(InPlay(level.panel, level.header, Character::PowerUp));
    EXPECT_TRUE(InPlay(level.panel, level.header, Character::Ball2));
    // A grey presence box keeps the header's flag, as a write does.
    level.panel.snoopyFl = BoxState::Grey;
    level.panel.pwrUpOff = BoxState::Grey;
    EXPECT_TRUE(InPlay(level.panel, level.header, Character::Snoopy));
    EXPECT_FALSE(InPlay(level.panel, level.header, Character::PowerUp));
    level.panel.ballSkip = BoxState::Ticked;
    EXPECT_FALSE(InPlay(level.panel, level.header, Character::Ball1));
    EXPECT_FALSE(InPlay(level.panel, level.header, Character::Ball2));
}

TEST(Characters, PlacingOneMovesItsPanelFieldsAndHeaderBytesOnly) {
    const LevelSnapshot read = ReadLevel({128, 4, 2, 96, 6, 6, 128, 3, 1, 19, 128, 2, 5, 1});
    LevelSnapshot level = read;
    PlaceCharacter(level, Character::Ball2, QPoint(8, 7));
    EXPECT_EQ(BytesOf(level.header), (Bytes{128, 4, 2, 96, 8, 7, 128, 3, 1, 19, 128, 2, 5, 1}));
    EXPECT_EQ(level.panel.ball2X, "8");
    EXPECT_EQ(level.panel.ball2Y, "7");
    EXPECT_EQ(level.map, read.map);
    EXPECT_EQ(PanelPosition(level.panel, Character::Ball2), QPoint(8, 7));
    level.panel.snoopyX = "9";  // off the grid
    EXPECT_EQ(PanelPosition(level.panel, Character::Snoopy), std::nullopt);
}

}  // namespace
}  // namespace mossgrove
