#include "views/canvas/BrushTool.h"

#include "model/EditorModel.h"
#include "views/canvas/LevelCanvas.h"
#include "views/widgets/ViewHost.h"

namespace mossgrove {

void BrushTool::Press(const CellInput& input) {
    canvas_.SetPainting(true);
    canvas_.Model().Document().BeginStroke();
    Move(input);
}

void BrushTool::Move(const CellInput& input) {
    if (!canvas_.Painting()) return;
    canvas_.Host().SetStatus(QStringLiteral("%1 x %2").arg(input.cell.x()).arg(input.cell.y()));
    // A one-cell stamp is the current tile, however that was chosen.
    const EditorModel& model = canvas_.Model();
    const Stamp stamp = model.CurrentStamp().IsSingle() ? Stamp(static_cast<std::uint8_t>(model.CurrentTile()))
                                                        : model.CurrentStamp();
    canvas_.Model().Document().SetCells(stamp.PlacedAt(input.cell), QStringLiteral("Paint"));
}

}  // namespace mossgrove
