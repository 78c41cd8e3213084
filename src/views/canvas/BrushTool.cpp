/*
 * Paints the current stamp in strokes. A press opens a stroke in the model, and every move while
 * painting_ is set paints at the pointer's cell. Paint outlines where a stamp of several cells
 * would land.
 */
#include "views/canvas/BrushTool.h"

#include "model/EditorModel.h"
#include "views/canvas/CanvasMarks.h"
#include "views/canvas/LevelCanvas.h"
#include "views/widgets/ViewHost.h"

namespace mossgrove {

void BrushTool::Press(const CellInput& input) {
    painting_ = true;
    // The stroke is opened before the first PaintAt, so the pressed cell shares one undo step with
    // the drag.
    canvas_.Model().BeginStroke();
    Move(input);
}

void BrushTool::Move(const CellInput& input) {
    if (!painting_) return;
    canvas_.Host().SetStatus(QStringLiteral("%1 x %2").arg(input.cell.x()).arg(input.cell.y()));
    canvas_.Model().PaintAt(input.cell);
}

void BrushTool::Paint(QPainter& painter) const {
    const Stamp& stamp = canvas_.Model().CurrentStamp();
    const std::optional<QPoint> at = canvas_.PointerCell();
    // Nothing is outlined for a 1x1 stamp, during a right-button capture, or when no pointer cell
    // is on the grid.
    if (stamp.IsSingle() || canvas_.Capturing() || !at) return;
    const GridGeometry grid = GridGeometry::LevelCanvas();
    OutlineRect(painter, grid.CellsToRect(QRect(*at, QSize(stamp.Width(), stamp.Height())).intersected(grid.Bounds())),
                kStampColor);
}

}  // namespace mossgrove
