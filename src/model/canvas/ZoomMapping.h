#pragma once
// The window can be shown enlarged 1x to 4x. A pointer position on an
// enlarged picture is turned back into the picture's own pixels by dividing
// by the zoom, before any cell is chosen; the cell is then chosen by floor, so
// every physical pixel of an enlarged cell still belongs to that cell.

#include <QPointF>
#include <QSize>
#include <algorithm>

namespace mossgrove {

inline constexpr int kMinimumZoom = 1;
inline constexpr int kMaximumZoom = 4;

constexpr int ClampZoom(int zoom) { return std::clamp(zoom, kMinimumZoom, kMaximumZoom); }

// A position on a picture shown `zoom` times its size, in the picture's pixels.
inline QPointF UnzoomedPosition(QPointF shown, int zoom) { return shown / static_cast<double>(ClampZoom(zoom)); }

// The largest zoom up to `wanted` at which something `designSize` big at 1x
// fits inside `room`; 1x when none does, since nothing is smaller.
inline int LargestZoomThatFits(QSize designSize, QSize room, int wanted) {
    for (int zoom = ClampZoom(wanted); zoom > kMinimumZoom; --zoom)
        if (designSize.width() * zoom <= room.width() && designSize.height() * zoom <= room.height()) return zoom;
    return kMinimumZoom;
}

}  // namespace mossgrove
