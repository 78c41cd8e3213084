#pragma once
// The brush: the left button paints the current stamp, its top-left cell
// under the pointer, clipped at the level's edge. A press and the drag after
// it are one stroke, one undo step. With a 1x1 stamp this is plain painting
// with the current tile.

#include "views/canvas/CanvasTool.h"

namespace mossgrove {

class BrushTool : public CanvasTool {
public:
    using CanvasTool::CanvasTool;

    Qt::CursorShape Cursor() const override { return Qt::ArrowCursor; }
    void Press(const CellInput& input) override;
    void Move(const CellInput& input) override;
    void Release(const CellInput&) override { painting_ = false; }
    void RightPressed() override { painting_ = false; }
    // The stroke ends; Esc goes on to the selection and the stamp.
    bool Cancel() override {
        painting_ = false;
        return false;
    }
    bool InGesture() const override { return painting_; }
    // Where a stamp of several cells would land.
    void Paint(QPainter& painter) const override;

private:
    // From a left press to the next release or right press.
    bool painting_ = false;
};

}  // namespace mossgrove
