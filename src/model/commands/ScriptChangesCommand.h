#pragma once
// A script's writes (a menu action or an event handler): every byte it
// changed, in one write and one step named after the action. Undo and redo
// show metatiles and patterns again when the script changed them.

#include "model/commands/RomWriteCommand.h"

#include <functional>

namespace mossgrove {

class ScriptChangesCommand final : public RomWriteCommand {
public:
    using ShowChanged = std::function<Result<void>()>;
    // `showChanged` is empty when nothing drawn from the ROM's graphics changed.
    ScriptChangesCommand(RomWriter& writer, const QString& step, std::vector<RomChange> changes, ShowChanged showChanged)
        : RomWriteCommand(writer, step, std::move(changes)), showChanged_(std::move(showChanged)) {}

protected:
    void Follow(bool) override {
        if (!showChanged_) return;
        // The bytes are back; only the pictures could not follow. Say so, keep the step.
        if (auto shown = showChanged_(); !shown.ok()) Writer().ReportFailure(shown.error());
    }

private:
    ShowChanged showChanged_;
};

}  // namespace mossgrove
