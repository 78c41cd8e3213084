#pragma once
// Shift Level: the map moved one cell, wrapping round, and the characters'
// on-grid positions in the panel with it; undo puts both back.

#include "model/commands/CommandIds.h"
#include "model/commands/LevelStepCommand.h"

namespace mossgrove {

class ShiftLevelCommand final : public LevelStepCommand {
public:
    // `direction`: "Left", "Right", "Up" or "Down".
    ShiftLevelCommand(LevelStepTarget& target, const QString& direction, LevelSnapshot before, LevelSnapshot after)
        : LevelStepCommand(target, QStringLiteral("Shift Level ") + direction, std::move(before), std::move(after),
                           Restores::Whole) {}
    int id() const override { return ID_ShiftLevel; }
};

}  // namespace mossgrove
