#pragma once
// Selecting: the left button drags a rectangle of cells; with Shift the
// selection grows from its first corner instead.

#include "views/canvas/CanvasTool.h"

namespace mossgrove {

class SelectTool : public CanvasTool {
public:
    using CanvasTool::CanvasTool;

    Qt::CursorShape Cursor() const override { return Qt::CrossCursor; }
    void Press(const CellInput& input) override;
    void Move(const CellInput& input) override;
    void Release(const CellInput& input) override;
    bool Cancel() override;

private:
    bool dragging_ = false;
};

}  // namespace mossgrove
