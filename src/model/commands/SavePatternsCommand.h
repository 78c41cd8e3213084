#pragma once
// Save Pattern (and Import Tiles): changed tile patterns, 16 bytes each in
// the game's format, as one step. Undo and redo show the changed art again.

#include "model/commands/RomWriteCommand.h"
#include "model/tileart/PatternCodec.h"

#include <functional>

namespace mossgrove {

class SavePatternsCommand final : public RomWriteCommand {
public:
    using ShowChanged = std::function<Result<void>()>;
    SavePatternsCommand(RomWriter& writer, const QString& text, const std::vector<PatternWrite>& writes,
                        ShowChanged showChanged)
        : RomWriteCommand(writer, text, Changes(writes)), showChanged_(std::move(showChanged)) {}

protected:
    void Follow(bool) override {
        // The bytes are back; only the pictures could not follow. Say so, keep the step.
        if (auto shown = showChanged_(); !shown.ok()) Writer().ReportFailure(shown.error());
    }

private:
    static std::vector<RomChange> Changes(const std::vector<PatternWrite>& writes) {
        std::vector<RomChange> changes;
        for (const PatternWrite& write : writes)
            changes.push_back({write.offset, {}, std::vector<std::uint8_t>(write.bytes.begin(), write.bytes.end())});
        return changes;
    }

    ShowChanged showChanged_;
};

}  // namespace mossgrove
