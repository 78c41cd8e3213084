#pragma once
// Replace Metatile in all levels: every stored map byte that holds one
// metatile gets another, and no other byte, in one write and one step.

#include "model/commands/CommandIds.h"
#include "model/commands/RomWriteCommand.h"
#include "model/tileart/MetatileUsage.h"

namespace mossgrove {

class ReplaceMetatileCommand final : public RomWriteCommand {
public:
    ReplaceMetatileCommand(RomWriter& writer, std::vector<ByteRun> runs)
        : RomWriteCommand(writer, QStringLiteral("Replace Metatile"), Changes(std::move(runs))) {}
    int id() const override { return ID_ReplaceMetatile; }

    // Reads the 86 maps at `mapBase` and writes `to` into every cell that holds
    // `from`, as one step; writes nothing (and leaves no step) when no cell does.
    static Result<void> Run(RomWriter& writer, RomOffset mapBase, int from, int to);

private:
    static std::vector<RomChange> Changes(std::vector<ByteRun> runs);
};

}  // namespace mossgrove
