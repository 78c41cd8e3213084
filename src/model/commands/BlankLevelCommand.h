#pragma once
// Blank Level: the map cleared to the built-in floor; header and panel stay.

#include "model/commands/CommandIds.h"
#include "model/commands/LevelStepCommand.h"

namespace mossgrove {

class BlankLevelCommand final : public LevelStepCommand {
public:
    BlankLevelCommand(LevelStepTarget& target, LevelSnapshot before, LevelSnapshot after)
        : LevelStepCommand(target, QStringLiteral("Blank Level"), std::move(before), std::move(after), Restores::Map) {}
    int id() const override { return ID_BlankLevel; }
};

}  // namespace mossgrove
