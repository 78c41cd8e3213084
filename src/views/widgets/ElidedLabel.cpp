/*
 * Paints its text on one line and cuts it with an ellipsis to fit the text area. FollowText
 * updates the elided state and the tooltip, and repaints, after a new text, a resize or a font
 * change.
 */
#include "views/widgets/ElidedLabel.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace mossgrove {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {}

void ElidedLabel::SetText(const QString& text) {
    setText(text);
    FollowText();
}

namespace {
// One line: whatever breaks the text shows as a space.
QString OneLine(QString text) {
    return text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
}
}  // namespace

int ElidedLabel::EffectiveIndent() const {
    // As QLabel's own: half an "x" inside a frame, unless an indent was set.
    if (indent() >= 0) return indent();
    return frameWidth() > 0 ? fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 : 0;
}

QRect ElidedLabel::TextArea() const {
    // The margin is taken off every side, but the indent only on the left.
    return contentsRect().adjusted(margin() + EffectiveIndent(), margin(), -margin(), -margin());
}

QString ElidedLabel::Shown() const {
    // Clamping to zero keeps a label too narrow for its margins from passing a negative width.
    return fontMetrics().elidedText(OneLine(text()), Qt::ElideRight, std::max(0, TextArea().width()));
}

void ElidedLabel::FollowText() {
    const bool elided = Shown() != OneLine(text());
    // The tooltip changes only when the elided state flips or the text changed while cut. When the
    // text fits, the tooltip is cleared.
    if (elided != elided_ || (elided && toolTip() != text())) setToolTip(elided ? text() : QString());
    elided_ = elided;
    update();
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawFrame(&painter);
    style()->drawItemText(&painter, TextArea(), static_cast<int>(alignment() | Qt::TextSingleLine), palette(), isEnabled(),
                          Shown(), foregroundRole());
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    FollowText();
}

void ElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) FollowText();
}

}  // namespace mossgrove
