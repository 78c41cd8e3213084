#include "views/canvas/FillTool.h"

#include "model/EditorModel.h"
#include "model/level/MapEdits.h"
#include "views/canvas/LevelCanvas.h"
#include "views/widgets/ViewHost.h"

namespace mossgrove {

void FillTool::Press(const CellInput& input) {
    const QRect selection = canvas_.Selection();
    const std::optional<QRect> limit = selection.isEmpty() ? std::nullopt : std::optional(selection);
    if (limit && !limit->contains(input.cell)) {
        canvas_.Host().SetStatus(QStringLiteral("Click inside the selection to fill it."));
        return;
    }
    LevelDocument& document = canvas_.Model().Document();
    // A one-cell stamp is the current tile, however that was chosen.
    const EditorModel& model = canvas_.Model();
    const Stamp stamp = model.CurrentStamp().IsSingle() ? Stamp(static_cast<std::uint8_t>(model.CurrentTile()))
                                                        : model.CurrentStamp();
    const bool replace = input.modifiers & Qt::ShiftModifier;
    const CellEdits edits = replace ? ReplaceAll(document.Map(), input.cell, stamp, limit)
                                    : FloodFill(document.Map(), input.cell, stamp, limit);
    if (replace)
        document.SetCells(edits, QStringLiteral("Replace"));
    else
        document.SetCells(edits, QStringLiteral("Fill"));
}

}  // namespace mossgrove
