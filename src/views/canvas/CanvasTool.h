#pragma once
// A tool on the level canvas. The canvas turns the pointer and the keyboard
// into cells and hands them to the current tool, which edits through the
// level document (each gesture one undo step) and draws its own marks over
// the picture.

#include <QPainter>
#include <QPoint>
#include <QString>
#include <Qt>

namespace mossgrove {

class LevelCanvas;

enum class ToolKind { Brush, Select, Fill, MoveCharacters };

// One pointer event in cells: `cell` limited to the grid, `unclamped` as it
// lies (outside the grid while a button is held beyond the canvas).
struct CellInput {
    QPoint cell;
    QPoint unclamped;
    Qt::MouseButton button = Qt::NoButton;
    Qt::KeyboardModifiers modifiers;
};

class CanvasTool {
public:
    explicit CanvasTool(LevelCanvas& canvas) : canvas_(canvas) {}
    virtual ~CanvasTool() = default;
    CanvasTool(const CanvasTool&) = delete;
    CanvasTool& operator=(const CanvasTool&) = delete;

    virtual ToolKind Kind() const = 0;
    virtual Qt::CursorShape Cursor() const { return Qt::ArrowCursor; }

    virtual void Press(const CellInput& input) = 0;
    // Only while a button is held.
    virtual void Move(const CellInput&) {}
    virtual void Release(const CellInput&) {}
    // Esc, or another tool is chosen: a gesture under way stops. True when there was one.
    virtual bool Cancel() { return false; }
    // Marks over the picture, in its pixels.
    virtual void Paint(QPainter&) const {}

protected:
    LevelCanvas& canvas_;
};

}  // namespace mossgrove
