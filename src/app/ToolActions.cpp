#include "app/ToolActions.h"

#include "views/canvas/LevelCanvas.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace mossgrove {

ToolActions::ToolActions(LevelCanvas& canvas, QMenu* toolsMenu, QObject* parent) : QObject(parent) {
    struct Item {
        ToolKind kind;
        const char* text;
        const char* name;
        Qt::Key key;
    };
    const Item items[] = {
        {ToolKind::Brush, "Brush", "mnuBrush", Qt::Key_B},
        {ToolKind::Select, "Select", "mnuSelect", Qt::Key_R},
        {ToolKind::Fill, "Fill", "mnuFill", Qt::Key_F},
        {ToolKind::MoveCharacters, "Move Characters", "mnuMoveCharacters", Qt::Key_M},
    };
    auto* group = new QActionGroup(this);
    for (const Item& item : items) {
        QAction* action = toolsMenu->addAction(QString::fromLatin1(item.text));
        action->setObjectName(QString::fromLatin1(item.name));
        action->setShortcut(QKeySequence(item.key));
        action->setCheckable(true);
        action->setChecked(item.kind == canvas.Tool());
        group->addAction(action);
        const ToolKind kind = item.kind;
        connect(action, &QAction::triggered, &canvas, [&canvas, kind] { canvas.SetTool(kind); });
        actions_[kind] = action;
    }
    connect(&canvas, &LevelCanvas::toolChanged, this, [this](ToolKind kind) { actions_.at(kind)->setChecked(true); });
}

}  // namespace mossgrove
