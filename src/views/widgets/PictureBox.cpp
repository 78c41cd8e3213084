#include "views/widgets/PictureBox.h"

#include "model/canvas/ZoomMapping.h"
#include "views/widgets/PictureAccessible.h"

#include <QAccessible>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace mossgrove {

PictureBox::PictureBox(QWidget* parent, const QString& name, QRect geometry, QColor background)
    : QWidget(parent), image_(geometry.size(), QImage::Format_RGB32), background_(background) {
    setObjectName(name);
    setGeometry(geometry);
    setAttribute(Qt::WA_OpaquePaintEvent);
    Clear();
}

void PictureBox::Clear() {
    image_.fill(background_);
    update();
}

void PictureBox::SetZoom(int zoom) {
    zoom_ = ClampZoom(zoom);
    update();
}

void PictureBox::SetOverlay(Overlay overlay, int layer) {
    overlays_[layer] = std::move(overlay);
    update();
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(rect(), image_);
    if (overlays_.empty()) return;
    painter.scale(zoom_, zoom_);
    for (const auto& [layer, overlay] : overlays_) {
        painter.save();
        overlay(painter);
        painter.restore();
    }
}

// The window passes a child widget its position rounded to whole logical
// pixels, which on a scaled screen moves a press on the right or lower half of
// a pixel into the next one. The position in the window keeps the fraction; an
// event sent to the widget directly carries its own position there instead.
QPointF PictureBox::PointerPosition(const QMouseEvent* event) const {
    const QPointF precise = event->scenePosition() - mapTo(window(), QPointF(0, 0));
    const QPointF rounding = precise - event->position();
    return std::abs(rounding.x()) <= 0.5 && std::abs(rounding.y()) <= 0.5 ? precise : event->position();
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    modifiers_ = event->modifiers();
    emit mousePressed(event->button(), UnzoomedPosition(PointerPosition(event), zoom_));
}

void PictureBox::mouseMoveEvent(QMouseEvent* event) {
    modifiers_ = event->modifiers();
    emit mouseMoved(UnzoomedPosition(PointerPosition(event), zoom_));
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    modifiers_ = event->modifiers();
    emit mouseReleased(event->button(), UnzoomedPosition(PointerPosition(event), zoom_));
}

void PictureBox::DescribeSelf(const QString& name, std::function<QString()> value) {
    // Before the name: naming announces it, which already builds the interface.
    PictureAccessible::Install();
    value_ = std::move(value);
    setAccessibleName(name);
}

void PictureBox::AnnounceValue() {
    if (!value_) return;
    const QString value = value_();
    emit valueAnnounced(value);
    if (!QAccessible::isActive()) return;
    QAccessibleValueChangeEvent event(this, value);
    QAccessible::updateAccessibility(&event);
}

void PictureBox::keyPressEvent(QKeyEvent* event) {
    if (keyHandler_ && keyHandler_(*event)) return;
    QWidget::keyPressEvent(event);
}

// Overlays may show where the keyboard is.
void PictureBox::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void PictureBox::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

ColorPanel::ColorPanel(QWidget* parent, QRect geometry, QColor border, QColor fill)
    : QWidget(parent), border_(border), fill_(fill) {
    setGeometry(geometry);
}

void ColorPanel::SetZoom(int zoom) {
    zoom_ = ClampZoom(zoom);
    update();
}

void ColorPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), border_);
    painter.fillRect(rect().adjusted(zoom_, zoom_, -zoom_, -zoom_), fill_);
}

}  // namespace mossgrove
