#pragma once
// Delete: the selected cells set to 0, as Blank Level does.

#include "model/commands/CommandIds.h"
#include "model/commands/LevelStepCommand.h"

namespace mossgrove {

class DeleteCellsCommand final : public LevelStepCommand {
public:
    DeleteCellsCommand(LevelStepTarget& target, LevelSnapshot before, LevelSnapshot after)
        : LevelStepCommand(target, QStringLiteral("Delete"), std::move(before), std::move(after), Restores::Map) {}
    int id() const override { return ID_DeleteCells; }
};

}  // namespace mossgrove
