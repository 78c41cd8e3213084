#pragma once
// A picture area that keeps its content: views draw into its image and the
// widget paints that image, pixel for pixel (scaled without smoothing on
// high-density screens).

#include <QImage>
#include <QWidget>

namespace mossgrove {

class PictureBox : public QWidget {
    Q_OBJECT
public:
    PictureBox(QWidget* parent, const QString& name, QRect geometry, QColor background);

    QImage& Image() { return image_; }
    const QImage& Image() const { return image_; }
    QColor Background() const { return background_; }
    void Clear();

signals:
    // Positions in the picture's pixels; fractional on scaled screens.
    void mousePressed(Qt::MouseButton button, QPointF position);
    void mouseMoved(QPointF position);
    void mouseReleased(Qt::MouseButton button, QPointF position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointF PointerPosition(const QMouseEvent* event) const;

    QImage image_;
    QColor background_;
};

// A filled rectangle with a one-pixel border, drawn behind a group of controls.
class ColorPanel : public QWidget {
public:
    ColorPanel(QWidget* parent, QRect geometry, QColor border, QColor fill);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor border_;
    QColor fill_;
};

}  // namespace mossgrove
