#pragma once
// Cut: the selected cells, copied to the clipboard, set to 0 as Blank Level does.

#include "model/commands/CommandIds.h"
#include "model/commands/LevelStepCommand.h"

namespace mossgrove {

class CutCellsCommand final : public LevelStepCommand {
public:
    CutCellsCommand(LevelStepTarget& target, LevelSnapshot before, LevelSnapshot after)
        : LevelStepCommand(target, QStringLiteral("Cut"), std::move(before), std::move(after), Restores::Map) {}
    int id() const override { return ID_CutCells; }
};

}  // namespace mossgrove
