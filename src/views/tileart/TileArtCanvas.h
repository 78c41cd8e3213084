#pragma once
// The enlarged pixels of the tile art window: an image of game pixels shown
// kTileArtScale screen pixels each, with an optional grid. It turns the mouse
// into game-pixel positions and leaves what they mean to the window.

#include <QImage>
#include <QWidget>

namespace mossgrove {

inline constexpr int kTileArtScale = 16;  // screen pixels per game pixel

class TileArtCanvas : public QWidget {
    Q_OBJECT
public:
    explicit TileArtCanvas(QWidget* parent);

    // Game pixels, one QImage pixel each; the widget takes its size from it.
    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return picture_; }
    void SetGrid(bool shown);
    bool Grid() const { return grid_; }

    // The screen position of the middle of game pixel `pixel` (for tests and tools).
    static QPoint CentreOf(QPoint pixel);

signals:
    void pressed(Qt::MouseButton button, QPoint pixel, Qt::KeyboardModifiers modifiers);
    // While the left button is held, for each game pixel the pointer passes into, in order.
    void dragged(QPoint pixel);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPoint PixelAt(QPointF position) const;

    QImage picture_;
    bool grid_ = false;
    QPoint lastDrag_{-1, -1};
};

}  // namespace mossgrove
