#pragma once
// Edit > "Undo", "Redo" and "Undo History...": the menu side of the level
// document's undo stack. Failed steps are reported through the window.

#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QUndoView;
class QWidget;

namespace mossgrove {

class EditorModel;
class ViewHost;

class UndoActions : public QObject {
    Q_OBJECT
public:
    // Puts "Undo", "Redo" and a separator before `first` (the first item of
    // `edit`) and "Undo History..." at the end of `edit`; `window` owns all of them.
    UndoActions(EditorModel& model, ViewHost& host, QMenu* edit, QAction* first, QWidget* window);

    QAction* UndoAction() const { return undo_; }
    QAction* RedoAction() const { return redo_; }
    QAction* HistoryAction() const { return history_; }
    // The history window, once "Undo History..." has been chosen; null before.
    QWidget* HistoryWindow() const { return historyWindow_; }
    QUndoView* HistoryView() const { return historyView_; }

    void ShowHistory();

private:
    EditorModel& model_;
    QWidget* window_;
    QAction* undo_ = nullptr;
    QAction* redo_ = nullptr;
    QAction* history_ = nullptr;
    QPointer<QWidget> historyWindow_;
    QUndoView* historyView_ = nullptr;
};

}  // namespace mossgrove
