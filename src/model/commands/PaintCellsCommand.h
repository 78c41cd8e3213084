#pragma once
// A paint stroke, from press to release: the cells it changed, as one step.

#include "model/commands/CommandIds.h"
#include "model/commands/LevelStepCommand.h"

namespace mossgrove {

class PaintCellsCommand final : public LevelStepCommand {
public:
    PaintCellsCommand(LevelStepTarget& target, LevelSnapshot before, LevelSnapshot after)
        : LevelStepCommand(target, QStringLiteral("Paint"), std::move(before), std::move(after), Restores::Map) {}
    int id() const override { return ID_PaintCells; }
};

}  // namespace mossgrove
