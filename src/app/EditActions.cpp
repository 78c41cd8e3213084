/*
 * Adds the Edit menu's clipboard items and a Shift Level submenu before a given item, plus a
 * Select All shortcut held by the window, and routes each one to the model, the canvas and the
 * status line. Copy turns the canvas selection into clipboard data. Cut copies first and then
 * clears the same selection in the model. Paste turns the clipboard back into a stamp and hands it
 * to the brush, so the map changes only on the next click. Every item starts disabled and follows
 * the ROM session's opened and closed signals.
 */
#include "app/EditActions.h"

#include "model/EditorModel.h"
#include "model/level/CellsClipboard.h"
#include "views/canvas/LevelCanvas.h"
#include "views/widgets/ViewHost.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

namespace mossgrove {

namespace {

// Each action is inserted before `before`, so successive calls keep their order in the menu; the
// menu owns the action.
QAction* AddItem(QMenu* menu, QAction* before, const QString& text, const QString& name, QKeySequence key) {
    auto* action = new QAction(text, menu);
    action->setObjectName(name);
    action->setShortcut(key);
    menu->insertAction(before, action);
    return action;
}

}  // namespace

EditActions::EditActions(EditorModel& model, ViewHost& host, LevelCanvas& canvas, QMenu* edit, QAction* before,
                         QWidget* window)
    : QObject(window), model_(model), host_(host), canvas_(canvas) {
    // The connects below index into this list, so its order is what ties each action to its
    // handler.
    QList<QAction*> editing = {
        AddItem(edit, before, QStringLiteral("Cut"), QStringLiteral("mnuCut"), QKeySequence::Cut),
        AddItem(edit, before, QStringLiteral("Copy"), QStringLiteral("mnuCopy"), QKeySequence::Copy),
        AddItem(edit, before, QStringLiteral("Paste"), QStringLiteral("mnuPaste"), QKeySequence::Paste),
        AddItem(edit, before, QStringLiteral("Delete"), QStringLiteral("mnuDelete"), QKeySequence(Qt::Key_Delete)),
    };
    connect(editing[0], &QAction::triggered, this, &EditActions::Cut);
    connect(editing[1], &QAction::triggered, this, &EditActions::Copy);
    connect(editing[2], &QAction::triggered, this, &EditActions::Paste);
    connect(editing[3], &QAction::triggered, this, &EditActions::Delete);

    auto* shift = new QMenu(QStringLiteral("Shift Level"), edit);
    shift->setObjectName(QStringLiteral("menuShiftLevel"));
    edit->insertMenu(before, shift);
    // The submenu joins the list, so it is enabled and disabled with the items.
    editing << shift->menuAction();
    const struct {
        const char* text;
        int dx, dy;
    } directions[] = {{"Left", -1, 0}, {"Right", 1, 0}, {"Up", 0, -1}, {"Down", 0, 1}};
    for (const auto& direction : directions) {
        const QString text = QString::fromLatin1(direction.text);
        QAction* action = shift->addAction(text);
        action->setObjectName(QStringLiteral("mnuShift") + text);
        const int dx = direction.dx, dy = direction.dy;
        // The direction's name is captured for the model and the status line; for example Up moves
        // by (0, -1).
        connect(action, &QAction::triggered, this, [this, dx, dy, text] { ShiftLevel(dx, dy, text); });
    }
    edit->insertSeparator(before);

    // Ctrl+A, in no menu: text boxes keep their own.
    auto* selectAll = new QAction(QStringLiteral("Select All"), window);
    selectAll->setObjectName(QStringLiteral("mnuSelectAll"));
    selectAll->setShortcut(QKeySequence::SelectAll);
    // The action is added to the window so its shortcut is live though no menu shows it, and it
    // joins the list to be disabled with the rest.
    window->addAction(selectAll);
    editing << selectAll;
    connect(selectAll, &QAction::triggered, this, &EditActions::SelectAll);

    // Like painting, only while a ROM is open.
    for (QAction* action : editing) action->setEnabled(false);
    const RomSession& session = model_.Session();
    // Both signals run the same check, so after either one the items match IsOpen(). The list is
    // captured by value because the local ends with the constructor.
    for (auto signal : {&RomSession::opened, &RomSession::closed})
        connect(&session, signal, this, [editing, &session] {
            for (QAction* action : editing) action->setEnabled(session.IsOpen());
        });
}

void EditActions::Copy() {
    // The status reports the stamp's size, for example "Copied 3 x 2 cells."
    const Stamp cells = canvas_.SelectedCells();
    QGuiApplication::clipboard()->setMimeData(CellsToMimeData(cells));
    host_.SetStatus(QStringLiteral("Copied %1 x %2 cells.").arg(cells.Width()).arg(cells.Height()));
}

void EditActions::Cut() {
    // This is checked before Copy, so an empty selection leaves the clipboard untouched.
    if (canvas_.Selection().isEmpty()) {
        host_.SetStatus(QStringLiteral("Nothing cut: select cells first (Tools > Select)."));
        return;
    }
    // The clipboard is filled before the cells are cleared, both from the same selection.
    Copy();
    model_.ClearCells(canvas_.Selection(), QStringLiteral("Cut"));
}

void EditActions::Delete() {
    if (canvas_.Selection().isEmpty()) {
        host_.SetStatus(QStringLiteral("Nothing deleted: select cells first (Tools > Select)."));
        return;
    }
    model_.ClearCells(canvas_.Selection(), QStringLiteral("Delete"));
}

void EditActions::Paste() {
    const auto pasted = CellsFromMimeData(QGuiApplication::clipboard()->mimeData());
    // The reader's own message completes the status line.
    if (!pasted.ok()) {
        host_.SetStatus(QStringLiteral("Nothing pasted: %1.").arg(pasted.error().message));
        return;
    }
    const Stamp& cells = pasted.value();
    // The map is not changed here: the stamp waits for the brush's next click.
    model_.SetStamp(cells);
    canvas_.SetTool(ToolKind::Brush);
    host_.SetStatus(QStringLiteral("Pasted %1 x %2 cells: click where their top-left cell goes (Esc cancels).")
                        .arg(cells.Width())
                        .arg(cells.Height()));
}

void EditActions::SelectAll() {
    // Selecting needs the Select tool, so the tool is switched before the whole level is selected.
    canvas_.SetTool(ToolKind::Select);
    canvas_.SelectAll();
}

void EditActions::ShiftLevel(int dx, int dy, const QString& direction) {
    model_.ShiftLevel(dx, dy, direction);
    canvas_.Redraw();
    // The name is lower-cased in the status, so "Left" gives "Level shifted left."
    host_.SetStatus(QStringLiteral("Level shifted %1.").arg(direction.toLower()));
}

}  // namespace mossgrove
