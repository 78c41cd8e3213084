#pragma once
// The "Level Check" window: the findings of the level on the canvas, errors
// first, kept up to date as the level changes; or, with "All Levels", those of
// every level stored in the ROM, grouped by level. A double-click or Enter on
// a finding asks for its cell (and, for a stored level, that level to be read
// first). It only reads the model; the window around it does the rest.

#include "model/rules/LevelCheck.h"

#include <QWidget>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace mossgrove {

class EditorModel;
class LevelChecker;

class LevelCheckPanel : public QWidget {
    Q_OBJECT
public:
    // Every row carries its level; a finding's row its cell too, when it has one.
    static constexpr int kLevelRole = Qt::UserRole;
    static constexpr int kCellRole = Qt::UserRole + 1;
    // The columns of a finding's row.
    enum Column { SeverityColumn, CellColumn, MessageColumn, RuleColumn };

    LevelCheckPanel(const EditorModel& model, const LevelChecker& checker, QWidget* parent);

    QCheckBox* AllLevels;
    QLabel* Summary;
    QTreeWidget* List;

    // The findings listed now, in the order of their rows.
    const std::vector<Finding>& Listed() const { return listed_; }
    // Lists the findings again, as they are now.
    void Refresh();

signals:
    // A finding of the level on the canvas was chosen: its cell.
    void cellChosen(QPoint cell);
    // A stored level or one of its findings was chosen: read that level, then go to the cell.
    void levelChosen(int level, std::optional<QPoint> cell);
    // The window was shown or hidden.
    void shownChanged(bool shown);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RefreshIfShowing(bool allLevels);
    void ListCanvasLevel();
    void ListStoredLevels();
    QTreeWidgetItem* FindingRow(const Finding& finding, QTreeWidgetItem* group);
    void Choose(QTreeWidgetItem* item);

    const EditorModel& model_;
    const LevelChecker& checker_;
    std::vector<Finding> listed_;
};

}  // namespace mossgrove
