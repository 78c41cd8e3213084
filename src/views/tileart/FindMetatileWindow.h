#pragma once
// View > "Find Metatile...": every level and cell whose stored map holds the
// current metatile. A double-click reads that level and asks for the cell.
// The list follows the current metatile and every write while it is shown.

#include <QWidget>

class QLabel;
class QListWidget;
class QListWidgetItem;

namespace mossgrove {

class EditorModel;

class FindMetatileWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLevelRole = Qt::UserRole;
    static constexpr int kCellRole = Qt::UserRole + 1;

    FindMetatileWindow(EditorModel& model, QWidget* parent);

    QLabel* Summary;
    QListWidget* List;

    // Lists the cells again from the ROM as it is now.
    void Refresh();

signals:
    // A double-click on a place: the level to read and the cell (0..71, row by row) in it.
    void cellChosen(int level, int cell);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void RefreshIfShown();
    void Choose(QListWidgetItem* item);

    EditorModel& model_;
};

}  // namespace mossgrove
