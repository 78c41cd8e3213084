#pragma once
// Edit > "Cut", "Copy", "Paste", "Delete" and "Shift Level": the level
// canvas's selection to and from the system clipboard, and the whole map moved
// one cell. Each change of the map is one undo step.

#include <QObject>

class QAction;
class QMenu;
class QWidget;

namespace mossgrove {

class EditorModel;
class LevelCanvas;
class ViewHost;

class EditActions : public QObject {
    Q_OBJECT
public:
    // Puts the items, then a separator, before `before` in `edit`.
    EditActions(EditorModel& model, ViewHost& host, LevelCanvas& canvas, QMenu* edit, QAction* before,
                QWidget* window);

    // Cut and Delete set the selected cells to 0, the value Blank Level writes.
    void Cut();
    void Copy();
    void Paste();
    void Delete();
    void SelectAll();
    // Moves the map by one cell (wrapping round) and the characters on the grid with it.
    void ShiftLevel(int dx, int dy, const QString& direction);

private:
    EditorModel& model_;
    ViewHost& host_;
    LevelCanvas& canvas_;
};

}  // namespace mossgrove
