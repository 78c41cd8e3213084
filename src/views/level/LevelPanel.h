#pragma once
// The level selector, the read and write commands and the header panel.

#include "model/level/HeaderMapping.h"

#include <QCheckBox>
#include <QObject>

class QComboBox;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace mossgrove {

class EditorModel;
class FieldErrorPresenter;
class ViewHost;

// The "No balls" box: a right-button press makes it grey; a left click only
// ever toggles between clear and ticked (grey goes to clear).
class GreyableCheckBox : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;

protected:
    void nextCheckState() override;
    void mousePressEvent(QMouseEvent* event) override;
};

class LevelPanel : public QObject {
    Q_OBJECT
public:
    // A field that Write To Level rejects is shown by `fieldErrors`.
    LevelPanel(EditorModel& model, ViewHost& host, FieldErrorPresenter& fieldErrors, QWidget* client);

    QScrollBar* HScroll1;
    QPushButton* CMDlvlread;
    QPushButton* CMDlvlwrite;

    QLineEdit* InLevelMusic;
    QLineEdit* BallXSetting;
    QLineEdit* BallYSetting;
    QLineEdit* Ball2XSetting;
    QLineEdit* Ball2YSetting;
    QLineEdit* SnoopyXPos;
    QLineEdit* SnoopyYPos;
    QComboBox* NoOfBalls;
    QComboBox* Combo2;
    QLineEdit* PowerUpX;
    QLineEdit* PowerUpY;
    GreyableCheckBox* BallSkip;
    QCheckBox* SnoopyFl;
    QCheckBox* PwrUpOff;
    QCheckBox* BlankHeader;

    // Reads level 1..86 into the level document, fills the panel and repaints.
    // A failed read is reported and changes nothing.
    void ReadLevel(int level);
    // Checks every panel field first; only then writes the map and the header.
    // A rejected field is reported and focused, and nothing is written.
    void WriteLevel(int level);
    void HScroll1_Change();

    // The panel's values as the header mapping sees them, and back.
    PanelValues Values() const;
    void ShowValues(const PanelValues& values);
    QWidget* FieldWidget(PanelField field) const;

private:
    // Copies what the panel shows into the level document as the user edits it.
    void KeepDocumentInStep();
    // Shows the document's panel values after a read or an undo.
    void ShowDocument();

    EditorModel& model_;
    ViewHost& host_;
    FieldErrorPresenter& fieldErrors_;
    bool showing_ = false;
};

}  // namespace mossgrove
