#pragma once
// The level canvas's tools, in the order of the Tools menu: each one's name,
// shortcut and how to make it. The canvas and the menu know a tool only from here.

#include "views/canvas/CanvasTool.h"

#include <QKeySequence>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace mossgrove {

struct CanvasToolEntry {
    ToolKind kind;
    QString text;        // the menu item's text
    QString objectName;  // the menu item's name
    QKeySequence shortcut;
    std::function<std::unique_ptr<CanvasTool>(LevelCanvas&)> make;
};

const std::vector<CanvasToolEntry>& CanvasTools();
const CanvasToolEntry& CanvasToolOf(ToolKind kind);

}  // namespace mossgrove
