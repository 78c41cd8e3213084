#pragma once
// Fill: the 4-connected area of equal metatiles under the click, set to the stamp.

#include "model/commands/CommandIds.h"
#include "model/commands/LevelStepCommand.h"

namespace mossgrove {

class FillCellsCommand final : public LevelStepCommand {
public:
    FillCellsCommand(LevelStepTarget& target, LevelSnapshot before, LevelSnapshot after)
        : LevelStepCommand(target, QStringLiteral("Fill"), std::move(before), std::move(after), Restores::Map) {}
    int id() const override { return ID_FillCells; }
};

}  // namespace mossgrove
