#include "views/widgets/PictureBox.h"

#include <QMouseEvent>
#include <QPainter>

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

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(rect(), image_);
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    emit mousePressed(event->button(), event->position());
}

void PictureBox::mouseMoveEvent(QMouseEvent* event) { emit mouseMoved(event->position()); }

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    emit mouseReleased(event->button(), event->position());
}

ColorPanel::ColorPanel(QWidget* parent, QRect geometry, QColor border, QColor fill)
    : QWidget(parent), border_(border), fill_(fill) {
    setGeometry(geometry);
}

void ColorPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), border_);
    painter.fillRect(rect().adjusted(1, 1, -1, -1), fill_);
}

}  // namespace mossgrove
