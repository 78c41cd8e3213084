#pragma once
// Edit > "Replace Metatile...": every cell holding metatile A gets metatile B,
// in the level in memory or in all 86 levels stored in the ROM. The dialog
// says how many cells of how many levels will change before anything is done.

#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace mossgrove {

class EditorModel;
class ViewHost;

class ReplaceMetatileDialog : public QDialog {
    Q_OBJECT
public:
    ReplaceMetatileDialog(EditorModel& model, ViewHost& host, QWidget* parent);

    QSpinBox* From;
    QSpinBox* To;
    QRadioButton* InLevel;
    QRadioButton* InAllLevels;
    QLabel* Count;
    QPushButton* ReplaceButton;

    // Counts again from the level in memory or the stored maps.
    void UpdateCount();
    // Does the replacement; false when nothing was changed.
    bool Replace();

private:
    EditorModel& model_;
    ViewHost& host_;
};

}  // namespace mossgrove
