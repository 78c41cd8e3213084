#pragma once
// A character dragged on the canvas: its two position fields in the panel.

#include "model/commands/CommandIds.h"
#include "model/commands/LevelStepCommand.h"

namespace mossgrove {

class MoveCharacterCommand final : public LevelStepCommand {
public:
    // `character`: "Snoopy", "Ball 1", "Ball 2" or "Power-up".
    MoveCharacterCommand(LevelStepTarget& target, const QString& character, LevelSnapshot before, LevelSnapshot after)
        : LevelStepCommand(target, QStringLiteral("Move ") + character, std::move(before), std::move(after),
                           Restores::Whole) {}
    int id() const override { return ID_MoveCharacter; }
};

}  // namespace mossgrove
