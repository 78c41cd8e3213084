/*
 * Builds the level header panel's widgets at fixed places on the client widget and keeps them and
 * the model's document in step both ways. Each edit sends every widget's value to the model
 * through SetHeaderFields; a replaced document comes back through ShowDocument and ShowValues,
 * with showing_ holding back the edits made while the widgets are set. The scroll bar selects the
 * level in the model, the Read and Write buttons act on the level it shows, and every field and
 * button is enabled only while a ROM is open. Read errors go to the host and write errors to the
 * field-error presenter.
 */
#include "views/level/LevelPanel.h"

#include "model/EditorModel.h"
#include "views/widgets/Controls.h"
#include "views/widgets/FieldErrorPresenter.h"
#include "views/widgets/ViewHost.h"

#include <QMouseEvent>
#include <utility>

namespace mossgrove {

namespace {
const QColor kLevelButtonBack(255, 192, 192);
const QColor kHeaderBack(192, 255, 192);
const QColor kHeaderText(0, 128, 0);

// Each text box and the panel value it holds, in the order a read fills them.
constexpr std::pair<QLineEdit* LevelPanel::*, std::string PanelValues::*> kTextBoxes[] = {
    {&LevelPanel::BallXSetting, &PanelValues::ballX},   {&LevelPanel::BallYSetting, &PanelValues::ballY},
    {&LevelPanel::Ball2XSetting, &PanelValues::ball2X}, {&LevelPanel::Ball2YSetting, &PanelValues::ball2Y},
    {&LevelPanel::PowerUpX, &PanelValues::powerUpX},    {&LevelPanel::PowerUpY, &PanelValues::powerUpY},
    {&LevelPanel::SnoopyXPos, &PanelValues::snoopyX},   {&LevelPanel::SnoopyYPos, &PanelValues::snoopyY},
    {&LevelPanel::InLevelMusic, &PanelValues::music},
};

// The return after the switch covers a state outside the three listed.
BoxState StateOf(const QCheckBox* box) {
    switch (box->checkState()) {
    case Qt::Unchecked: return BoxState::Clear;
    case Qt::PartiallyChecked: return BoxState::Grey;
    case Qt::Checked: return BoxState::Ticked;
    }
    return BoxState::Clear;
}

// The reverse of StateOf: Clear to unchecked, Grey to partly checked, anything else to checked.
void SetState(QCheckBox* box, BoxState state) {
    box->setCheckState(state == BoxState::Clear    ? Qt::Unchecked
                       : state == BoxState::Grey ? Qt::PartiallyChecked
                                                 : Qt::Checked);
}

// No selection, index -1, gives nullopt; otherwise the selected item's data, e.g. "2 Balls" gives
// 96. "(No Setting)" is a selected item with code 255, not nullopt.
std::optional<std::uint8_t> SelectedCode(const QComboBox* list) {
    if (list->currentIndex() < 0) return std::nullopt;
    return static_cast<std::uint8_t>(list->currentData().toInt());
}

void SelectCode(QComboBox* list, std::optional<std::uint8_t> code) {
    // nullopt clears the list; a code no item holds also clears it, since findData returns -1.
    list->setCurrentIndex(code ? list->findData(static_cast<int>(*code)) : -1);
}
}  // namespace

void GreyableCheckBox::nextCheckState() {
    // A click only switches between clear and ticked; a grey box clicked becomes clear, as its
    // state is not Unchecked.
    setCheckState(checkState() == Qt::Unchecked ? Qt::Checked : Qt::Unchecked);
}

void GreyableCheckBox::mousePressEvent(QMouseEvent* event) {
    // Right-click is the only way to grey the box; the event is taken so the base class does not
    // toggle it as well.
    if (event->button() == Qt::RightButton) {
        setCheckState(Qt::PartiallyChecked);
        event->accept();
        return;
    }
    QCheckBox::mousePressEvent(event);
}

LevelPanel::LevelPanel(EditorModel& model, ViewHost& host, FieldErrorPresenter& fieldErrors, QWidget* client)
    : QObject(client), model_(model), host_(host), fieldErrors_(fieldErrors) {
    using namespace controls;
    // The scroll bar runs from 1 to kLevelCount, and its value is the level that Read, Write and
    // SelectLevel use.
    HScroll1 = ScrollBar(client, QStringLiteral("HScroll1"), QRect(160, 24, 121, 25), 1, kLevelCount, 1, 5, 1);
    CMDlvlread = Button(client, QStringLiteral("CMDlvlread"), QRect(160, 48, 121, 25), QStringLiteral("Read Level #1"),
                        kLevelButtonBack);
    CMDlvlwrite = Button(client, QStringLiteral("CMDlvlwrite"), QRect(160, 72, 121, 25),
                         QStringLiteral("Write To Level #1"), kLevelButtonBack);

    // Where the original boxes are too small for their texts in this face they are
    // larger: the music hint takes two lines, the drop-down lists show "(No Setting)"
    // whole (the power-up's location moves right to make room), "No Snoopy (?)" fits.
    QLabel* musicLabel =
        Label(client, QStringLiteral("Label2"), QRect(8, 152, 81, 17), QStringLiteral("In-Level Music"), kHeaderText, true);
    InLevelMusic = TextBox(client, QStringLiteral("InLevelMusic"), QRect(88, 152, 33, 19), kHeaderBack, kHeaderText);
    QLabel* musicHint = Label(client, QStringLiteral("Label7"), QRect(120, 152, 161, 24),
                              QStringLiteral("< 3, 5, 19, 21, 23, 25, 27, 29, 31, 33, 35, 37"), kHeaderText, true);
    QLabel* ballLabel = Label(client, QStringLiteral("Label5"), QRect(8, 176, 81, 33),
                              QStringLiteral("Ball 1's Start position (in tiles)"), kHeaderText, true);
    BallXSetting = TextBox(client, QStringLiteral("BallXSetting"), QRect(88, 176, 33, 19), kHeaderBack, kHeaderText);
    BallYSetting = TextBox(client, QStringLiteral("BallYSetting"), QRect(120, 176, 33, 19), kHeaderBack, kHeaderText);
    QLabel* ball2Label =
        Label(client, QStringLiteral("Label6"), QRect(160, 176, 33, 17), QStringLiteral("Ball 2"), kHeaderText, true);
    Ball2XSetting = TextBox(client, QStringLiteral("Ball2XSetting"), QRect(192, 176, 33, 19), kHeaderBack, kHeaderText);
    Ball2YSetting = TextBox(client, QStringLiteral("Ball2YSetting"), QRect(224, 176, 33, 19), kHeaderBack, kHeaderText);
    QLabel* snoopyLabel = Label(client, QStringLiteral("Label9"), QRect(8, 200, 81, 25),
                                QStringLiteral("Snoopy's Start Position (in tiles)"), kHeaderText, true);
    SnoopyXPos = TextBox(client, QStringLiteral("SnoopyXPos"), QRect(88, 200, 33, 19), kHeaderBack, kHeaderText);
    SnoopyYPos = TextBox(client, QStringLiteral("SnoopyYPos"), QRect(120, 200, 33, 19), kHeaderBack, kHeaderText);
    // Not in the original layout: without it a screen reader has nothing to call the list by.
    QLabel* ballsLabel =
        Label(client, QStringLiteral("LabelBalls"), QRect(160, 200, 33, 17), QStringLiteral("Balls"), kHeaderText, true);
    // Each item carries the byte code SelectedCode returns and SelectCode finds it by.
    NoOfBalls = List(client, QStringLiteral("NoOfBalls"), QRect(192, 200, 87, 21), kHeaderBack, kHeaderText,
                     {{QStringLiteral("1 Ball"), 0}, {QStringLiteral("2 Balls"), 96}, {QStringLiteral("(No Setting)"), 255}});
    QLabel* powerUpLabel = Label(client, QStringLiteral("Label3"), QRect(8, 224, 81, 17), QStringLiteral("Level's Powerup"),
                                 kHeaderText, true);
    Combo2 = List(client, QStringLiteral("Combo2"), QRect(88, 224, 87, 21), kHeaderBack, kHeaderText,
                  {{QStringLiteral("Power"), 0}, {QStringLiteral("Freezer"), 1}, {QStringLiteral("(No Setting)"), 255}});
    QLabel* locationLabel = Label(client, QStringLiteral("Label8"), QRect(174, 224, 41, 33),
                                  QStringLiteral("Location (in tiles)"), kHeaderText, true);
    PowerUpX = TextBox(client, QStringLiteral("PowerUpX"), QRect(214, 224, 33, 19), kHeaderBack, kHeaderText);
    PowerUpY = TextBox(client, QStringLiteral("PowerUpY"), QRect(246, 224, 33, 19), kHeaderBack, kHeaderText);
    BallSkip = CheckBox<GreyableCheckBox>(client, QStringLiteral("BallSkip"), QRect(8, 248, 65, 17),
                                          QStringLiteral("No balls"), kHeaderBack, kHeaderText);
    SnoopyFl = CheckBox(client, QStringLiteral("SnoopyFl"), QRect(88, 248, 97, 17), QStringLiteral("No Snoopy (?)"),
                        kHeaderBack, kHeaderText);
    PwrUpOff = CheckBox(client, QStringLiteral("PwrUpOff"), QRect(192, 248, 81, 17), QStringLiteral("No powerup"),
                        kHeaderBack, kHeaderText);
    BlankHeader = CheckBox(client, QStringLiteral("BlankHeader"), QRect(8, 264, 105, 17),
                           QStringLiteral("Header is null"), kHeaderBack, kHeaderText);

    // Screen readers name each field as the labels beside it do. On Linux a drop-down
    // list is named after its current item, so a reader finds its label only through
    // the label's buddy; each label's buddy is the first field it stands for.
    HScroll1->setAccessibleName(QStringLiteral("Level number"));
    // The buddy is what lets a screen reader on Linux link a drop-down list to its label.
    musicLabel->setBuddy(InLevelMusic);
    ballLabel->setBuddy(BallXSetting);
    ball2Label->setBuddy(Ball2XSetting);
    snoopyLabel->setBuddy(SnoopyXPos);
    ballsLabel->setBuddy(NoOfBalls);
    powerUpLabel->setBuddy(Combo2);
    locationLabel->setBuddy(PowerUpX);
    InLevelMusic->setAccessibleDescription(musicHint->text());
    // Each field's accessible name comes from FieldName; the loop counts on PanelField running
    // from 0 to kPanelFieldCount - 1, and on FieldWidget giving a widget for each value.
    for (int field = 0; field < kPanelFieldCount; ++field) {
        const std::string_view name = FieldName(static_cast<PanelField>(field));
        FieldWidget(static_cast<PanelField>(field))
            ->setAccessibleName(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    }

    // The header fields too, like Read and Write: they edit a level of the open ROM.
    controls::FollowOpenRom(model_.Session(), this, [this](bool open) {
        CMDlvlread->setEnabled(open);
        CMDlvlwrite->setEnabled(open);
        for (int field = 0; field < kPanelFieldCount; ++field) FieldWidget(static_cast<PanelField>(field))->setEnabled(open);
        // BallSkip is cast so the braced list has the single type QCheckBox*.
        for (QCheckBox* box : {static_cast<QCheckBox*>(BallSkip), SnoopyFl, PwrUpOff, BlankHeader}) box->setEnabled(open);
    });
    connect(HScroll1, &QScrollBar::valueChanged, this, &LevelPanel::HScroll1_Change);
    // Read and Write act on the scroll bar's value at the time of the click, not on a stored
    // level.
    connect(CMDlvlread, &QPushButton::clicked, this, [this] { ReadLevel(HScroll1->value()); });
    connect(CMDlvlwrite, &QPushButton::clicked, this, [this] { WriteLevel(HScroll1->value()); });

    // Every text, list and box change sends the whole panel to the model, unless ShowValues is
    // setting the widgets.
    for (const auto& [box, text] : kTextBoxes)
        connect(this->*box, &QLineEdit::textChanged, this, &LevelPanel::KeepDocumentInStep);
    for (QComboBox* list : {NoOfBalls, Combo2})
        connect(list, &QComboBox::currentIndexChanged, this, &LevelPanel::KeepDocumentInStep);
    for (QCheckBox* box : {static_cast<QCheckBox*>(BallSkip), SnoopyFl, PwrUpOff, BlankHeader})
        connect(box, &QCheckBox::stateChanged, this, &LevelPanel::KeepDocumentInStep);
    connect(&model_.Document(), &LevelDocument::levelReplaced, this, &LevelPanel::ShowDocument);
    // The selector shows the selected level however it was chosen.
    connect(&model_, &EditorModel::levelSelected, HScroll1, &QScrollBar::setValue);
}

void LevelPanel::KeepDocumentInStep() {
    // While ShowValues sets the widgets each of their changes is skipped; it sends the result once
    // itself.
    if (!showing_) model_.SetHeaderFields(Values());
}

void LevelPanel::ShowDocument() {
    // When the widgets already match the document, e.g. after the panel's own edit reached it,
    // nothing is rewritten.
    if (Values() != model_.Document().Panel()) ShowValues(model_.Document().Panel());
}

void LevelPanel::HScroll1_Change() {
    // The model is told first; the button texts then name the same level, e.g. "Read Level #7".
    model_.SelectLevel(HScroll1->value());
    CMDlvlread->setText(QStringLiteral("Read Level #%1").arg(HScroll1->value()));
    CMDlvlwrite->setText(QStringLiteral("Write To Level #%1").arg(HScroll1->value()));
}

PanelValues LevelPanel::Values() const {
    PanelValues values;
    // The text boxes are read through the member pointers of kTextBoxes, one value each.
    for (const auto& [box, text] : kTextBoxes) values.*text = (this->*box)->text().toStdString();
    values.noOfBalls = SelectedCode(NoOfBalls);
    values.powerUpType = SelectedCode(Combo2);
    values.ballSkip = StateOf(BallSkip);
    values.snoopyFl = StateOf(SnoopyFl);
    values.pwrUpOff = StateOf(PwrUpOff);
    // Only a fully ticked BlankHeader counts as a null header.
    values.headerIsNull = BlankHeader->isChecked();
    return values;
}

void LevelPanel::ShowValues(const PanelValues& values) {
    // The widgets pass through mixed states while they are set; the document gets the end result.
    showing_ = true;
    BlankHeader->setChecked(values.headerIsNull);
    for (const auto& [box, text] : kTextBoxes) (this->*box)->setText(QString::fromStdString(values.*text));
    SetState(BallSkip, values.ballSkip);
    SetState(SnoopyFl, values.snoopyFl);
    SetState(PwrUpOff, values.pwrUpOff);
    SelectCode(Combo2, values.powerUpType);
    SelectCode(NoOfBalls, values.noOfBalls);
    showing_ = false;
    // Sent after showing_ is cleared, so the document holds what the widgets ended up showing,
    // e.g. a code no list item holds comes back as nullopt.
    model_.SetHeaderFields(Values());
}

QWidget* LevelPanel::FieldWidget(PanelField field) const {
    // The widget each panel field names; the check boxes are not panel fields and are not listed
    // here.
    switch (field) {
    case PanelField::BallXSetting: return BallXSetting;
    case PanelField::BallYSetting: return BallYSetting;
    case PanelField::NoOfBalls: return NoOfBalls;
    case PanelField::Ball2XSetting: return Ball2XSetting;
    case PanelField::Ball2YSetting: return Ball2YSetting;
    case PanelField::PowerUpX: return PowerUpX;
    case PanelField::PowerUpY: return PowerUpY;
    case PanelField::SnoopyXPos: return SnoopyXPos;
    case PanelField::SnoopyYPos: return SnoopyYPos;
    case PanelField::InLevelMusic: return InLevelMusic;
    case PanelField::Combo2: return Combo2;
    }
    return nullptr;
}

void LevelPanel::ReadLevel(int level) {
    // A failed read is reported through the host and leaves the widgets as they were.
    if (auto result = model_.ReadLevel(level); !result.ok()) host_.ReportError(result.error());
}

void LevelPanel::WriteLevel(int level) {
    // A failed write goes to the field-error presenter, which points at the fields named in the
    // error.
    if (auto written = model_.WriteLevel(level); !written.ok()) fieldErrors_.Show(written.error());
}

}  // namespace mossgrove
