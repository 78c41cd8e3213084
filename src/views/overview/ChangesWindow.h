#pragma once
// The "Changes" window: the levels and metatile entries of the open ROM that
// differ from the original (its oldest backup). A double-click on a level
// reads that level. It follows every write, and an undo writes too.

#include <QWidget>

class QLabel;
class QListWidget;
class QListWidgetItem;

namespace mossgrove {

class EditorModel;
class OriginalChanges;

class ChangesWindow : public QWidget {
    Q_OBJECT
public:
    // Level items carry their level number under this role; the others carry 0.
    static constexpr int kLevelRole = Qt::UserRole;

    ChangesWindow(EditorModel& model, OriginalChanges& changes, QWidget* parent);

    QLabel* Summary;
    QListWidget* List;

signals:
    // A double-click on a level: the user wants to read it.
    void levelChosen(int level);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ShowChanges();
    void ReadLevelOf(QListWidgetItem* item);

    EditorModel& model_;
    OriginalChanges& changes_;
};

}  // namespace mossgrove
