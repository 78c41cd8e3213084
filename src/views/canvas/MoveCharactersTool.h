#pragma once
// Moving the characters: dragging Snoopy, a ball or the power-up sets that
// character's two position fields in the header panel, as one undo step.
// While this tool is in use the canvas draws the sprites where the panel puts
// them. A drop off the grid is refused. From the keyboard, Space picks the
// character under the cursor up and a second Space puts it down.

#include "model/level/Characters.h"
#include "views/canvas/CanvasTool.h"

#include <optional>

namespace mossgrove {

class MoveCharactersTool : public CanvasTool {
public:
    using CanvasTool::CanvasTool;

    Qt::CursorShape Cursor() const override { return Qt::OpenHandCursor; }
    bool SpritesFollowPanel() const override { return true; }
    void Press(const CellInput& input) override;
    void Move(const CellInput& input) override;
    void Release(const CellInput& input) override;
    bool Cancel() override;
    void Paint(QPainter& painter) const override;
    void KeyApply(const CellInput& input) override;

private:
    void Drop(QPoint cell);

    std::optional<Character> grabbed_;
    QPoint target_;
};

}  // namespace mossgrove
