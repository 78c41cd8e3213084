#pragma once
// Move Level and Swap Levels: the stored maps and headers in their new order,
// in one write and one step.

#include "model/commands/RomWriteCommand.h"

namespace mossgrove {

class ReorderLevelsCommand final : public RomWriteCommand {
public:
    ReorderLevelsCommand(RomWriter& writer, const QString& step, std::vector<RomChange> changes)
        : RomWriteCommand(writer, step, std::move(changes)) {}
};

}  // namespace mossgrove
