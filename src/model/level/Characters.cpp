/*
 * Gives each level character one shared way to reach its two panel text fields and its two header
 * bytes, through a table indexed by the enum. The functions here read a character's position from
 * the panel, decide from the panel's boxes or the header's flags whether it is in play, and write
 * a new position to the panel and the header together. ShiftedLevel combines them to move the map
 * and the characters in play by the same offset.
 */
#include "model/level/Characters.h"

#include "model/level/MapEdits.h"

namespace mossgrove {

namespace {

struct Fields {
    const char* name;
    std::string PanelValues::*x;
    std::string PanelValues::*y;
    HeaderField headerX;
    HeaderField headerY;
};

const Fields& FieldsOf(Character character) {
    static constexpr Fields kFields[] = {
        {"Ball 2", &PanelValues::ball2X, &PanelValues::ball2Y, Ball2X, Ball2Y},
        {"Ball 1", &PanelValues::ballX, &PanelValues::ballY, Ball1X, Ball1Y},
        {"Snoopy", &PanelValues::snoopyX, &PanelValues::snoopyY, SnoopyX, SnoopyY},
        {"Power-up", &PanelValues::powerUpX, &PanelValues::powerUpY, PowerUpX, PowerUpY},
    };
    return kFields[static_cast<int>(character)];
}

// A presence box: clear is present, ticked absent, grey keeps the header's flag.
bool Present(BoxState box, std::uint8_t headerFlag) {
    // Only a header flag of exactly 128 counts as present for a grey box.
    if (box == BoxState::Grey) return headerFlag == kFlagOn;
    return box == BoxState::Clear;
}

}  // namespace

QString CharacterName(Character character) { return QString::fromLatin1(FieldsOf(character).name); }

// Both texts must parse as bytes under ParseByteText's rules, and the point must be on the grid,
// or there is no position.
std::optional<QPoint> PanelPosition(const PanelValues& panel, Character character) {
    const Fields& fields = FieldsOf(character);
    const ByteText x = ParseByteText(panel.*fields.x);
    const ByteText y = ParseByteText(panel.*fields.y);
    if (!x.ok() || !y.ok() || !IsOnGrid(x.value, y.value)) return std::nullopt;
    return QPoint(x.value, y.value);
}

bool InPlay(const PanelValues& panel, const LevelHeader& header, Character character) {
    const bool balls = panel.ballSkip == BoxState::Clear;  // BallFlag 128
    switch (character) {
    case Character::Ball1: return balls;
    // A noOfBalls with no item selected compares unequal to kTwoBalls, so ball 2 is then out of
    // play.
    case Character::Ball2: return balls && panel.noOfBalls == kTwoBalls;
    case Character::Snoopy: return Present(panel.snoopyFl, header[SnoopyFlag]);
    case Character::PowerUp: return Present(panel.pwrUpOff, header[PowerUpFlag]);
    }
    return false;
}

void PlaceCharacter(LevelSnapshot& level, Character character, QPoint cell) {
    const Fields& fields = FieldsOf(character);
    // Writing the same numbers to the panel text and the header bytes keeps them in agreement, so
    // a later HeaderFromPanel reproduces these bytes.
    level.panel.*fields.x = std::to_string(cell.x());
    level.panel.*fields.y = std::to_string(cell.y());
    level.header[fields.headerX] = static_cast<std::uint8_t>(cell.x());
    level.header[fields.headerY] = static_cast<std::uint8_t>(cell.y());
}

LevelSnapshot ShiftedLevel(const LevelSnapshot& level, int dx, int dy) {
    LevelSnapshot shifted = level;
    shifted.map = ShiftedMap(level.map, dx, dy);
    for (const Character character : kCharacters) {
        // InPlay and PanelPosition read the unshifted level. Characters that are not in play, or
        // whose panel position is off the grid, keep their old fields and bytes.
        if (!InPlay(level.panel, level.header, character)) continue;
        if (const auto at = PanelPosition(level.panel, character))
            PlaceCharacter(shifted, character, ShiftedPosition(*at, dx, dy));
    }
    return shifted;
}

}  // namespace mossgrove
