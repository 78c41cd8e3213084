#pragma once
// Helpers shared by the canvas and tile selector tests: held-button drags and
// cell-by-cell comparison of a picture with the strips, and a reader of the
// status text at the moment each activity log entry was written. They need no
// main window.

#include "support/ViewTestSupport.h"

#include <QApplication>
#include <QMouseEvent>
#include <QtTest>
#include <cstddef>
#include <functional>
#include <optional>

namespace mossgrove::test {

inline QPoint CellOrigin(int column, int row) { return {16 * column, 16 * row}; }
inline QPoint StripCell(int cell) { return {16 * cell, 0}; }

// QTest::mouseMove carries no buttons; a drag needs the held buttons on each move.
inline void MoveHeld(QWidget* widget, QPoint to, Qt::MouseButtons held = Qt::LeftButton) {
    QMouseEvent move(QEvent::MouseMove, to, widget->mapToGlobal(to), Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// Where a canvas cell is expected to come from: an image and the cell's origin in it.
struct CellSource {
    const QImage* image;
    QPoint at;
};

// Compares all 72 grid cells of `canvas`; returns the first difference, or an empty text.
inline QString CanvasMismatch(const QImage& canvas, const std::function<CellSource(int column, int row)>& expected) {
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 9; ++column) {
            const CellSource source = expected(column, row);
            if (!SameCell(canvas, CellOrigin(column, row), *source.image, source.at))
                return QStringLiteral("cell (%1, %2) differs").arg(column).arg(row);
        }
    return {};
}

// True when every pixel of the rectangle has the colour.
inline bool AllPixels(const QImage& image, QRect area, QColor colour) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != colour.rgb()) return false;
    return true;
}

// Counts the paint events a widget receives; a repaint arrives at once, an update later.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count;
        return false;
    }
};

// The log entries a view harness received from now on, and the status text
// when each was written.
class LogWatcher {
public:
    explicit LogWatcher(const ViewHarness& h) : h_(h), start_(h.log.size()), next_(h.logEntries.size()) {}

    // The entries appended since construction.
    QString NewEntries() const { return h_.log.mid(start_); }

    // The status text when `entry` had just been appended (searching after the previous
    // StatusAt's entry, so repeated entries are found in order).
    std::optional<QString> StatusAt(const QString& entry) {
        for (; next_ < h_.logEntries.size(); ++next_)
            if (h_.logEntries[next_].text.trimmed().endsWith(entry.trimmed())) return h_.logEntries[next_++].status;
        return std::nullopt;
    }

private:
    const ViewHarness& h_;
    qsizetype start_;
    std::size_t next_;
};

}  // namespace mossgrove::test
