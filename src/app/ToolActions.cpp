/*
 * Builds one checkable Tools menu item per CanvasTools() entry, all in one exclusive action group,
 * and keeps the checked item and the canvas's tool in step whichever side changes first.
 */
#include "app/ToolActions.h"

#include "views/canvas/CanvasTools.h"
#include "views/canvas/LevelCanvas.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace mossgrove {

ToolActions::ToolActions(LevelCanvas& canvas, QMenu* toolsMenu, QObject* parent) : QObject(parent) {
    auto* group = new QActionGroup(this);
    for (const CanvasToolEntry& item : CanvasTools()) {
        QAction* action = toolsMenu->addAction(item.text);
        action->setObjectName(item.objectName);
        action->setShortcut(item.shortcut);
        action->setCheckable(true);
        action->setChecked(item.kind == canvas.Tool());
        group->addAction(action);
        const ToolKind kind = item.kind;
        // Captures the kind by value, so each item sets its own tool.
        connect(action, &QAction::triggered, &canvas, [&canvas, kind] { canvas.SetTool(kind); });
        actions_[kind] = action;
    }
    // Checking an item in the exclusive group unchecks the one checked before.
    connect(&canvas, &LevelCanvas::toolChanged, this, [this](ToolKind kind) { actions_.at(kind)->setChecked(true); });
}

}  // namespace mossgrove
