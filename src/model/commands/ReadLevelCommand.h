#pragma once
// Read Level #n: map, header and panel as level n holds them in the ROM.

#include "model/commands/CommandIds.h"
#include "model/commands/LevelStepCommand.h"

namespace mossgrove {

class ReadLevelCommand final : public LevelStepCommand {
public:
    ReadLevelCommand(LevelStepTarget& target, int level, LevelSnapshot before, LevelSnapshot after)
        : LevelStepCommand(target, QStringLiteral("Read Level #%1").arg(level), std::move(before), std::move(after),
                           Restores::Whole) {}
    int id() const override { return ID_ReadLevel; }
};

}  // namespace mossgrove
