#pragma once
// Builders for the window's standard controls at fixed client-area positions.

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace mossgrove {
class RomSession;
}

namespace mossgrove::controls {

// Calls `follow` with whether a ROM is open: now, and each time one is opened or
// closed, for as long as `context` lives (controls that only work on an open ROM).
void FollowOpenRom(const RomSession& session, QObject* context, const std::function<void(bool open)>& follow);

// A drop-down list that the mouse wheel changes only while it has the focus:
// a wheel turned to scroll past a header field must not pick another item, which
// the next "Write To Level" would store. It takes the focus by click or Tab, never
// by the wheel; an unfocused list ignores the wheel, so it goes on to the parent.
class DropDownList : public QComboBox {
    Q_OBJECT
public:
    explicit DropDownList(QWidget* parent = nullptr);

protected:
    void wheelEvent(QWheelEvent* event) override;
};

void SetColors(QWidget* widget, std::optional<QColor> back, std::optional<QColor> text = std::nullopt);
QFont SmallFont();

QLabel* Label(QWidget* parent, const QString& name, QRect geometry, const QString& text, QColor textColor,
              bool small = false);
QPushButton* Button(QWidget* parent, const QString& name, QRect geometry, const QString& text, QColor back);
QScrollBar* ScrollBar(QWidget* parent, const QString& name, QRect geometry, int minimum, int maximum,
                      int smallStep, int largeStep, int value);
QLineEdit* TextBox(QWidget* parent, const QString& name, QRect geometry, QColor back, QColor text);
QComboBox* List(QWidget* parent, const QString& name, QRect geometry, QColor back, QColor text,
                const std::vector<std::pair<QString, int>>& items);
template <typename Box = QCheckBox>
Box* CheckBox(QWidget* parent, const QString& name, QRect geometry, const QString& text, QColor back,
              std::optional<QColor> textColor = std::nullopt) {
    auto* box = new Box(text, parent);
    box->setObjectName(name);
    box->setGeometry(geometry);
    SetColors(box, back, textColor);
    return box;
}

}  // namespace mossgrove::controls
