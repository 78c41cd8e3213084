#pragma once
// Shift+Fill: every cell holding the clicked metatile, set to the stamp.

#include "model/commands/CommandIds.h"
#include "model/commands/LevelStepCommand.h"

namespace mossgrove {

class ReplaceTilesCommand final : public LevelStepCommand {
public:
    ReplaceTilesCommand(LevelStepTarget& target, LevelSnapshot before, LevelSnapshot after)
        : LevelStepCommand(target, QStringLiteral("Replace"), std::move(before), std::move(after), Restores::Map) {}
    int id() const override { return ID_ReplaceTiles; }
};

}  // namespace mossgrove
