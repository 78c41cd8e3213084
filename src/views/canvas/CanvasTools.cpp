/*
 * Holds the tool table, built once on first call in Tools menu order. Each entry's make creates
 * that tool bound to a given canvas. CanvasToolOf looks an entry up by kind.
 */
#include "views/canvas/CanvasTools.h"

#include "views/canvas/BrushTool.h"
#include "views/canvas/FillTool.h"
#include "views/canvas/MoveCharactersTool.h"
#include "views/canvas/SelectTool.h"

#include <algorithm>

namespace mossgrove {

namespace {

// Gives every entry the same factory signature, whatever its tool class.
template <class Tool>
std::unique_ptr<CanvasTool> Make(LevelCanvas& canvas) {
    return std::make_unique<Tool>(canvas);
}

}  // namespace

const std::vector<CanvasToolEntry>& CanvasTools() {
    static const std::vector<CanvasToolEntry> tools = {
        {ToolKind::Brush, QStringLiteral("Brush"), QStringLiteral("mnuBrush"), Qt::Key_B, Make<BrushTool>},
        {ToolKind::Select, QStringLiteral("Select"), QStringLiteral("mnuSelect"), Qt::Key_R, Make<SelectTool>},
        {ToolKind::Fill, QStringLiteral("Fill"), QStringLiteral("mnuFill"), Qt::Key_F, Make<FillTool>},
        {ToolKind::MoveCharacters, QStringLiteral("Move Characters"), QStringLiteral("mnuMoveCharacters"), Qt::Key_M,
         Make<MoveCharactersTool>},
    };
    return tools;
}

const CanvasToolEntry& CanvasToolOf(ToolKind kind) {
    const auto& tools = CanvasTools();
    // The kind must be in the table: the found entry is dereferenced directly.
    return *std::find_if(tools.begin(), tools.end(), [kind](const CanvasToolEntry& entry) { return entry.kind == kind; });
}

}  // namespace mossgrove
