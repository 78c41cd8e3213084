#pragma once
// Replace Metatile in all levels: every stored map byte that holds one
// metatile gets another, and no other byte, in one write and one step. The
// level in memory is replaced in the same step, so the canvas and a later
// Write To Level agree with the ROM.

#include "model/commands/LevelStepTarget.h"
#include "model/commands/RomWriteCommand.h"
#include "model/tileart/MetatileUsage.h"

namespace mossgrove {

class ReplaceMetatileCommand final : public RomWriteCommand {
public:
    // The level in memory before and after the replacement.
    struct LevelInMemory {
        LevelStepTarget& target;
        LevelMap before;
        LevelMap after;
        LevelSource source;
    };

    ReplaceMetatileCommand(RomWriter& writer, std::vector<ByteRun> runs, LevelInMemory level)
        : RomWriteCommand(writer, QStringLiteral("Replace Metatile"), Changes(std::move(runs))),
          level_(std::move(level)) {}

    // Reads the 86 maps at `mapBase` and writes `to` into every cell that holds
    // `from`, as one step with `level`'s change; writes nothing (and leaves no
    // step) when no stored cell holds `from`. True when it wrote; the caller
    // then shows `level.after`.
    static Result<bool> Run(RomWriter& writer, RomOffset mapBase, int from, int to, LevelInMemory level);

protected:
    void Follow(bool forward) override {
        if (level_.before != level_.after) level_.target.RestoreMap(forward ? level_.after : level_.before, level_.source);
    }

private:
    static std::vector<RomChange> Changes(std::vector<ByteRun> runs);

    LevelInMemory level_;
};

}  // namespace mossgrove
