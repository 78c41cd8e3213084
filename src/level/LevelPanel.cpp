/*
 * Builds the level panel's controls on the client widget and wires them: the scroll bar picks a
 * level, its changes relabel the read and write buttons, and a click on either button calls
 * ReadLevel or WriteLevel with the scroll bar's value at that moment. The header fields are text
 * boxes, lists of text paired with a byte value, and check boxes. The "No balls" box is a
 * GreyableCheckBox, which a right click sets to partially checked. All the fields share one green
 * back colour and text colour.
 */
#include "level/LevelPanel.h"

#include "canvas/LevelCanvas.h"
#include "ui/Controls.h"
#include "ui/MainEditor.h"

#include <QMouseEvent>

namespace mossgrove {

namespace {
// Shared by the Read and Write buttons only; the header fields use the two colours below.
const QColor kLevelButtonBack(255, 192, 192);
const QColor kHeaderBack(192, 255, 192);
const QColor kHeaderText(0, 128, 0);
}  // namespace

// A left click only moves between checked and unchecked, never into the partial state. A partially
// checked box is not Unchecked, so a click turns it unchecked.
void GreyableCheckBox::nextCheckState() {
    setCheckState(checkState() == Qt::Unchecked ? Qt::Checked : Qt::Unchecked);
}

// A right press sets the partial state and is accepted here without reaching QCheckBox, so it
// starts no click and nextCheckState does not run; every other button gets the normal handling.
void GreyableCheckBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        setCheckState(Qt::PartiallyChecked);
        event->accept();
        return;
    }
    QCheckBox::mousePressEvent(event);
}

