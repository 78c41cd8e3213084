/*
 * Builds the window's standard controls at fixed positions. Each builder creates the control as a
 * child of `parent`, sets its object name and geometry, colours it through SetColors, and returns
 * it for the caller to wire up. FollowOpenRom keeps a control in step with the ROM session.
 * DropDownList stops the mouse wheel from changing an unfocused list.
 */
#include "views/widgets/Controls.h"

#include "model/core/RomSession.h"

#include <QWheelEvent>

namespace mossgrove::controls {

// Strong focus lets the list take the focus by Tab or click but not by the wheel, so turning the
// wheel over it never focuses it.
DropDownList::DropDownList(QWidget* parent) : QComboBox(parent) { setFocusPolicy(Qt::StrongFocus); }

void DropDownList::wheelEvent(QWheelEvent* event) {
    if (!hasFocus()) {
        // Ignoring the event passes the wheel on to the parent, so a surrounding area still
        // scrolls and the selection stays as it was.
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

void FollowOpenRom(const RomSession& session, QObject* context, const std::function<void(bool open)>& follow) {
    // The immediate call sets the control's first state, so the caller needs no separate initial
    // check.
    follow(session.IsOpen());
    // Each lambda holds its own copy of `follow`, and the connection ends when `context` is
    // destroyed.
    QObject::connect(&session, &RomSession::opened, context, [follow] { follow(true); });
    QObject::connect(&session, &RomSession::closed, context, [follow] { follow(false); });
}

// A colour left empty keeps that part of the inherited palette as it was.
void SetColors(QWidget* widget, std::optional<QColor> back, std::optional<QColor> text) {
    QPalette palette = widget->palette();
    if (back) {
        // Setting Window, Button and Base together colours labels, buttons and edit fields alike.
        palette.setColor(QPalette::Window, *back);
        palette.setColor(QPalette::Button, *back);
        palette.setColor(QPalette::Base, *back);
        // Without auto-fill, a child widget does not paint its Window colour, and the parent would
        // show through.
        widget->setAutoFillBackground(true);
    }
    if (text) {
        palette.setColor(QPalette::WindowText, *text);
        palette.setColor(QPalette::ButtonText, *text);
        palette.setColor(QPalette::Text, *text);
    }
    widget->setPalette(palette);
}

QFont SmallFont() {
    QFont font(QStringLiteral("Sans Serif"));
    // Pixel size rather than point size keeps the text the same height on every screen density.
    font.setPixelSize(8);
    return font;
}

QLabel* Label(QWidget* parent, const QString& name, QRect geometry, const QString& text, QColor textColor,
              bool small) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    SetColors(label, std::nullopt, textColor);
    // Small labels wrap and start at the top-left, so longer text fills their fixed box downward.
    if (small) {
        label->setFont(SmallFont());
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    return label;
}

QPushButton* Button(QWidget* parent, const QString& name, QRect geometry, const QString& text, QColor back) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    SetColors(button, back);
    return button;
}

QScrollBar* ScrollBar(QWidget* parent, const QString& name, QRect geometry, int minimum, int maximum,
                      int smallStep, int largeStep, int value) {
    auto* bar = new QScrollBar(Qt::Horizontal, parent);
    bar->setObjectName(name);
    bar->setGeometry(geometry);
    bar->setRange(minimum, maximum);
    bar->setSingleStep(smallStep);
    bar->setPageStep(largeStep);
    bar->setValue(value);
    // QScrollBar inverts its controls by default, so Left would step up on a
    // horizontal bar; these bars pick numbers, and Left/Right must go down/up.
    bar->setInvertedControls(false);
    // A keyboard user reaches them by Tab and steps them with the arrow keys.
    bar->setFocusPolicy(Qt::StrongFocus);
    return bar;
}

QLineEdit* TextBox(QWidget* parent, const QString& name, QRect geometry, QColor back, QColor text) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setGeometry(geometry);
    SetColors(box, back, text);
    return box;
}

QComboBox* List(QWidget* parent, const QString& name, QRect geometry, QColor back, QColor text,
                const std::vector<std::pair<QString, int>>& items) {
    auto* list = new DropDownList(parent);
    list->setObjectName(name);
    list->setGeometry(geometry);
    SetColors(list, back, text);
    // Each item keeps its code as item data, so the caller reads the code of the chosen item and
    // not its text.
    for (const auto& [itemText, code] : items) list->addItem(itemText, code);
    list->setCurrentIndex(-1);  // adding the first item selected it
    return list;
}

}  // namespace mossgrove::controls

