#pragma once
// Filling: a left click fills the 4-connected area of equal metatiles under
// the pointer with the current stamp, tiled from the clicked cell; inside the
// selection only when there is one. Shift+click replaces every cell holding
// that metatile instead.

#include "views/canvas/CanvasTool.h"

namespace mossgrove {

class FillTool : public CanvasTool {
public:
    using CanvasTool::CanvasTool;

    Qt::CursorShape Cursor() const override { return Qt::PointingHandCursor; }
    void Press(const CellInput& input) override;
};

}  // namespace mossgrove
