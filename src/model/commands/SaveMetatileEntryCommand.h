#pragma once
// Save Selected Tile: the four tile numbers of one metatile's entry. Undo and
// redo show the changed metatiles again, with that metatile current and its
// entry, as the ROM now holds it, in the metatile editor.

#include "model/commands/RomWriteCommand.h"
#include "model/core/RomLayout.h"

#include <algorithm>
#include <array>
#include <functional>

namespace mossgrove {

class SaveMetatileEntryCommand final : public RomWriteCommand {
public:
    // Shows `entry`, what metatile `metatile`'s entry holds after an undo or redo, again.
    using ShowEntry = std::function<Result<void>(int metatile, const std::array<std::uint8_t, 4>& entry)>;
    SaveMetatileEntryCommand(RomWriter& writer, int metatile, const std::array<std::uint8_t, 4>& quadTiles,
                             ShowEntry showEntry)
        : RomWriteCommand(writer, QStringLiteral("Save Selected Tile"),
                          {{MetatileOffset(metatile), {}, std::vector<std::uint8_t>(quadTiles.begin(), quadTiles.end())}}),
          metatile_(metatile),
          showEntry_(std::move(showEntry)) {}

protected:
    void Follow(bool forward) override {
        const std::vector<std::uint8_t>& bytes = forward ? Changes().front().after : Changes().front().before;
        std::array<std::uint8_t, 4> entry{};
        std::copy_n(bytes.begin(), entry.size(), entry.begin());
        // The bytes are back; only the picture could not follow. Say so, keep the step.
        if (auto shown = showEntry_(metatile_, entry); !shown.ok()) Writer().ReportFailure(shown.error());
    }

private:
    int metatile_;
    ShowEntry showEntry_;
};

}  // namespace mossgrove
