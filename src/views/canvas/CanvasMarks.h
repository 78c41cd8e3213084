#pragma once
// Marks drawn over the level canvas's picture: one-pixel outlines in whole
// picture pixels, so they stay crisp at every zoom.

#include <QColor>
#include <QPainter>
#include <QRect>

namespace mossgrove {

inline const QColor kSelectionColor(255, 255, 0);
inline const QColor kCursorColor(0, 160, 255);
inline const QColor kStampColor(255, 255, 255);
inline const QColor kCharacterColor(0, 255, 0);

inline void OutlineRect(QPainter& painter, QRect area, QColor color) {
    painter.fillRect(QRect(area.left(), area.top(), area.width(), 1), color);
    painter.fillRect(QRect(area.left(), area.bottom(), area.width(), 1), color);
    painter.fillRect(QRect(area.left(), area.top(), 1, area.height()), color);
    painter.fillRect(QRect(area.right(), area.top(), 1, area.height()), color);
}

}  // namespace mossgrove