// The editor is the QObject parent, so the panel goes when the editor does; the widgets are
// created on `client`.
LevelPanel::LevelPanel(MainEditor& editor, QWidget* client) : QObject(&editor), editor_(editor) {
    using namespace controls;
    // The button texts below start at #1, and HScroll1_Change keeps them in step with every later
    // change of this bar.
    HScroll1 = ScrollBar(client, QStringLiteral("HScroll1"), QRect(160, 24, 121, 25), 1, kLevelCount, 1, 5, 1);
    CMDlvlread = Button(client, QStringLiteral("CMDlvlread"), QRect(160, 48, 121, 25), QStringLiteral("Read Level #1"),
                        kLevelButtonBack);
    CMDlvlwrite = Button(client, QStringLiteral("CMDlvlwrite"), QRect(160, 72, 121, 25),
                         QStringLiteral("Write To Level #1"), kLevelButtonBack);

    Label(client, QStringLiteral("Label2"), QRect(8, 152, 81, 17), QStringLiteral("In-Level Music"), kHeaderText, true);
    InLevelMusic = TextBox(client, QStringLiteral("InLevelMusic"), QRect(88, 152, 33, 19), kHeaderBack, kHeaderText);
    Label(client, QStringLiteral("Label7"), QRect(120, 152, 161, 17),
          QStringLiteral("< 3, 5, 19, 21, 23, 25, 27, 29, 31, 33, 35, 37"), kHeaderText, true);
    Label(client, QStringLiteral("Label5"), QRect(8, 176, 81, 33), QStringLiteral("Ball 1's Start position (in tiles)"),
          kHeaderText, true);
    BallXSetting = TextBox(client, QStringLiteral("BallXSetting"), QRect(88, 176, 33, 19), kHeaderBack, kHeaderText);
    BallYSetting = TextBox(client, QStringLiteral("BallYSetting"), QRect(120, 176, 33, 19), kHeaderBack, kHeaderText);
    Label(client, QStringLiteral("Label6"), QRect(160, 176, 33, 17), QStringLiteral("Ball 2"), kHeaderText, true);
    Ball2XSetting = TextBox(client, QStringLiteral("Ball2XSetting"), QRect(192, 176, 33, 19), kHeaderBack, kHeaderText);
    Ball2YSetting = TextBox(client, QStringLiteral("Ball2YSetting"), QRect(224, 176, 33, 19), kHeaderBack, kHeaderText);
    Label(client, QStringLiteral("Label9"), QRect(8, 200, 81, 25), QStringLiteral("Snoopy's Start Position (in tiles)"),
          kHeaderText, true);
    SnoopyXPos = TextBox(client, QStringLiteral("SnoopyXPos"), QRect(88, 200, 33, 19), kHeaderBack, kHeaderText);
    SnoopyYPos = TextBox(client, QStringLiteral("SnoopyYPos"), QRect(120, 200, 33, 19), kHeaderBack, kHeaderText);
    // Each item pairs the text shown with a byte value; TwoBallsSelected goes by the text, not the
    // value.
    NoOfBalls = List(client, QStringLiteral("NoOfBalls"), QRect(192, 200, 65, 21), kHeaderBack, kHeaderText,
                     {{QStringLiteral("1 Ball"), 0}, {QStringLiteral("2 Balls"), 96}, {QStringLiteral("(No Setting)"), 255}});
    Label(client, QStringLiteral("Label3"), QRect(8, 224, 81, 17), QStringLiteral("Level's Powerup"), kHeaderText, true);
    Combo2 = List(client, QStringLiteral("Combo2"), QRect(88, 224, 65, 21), kHeaderBack, kHeaderText,
                  {{QStringLiteral("Power"), 0}, {QStringLiteral("Freezer"), 1}, {QStringLiteral("(No Setting)"), 255}});
    Label(client, QStringLiteral("Label8"), QRect(152, 224, 41, 33), QStringLiteral("Location (in tiles)"), kHeaderText,
          true);
    PowerUpX = TextBox(client, QStringLiteral("PowerUpX"), QRect(192, 224, 33, 19), kHeaderBack, kHeaderText);
    PowerUpY = TextBox(client, QStringLiteral("PowerUpY"), QRect(224, 224, 33, 19), kHeaderBack, kHeaderText);
    // The only check box of the greyable kind, so only "No balls" can be set to the partial state
    // by a right click.
    BallSkip = CheckBox<GreyableCheckBox>(client, QStringLiteral("BallSkip"), QRect(8, 248, 65, 17),
                                          QStringLiteral("No balls"), kHeaderBack, kHeaderText);
    SnoopyFl = CheckBox(client, QStringLiteral("SnoopyFl"), QRect(88, 248, 89, 17), QStringLiteral("No Snoopy (?)"),
                        kHeaderBack, kHeaderText);
    PwrUpOff = CheckBox(client, QStringLiteral("PwrUpOff"), QRect(192, 248, 81, 17), QStringLiteral("No powerup"),
                        kHeaderBack, kHeaderText);
    BlankHeader = CheckBox(client, QStringLiteral("BlankHeader"), QRect(8, 264, 105, 17),
                           QStringLiteral("Header is null"), kHeaderBack, kHeaderText);

    connect(HScroll1, &QScrollBar::valueChanged, this, &LevelPanel::HScroll1_Change);
    // The lambdas read HScroll1 when the button is clicked, not when they are connected.
    connect(CMDlvlread, &QPushButton::clicked, this, [this] { ReadLevel(HScroll1->value()); });
    connect(CMDlvlwrite, &QPushButton::clicked, this, [this] { WriteLevel(HScroll1->value()); });
}

void LevelPanel::HScroll1_Change() {
    CMDlvlread->setText(QStringLiteral("Read Level #%1").arg(HScroll1->value()));
    CMDlvlwrite->setText(QStringLiteral("Write To Level #%1").arg(HScroll1->value()));
}

// Compares the shown text, so renaming the "2 Balls" item in the constructor changes what this
// returns.
bool LevelPanel::TwoBallsSelected() const { return NoOfBalls->currentText() == QStringLiteral("2 Balls"); }

void LevelPanel::ReadLevel(int level) {
    // Filled in with the header panel mapping.
    (void)level;
}

void LevelPanel::WriteLevel(int level) {
    (void)level;
}

}  // namespace mossgrove
