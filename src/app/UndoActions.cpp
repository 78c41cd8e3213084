#include "app/UndoActions.h"

#include "model/EditorModel.h"
#include "views/widgets/ViewHost.h"

#include <QAction>
#include <QMenu>
#include <QUndoView>
#include <QVBoxLayout>

namespace mossgrove {

UndoActions::UndoActions(EditorModel& model, ViewHost& host, QMenu* edit, QAction* first, QWidget* window)
    : QObject(window), model_(model), window_(window) {
    QUndoStack& stack = model.UndoStack();
    // The stack's own actions keep "Undo <step>" and the enabled state up to
    // date; a trigger goes through the model, which first closes a stroke still held.
    // "Undo" and "Redo" with their mnemonics, then the step's name.
    undo_ = stack.createUndoAction(window, tr("&Undo"));
    redo_ = stack.createRedoAction(window, tr("&Redo"));
    disconnect(undo_, &QAction::triggered, &stack, nullptr);
    disconnect(redo_, &QAction::triggered, &stack, nullptr);
    connect(undo_, &QAction::triggered, &model, &EditorModel::Undo);
    connect(redo_, &QAction::triggered, &model, &EditorModel::Redo);
    undo_->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z)});
    redo_->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    edit->insertAction(first, undo_);
    edit->insertAction(first, redo_);
    edit->insertSeparator(first);

    history_ = edit->addAction(QStringLiteral("Undo History..."), this, &UndoActions::ShowHistory);

    connect(&model, &EditorModel::undoFailed, this, [&host](const OperationError& error) { host.ReportError(error); });
}

void UndoActions::ShowHistory() {
    if (!historyWindow_) {
        // A small window of its own, beside the editor and not blocking it.
        historyWindow_ = new QWidget(window_, Qt::Tool);
        historyWindow_->setObjectName(QStringLiteral("UndoHistory"));
        historyWindow_->setWindowTitle(QStringLiteral("Undo History"));
        historyView_ = new QUndoView(&model_.UndoStack(), historyWindow_);
        historyView_->setEmptyLabel(QStringLiteral("<as opened>"));
        auto* layout = new QVBoxLayout(historyWindow_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(historyView_);
        historyWindow_->resize(220, 260);
    }
    historyWindow_->show();
    historyWindow_->raise();
    historyWindow_->activateWindow();
}

}  // namespace mossgrove
