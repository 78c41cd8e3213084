#include "views/canvas/SelectTool.h"

#include "views/canvas/LevelCanvas.h"

namespace mossgrove {

void SelectTool::Press(const CellInput& input) {
    dragging_ = true;
    if (input.modifiers & Qt::ShiftModifier && !canvas_.Selection().isEmpty())
        canvas_.ExtendSelectionTo(input.cell);
    else
        canvas_.SelectTo(input.cell, input.cell);
}

void SelectTool::Move(const CellInput& input) {
    if (dragging_) canvas_.ExtendSelectionTo(input.cell);
}

void SelectTool::Release(const CellInput&) { dragging_ = false; }

// The selection itself stays for the next tool; Esc clears it on the canvas.
bool SelectTool::Cancel() {
    if (!dragging_) return false;
    dragging_ = false;
    return true;
}

}  // namespace mossgrove
