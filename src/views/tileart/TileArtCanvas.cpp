/*
 * Shows an image of game pixels, each enlarged to kTileArtScale screen pixels, with an optional
 * grid. It turns mouse input into game-pixel coordinates. A press emits pressed and records the
 * pixel in lastDrag_. Each later move with the left button held and no Shift emits dragged once
 * for every game pixel on the straight line from lastDrag_ to the new pixel, so a fast stroke
 * leaves no gaps. SetPicture changes the widget's fixed size only when the image's dimensions
 * change.
 */
#include "views/tileart/TileArtCanvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace mossgrove {

namespace {
// The game pixels of the line from `from` to `to`, without `from` itself.
std::vector<QPoint> PixelsAfter(QPoint from, QPoint to) {
    // This is Bresenham's integer line. From (0,0) to (3,1): dx=3, dy=-1, error=2, which yields
    // (1,0), (2,1) and (3,1). When from equals to, the result is empty.
    std::vector<QPoint> line;
    const int dx = std::abs(to.x() - from.x()), dy = -std::abs(to.y() - from.y());
    const int stepX = from.x() < to.x() ? 1 : -1, stepY = from.y() < to.y() ? 1 : -1;
    int error = dx + dy;
    for (QPoint at = from; at != to;) {
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            at.rx() += stepX;
        }
        if (twice <= dx) {
            error += dx;
            at.ry() += stepY;
        }
        line.push_back(at);
    }
    return line;
}
}  // namespace

TileArtCanvas::TileArtCanvas(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tileArtCanvas"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::CrossCursor);
}

void TileArtCanvas::SetPicture(const QImage& picture) {
    const bool resized = picture.size() != picture_.size();
    picture_ = picture;
    // The fixed size is the picture's size times the scale, so a 16×16 picture makes a 256×256
    // widget.
    if (resized) setFixedSize(picture_.size() * kTileArtScale);
    update();
}

void TileArtCanvas::SetGrid(bool shown) {
    grid_ = shown;
    update();
}

QPoint TileArtCanvas::CentreOf(QPoint pixel) {
    // Game pixel (2,3) gives (2·16+8, 3·16+8) = (40,56).
    return pixel * kTileArtScale + QPoint(kTileArtScale / 2, kTileArtScale / 2);
}

QPoint TileArtCanvas::PixelAt(QPointF position) const {
    // Flooring rather than truncating sends positions left of or above the image to -1, not 0. For
    // example, -5/16 floors to -1.
    return QPoint(static_cast<int>(std::floor(position.x() / kTileArtScale)),
                  static_cast<int>(std::floor(position.y() / kTileArtScale)));
}

void TileArtCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Game pixels stay sharp squares.
    painter.drawImage(rect(), picture_);
    if (!grid_) return;
    const int w = picture_.width(), h = picture_.height();
    for (int x = 1; x < w; ++x) {
        // Every eighth line is 2 pixels wide and dark blue; the others are thin translucent grey.
        // Starting at 1 and stopping before w leaves the outer edge without a line.
        painter.setPen(QPen(x % 8 == 0 ? QColor(0, 0, 192) : QColor(128, 128, 128, 160), x % 8 == 0 ? 2 : 1));
        painter.drawLine(x * kTileArtScale, 0, x * kTileArtScale, h * kTileArtScale);
    }
    for (int y = 1; y < h; ++y) {
        painter.setPen(QPen(y % 8 == 0 ? QColor(0, 0, 192) : QColor(128, 128, 128, 160), y % 8 == 0 ? 2 : 1));
        painter.drawLine(0, y * kTileArtScale, w * kTileArtScale, y * kTileArtScale);
    }
}

void TileArtCanvas::mousePressEvent(QMouseEvent* event) {
    const QPoint pixel = PixelAt(event->position());
    lastDrag_ = pixel;
    emit pressed(event->button(), pixel, event->modifiers());
}

void TileArtCanvas::mouseMoveEvent(QMouseEvent* event) {
    // No drag while Shift is held; the tile art window uses a Shift-press for a fill.
    if (!(event->buttons() & Qt::LeftButton) || (event->modifiers() & Qt::ShiftModifier)) return;
    const QPoint pixel = PixelAt(event->position());
    if (pixel == lastDrag_) return;
    // A fast drag moves several game pixels between two events: the pencil draws the line between.
    const QPoint from = lastDrag_;
    // lastDrag_ moves before the signals go out, so the next move continues from this pixel.
    lastDrag_ = pixel;
    for (const QPoint& step : PixelsAfter(from, pixel)) emit dragged(step);
}

}  // namespace mossgrove
