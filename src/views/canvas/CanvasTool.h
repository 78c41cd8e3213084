#pragma once
// A tool on the level canvas. The canvas turns the pointer and the keyboard
// into cells and hands them to the current tool, which edits through the
// model's verbs (each gesture one undo step), keeps the state of its gesture
// and draws its own marks over the picture. A new tool is a class of its own
// and a line in CanvasTools.cpp, which lists them for the Tools menu.

#include <QPainter>
#include <QPoint>
#include <QString>
#include <Qt>
#include <compare>
#include <string_view>

namespace mossgrove {

class LevelCanvas;

// A tool's identity: the id its line in CanvasTools.cpp gives it. The tools
// that other commands choose (Paste takes the brush, Select All the
// selection) and the first one have a name here; a new tool needs none.
struct ToolKind {
    std::string_view id;

    auto operator<=>(const ToolKind&) const = default;

    static const ToolKind Brush, Select, Fill, MoveCharacters;
};
inline constexpr ToolKind ToolKind::Brush{"brush"};
inline constexpr ToolKind ToolKind::Select{"select"};
inline constexpr ToolKind ToolKind::Fill{"fill"};
inline constexpr ToolKind ToolKind::MoveCharacters{"move-characters"};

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

    virtual Qt::CursorShape Cursor() const { return Qt::ArrowCursor; }
    // Whether the canvas draws the sprites where the panel puts them while
    // this tool is in use, instead of where the header last read or written does.
    virtual bool SpritesFollowPanel() const { return false; }

    virtual void Press(const CellInput& input) = 0;
    // Only while a button is held.
    virtual void Move(const CellInput&) {}
    virtual void Release(const CellInput&) {}
    // A right press, which picks a metatile with every tool.
    virtual void RightPressed() {}
    // Esc, or another tool is chosen: a gesture under way stops. True when
    // there was one that Esc should end rather than go on to the selection.
    virtual bool Cancel() { return false; }
    // A left button gesture is under way.
    virtual bool InGesture() const { return false; }
    // Space or Enter at the keyboard's cell: a left click there, unless the tool says otherwise.
    virtual void KeyApply(const CellInput& input);
    // Marks over the picture, in its pixels.
    virtual void Paint(QPainter&) const {}

protected:
    LevelCanvas& canvas_;
};

}  // namespace mossgrove
