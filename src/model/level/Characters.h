#pragma once
// The characters a level's header puts on the map: the two balls, Snoopy and
// the power-up. Each has two position fields in the panel and two bytes in the
// header; the canvas draws the sprites from the header.

#include "model/level/LevelSnapshot.h"

#include <QPoint>
#include <QString>
#include <array>
#include <optional>
#include <string>

namespace mossgrove {

enum class Character { Ball2, Ball1, Snoopy, PowerUp };

// Topmost first, as the canvas draws them (ball 2 over ball 1 over Snoopy).
inline constexpr std::array<Character, 4> kCharacters = {Character::Ball2, Character::Ball1, Character::Snoopy,
                                                         Character::PowerUp};

// "Ball 2", "Ball 1", "Snoopy" or "Power-up".
QString CharacterName(Character character);

// The character's position as the panel gives it, when that is a cell of the grid.
std::optional<QPoint> PanelPosition(const PanelValues& panel, Character character);

// Whether the level the panel describes has the character in play: the balls
// when BallFlag is 128, ball 2 only with two balls (BallCount 96), Snoopy when
// SnoopyFlag is 128 and the power-up when PowerUpFlag is 128. A grey presence
// box keeps the flag of `header`, as a write does.
bool InPlay(const PanelValues& panel, const LevelHeader& header, Character character);

// The character put on `cell`: its panel fields and its header bytes.
void PlaceCharacter(LevelSnapshot& level, Character character, QPoint cell);

// The map moved by (dx, dy) cells, wrapping round at the edges, with the
// characters in play whose panel position is on the grid; the other header
// bytes and panel fields stay as they are.
LevelSnapshot ShiftedLevel(const LevelSnapshot& level, int dx, int dy);

}  // namespace mossgrove
