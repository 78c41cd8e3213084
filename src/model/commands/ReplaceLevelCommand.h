#pragma once
// Map, header and panel replaced at once under a name of the caller's.

#include "model/commands/CommandIds.h"
#include "model/commands/LevelStepCommand.h"

namespace mossgrove {

class ReplaceLevelCommand final : public LevelStepCommand {
public:
    ReplaceLevelCommand(LevelStepTarget& target, const QString& text, LevelSnapshot before, LevelSnapshot after)
        : LevelStepCommand(target, text, std::move(before), std::move(after), Restores::Whole) {}
    int id() const override { return ID_ReplaceLevel; }
};

}  // namespace mossgrove
