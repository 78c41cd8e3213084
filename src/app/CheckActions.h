#pragma once
// View > "Level Check" and "Show Problems": the level check in the window.
// While the Level Check window is shown or Show Problems is on, the status
// line ends with the count of the canvas level's findings, the Level Overview
// marks each level with an error and Play says why the level cannot be
// finished; Show Problems outlines the cells with findings on the canvas.
// With both off the editor shows, says and reads exactly what it did before.

#include "model/rules/LevelChecker.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class QAction;
class QMenu;
class QWidget;

namespace mossgrove {

class EditorModel;
class LevelCanvas;
class LevelCheckPanel;
class PlayLevel;
class ViewActions;

class CheckActions : public QObject {
    Q_OBJECT
public:
    // Adds its items to the end of `viewMenu`. `showCount` puts the count at
    // the end of the status line (an empty text takes it away).
    CheckActions(EditorModel& model, LevelCanvas& canvas, ViewActions& view, PlayLevel& play, QMenu* viewMenu,
                 std::function<void(const QString&)> showCount, QWidget* window);

    // Where findings from another source join the rules' own.
    LevelChecker& Checker() { return *checker_; }
    // The Level Check window, once it was shown; null before.
    LevelCheckPanel* Panel() const;
    QAction* ShowProblems() const { return showProblems_; }

    void ShowPanel();
    // Whether the check shows anywhere: its window is shown or Show Problems is on.
    bool Active() const;
    // Why the level on the canvas cannot be finished, while the check is
    // active and the level has an error; empty otherwise.
    QString PlayNote() const;

signals:
    // A stored level was chosen in the window: read it, then put the cursor on the cell.
    void levelChosen(int level, std::optional<QPoint> cell);

private:
    // The count, the outlines and the overview's marks, after a change of the level or of Active().
    void Follow();
    void FollowActive();
    std::map<int, QString> ErrorMarks() const;

    EditorModel& model_;
    LevelCanvas& canvas_;
    ViewActions& view_;
    QWidget* window_;
    LevelChecker* checker_;
    QAction* showProblems_ = nullptr;
    QPointer<LevelCheckPanel> panel_;
    std::function<void(const QString&)> showCount_;
    bool wasActive_ = false;
};

}  // namespace mossgrove
