#pragma once
// Save Selected Tile: the four tile numbers of one metatile's entry. Undo and
// redo show the changed metatiles again.

#include "model/commands/CommandIds.h"
#include "model/commands/RomWriteCommand.h"
#include "model/core/RomLayout.h"

#include <array>
#include <functional>

namespace mossgrove {

class SaveMetatileEntryCommand final : public RomWriteCommand {
public:
    using ShowChanged = std::function<std::optional<OperationError>()>;
    SaveMetatileEntryCommand(RomWriter& writer, int metatile, const std::array<std::uint8_t, 4>& quadTiles,
                             ShowChanged showChanged)
        : RomWriteCommand(writer, QStringLiteral("Save Selected Tile"),
                          {{MetatileOffset(metatile), {}, std::vector<std::uint8_t>(quadTiles.begin(), quadTiles.end())}}),
          showChanged_(std::move(showChanged)) {}
    int id() const override { return ID_SaveMetatileEntry; }

protected:
    void Follow(bool) override {
        // The bytes are back; only the picture could not follow. Say so, keep the step.
        if (auto error = showChanged_()) Writer().ReportFailure(*error);
    }

private:
    ShowChanged showChanged_;
};

}  // namespace mossgrove
