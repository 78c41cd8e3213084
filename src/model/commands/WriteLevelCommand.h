#pragma once
// Write To Level #n: the map and the header built from the panel, written to
// level n's slots; undo and redo also put back the header the sprites follow
// and the level the document holds.

#include "model/commands/LevelStepTarget.h"
#include "model/commands/RomWriteCommand.h"

namespace mossgrove {

class WriteLevelCommand final : public RomWriteCommand {
public:
    struct Held {
        LevelHeader header;
        LevelSource source;
    };
    // `before` is what the document held before the write, `after` what it holds after.
    WriteLevelCommand(RomWriter& writer, LevelStepTarget& target, int level, RomOffset mapOffset,
                      RomOffset headerOffset, const LevelMap& map, Held before, Held after)
        : RomWriteCommand(writer, QStringLiteral("Write To Level #%1").arg(level),
                          {{mapOffset, {}, std::vector<std::uint8_t>(map.begin(), map.end())},
                           {headerOffset, {}, std::vector<std::uint8_t>(after.header.bytes.begin(), after.header.bytes.end())}}),
          target_(target),
          before_(std::move(before)),
          after_(std::move(after)) {}

    // The index of the map's change in Changes(); the header's follows it.
    static constexpr std::size_t kMapChange = 0;

protected:
    void Follow(bool forward) override {
        const Held& held = forward ? after_ : before_;
        target_.RestoreWritten(held.header, held.source);
    }

private:
    LevelStepTarget& target_;
    Held before_;
    Held after_;
};

}  // namespace mossgrove
