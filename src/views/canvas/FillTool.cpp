/*
 * A press fills through the model in one call, limited to the selection when there is one.
 */
#include "views/canvas/FillTool.h"

#include "model/EditorModel.h"
#include "views/canvas/LevelCanvas.h"
#include "views/widgets/ViewHost.h"

namespace mossgrove {

void FillTool::Press(const CellInput& input) {
    const QRect selection = canvas_.Selection();
    // An empty selection means no limit: the fill may spread over the whole grid.
    const std::optional<QRect> limit = selection.isEmpty() ? std::nullopt : std::optional(selection);
    // A press outside a non-empty selection changes nothing and only shows a hint.
    if (limit && !limit->contains(input.cell)) {
        canvas_.Host().SetStatus(QStringLiteral("Click inside the selection to fill it."));
        return;
    }
    // With Shift, every cell holding the clicked metatile.
    canvas_.Model().FillAt(input.cell, input.modifiers & Qt::ShiftModifier, limit);
}

}  // namespace mossgrove
