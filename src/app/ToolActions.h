#pragma once
// The "Tools" menu: the level canvas's tool, one checked at a time, each with
// a one-letter shortcut (text boxes keep their letters).

#include "views/canvas/CanvasTool.h"

#include <QObject>
#include <map>

class QAction;
class QMenu;

namespace mossgrove {

class LevelCanvas;

class ToolActions : public QObject {
    Q_OBJECT
public:
    ToolActions(LevelCanvas& canvas, QMenu* toolsMenu, QObject* parent);

    QAction* Action(ToolKind kind) const { return actions_.at(kind); }

private:
    std::map<ToolKind, QAction*> actions_;
};

}  // namespace mossgrove
