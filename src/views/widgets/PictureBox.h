#pragma once
// A picture area that keeps its content: views draw into its image and the
// widget paints that image, pixel for pixel (scaled without smoothing on
// high-density screens).

#include <QImage>
#include <QWidget>
#include <functional>
#include <map>

class QPainter;

namespace mossgrove {

// A widget that draws itself in design pixels and can be shown enlarged
// (see ZoomScaler): told the zoom, it draws every design pixel as zoom x zoom.
class Zoomable {
public:
    virtual ~Zoomable() = default;
    virtual void SetZoom(int zoom) = 0;
};

class PictureBox : public QWidget, public Zoomable {
    Q_OBJECT
public:
    PictureBox(QWidget* parent, const QString& name, QRect geometry, QColor background);

    // The picture is shown `zoom` times its size (its geometry is set by the
    // caller); pointer positions are still given in the picture's pixels.
    void SetZoom(int zoom) override;
    int Zoom() const { return zoom_; }

    // Drawn over the picture on every paint, in the picture's pixels, lower
    // layers first; the image itself stays as the views drew it.
    using Overlay = std::function<void(QPainter& painter)>;
    void SetOverlay(Overlay overlay, int layer = 0);

    // Keys while the picture has focus; the handler returns false for keys it leaves to the window.
    using KeyHandler = std::function<bool(const QKeyEvent& event)>;
    void SetKeyHandler(KeyHandler handler) { keyHandler_ = std::move(handler); }
    // For screen readers: `value` describes the cell under the keyboard
    // (PictureAccessible); AnnounceValue tells them it changed.
    void DescribeSelf(const QString& name, std::function<QString()> value);
    bool DescribesItself() const { return static_cast<bool>(value_); }
    QString AccessibleValue() const { return value_ ? value_() : QString(); }
    void AnnounceValue();
    // The modifier keys held at the last mouse event.
    Qt::KeyboardModifiers PointerModifiers() const { return modifiers_; }

    QImage& Image() { return image_; }
    const QImage& Image() const { return image_; }
    QColor Background() const { return background_; }
    void Clear();

signals:
    // Positions in the picture's pixels (the widget's divided by the zoom);
    // fractional on scaled screens and when zoomed.
    void mousePressed(Qt::MouseButton button, QPointF position);
    void mouseMoved(QPointF position);
    void mouseReleased(Qt::MouseButton button, QPointF position);
    // The value told to screen readers (when one listens).
    void valueAnnounced(const QString& value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QPointF PointerPosition(const QMouseEvent* event) const;

    QImage image_;
    QColor background_;
    int zoom_ = 1;
    std::map<int, Overlay> overlays_;
    KeyHandler keyHandler_;
    std::function<QString()> value_;
    Qt::KeyboardModifiers modifiers_;
};

// A filled rectangle with a one-pixel border, drawn behind a group of controls.
class ColorPanel : public QWidget, public Zoomable {
public:
    ColorPanel(QWidget* parent, QRect geometry, QColor border, QColor fill);

    // The border is one design pixel, so `zoom` pixels wide on the screen.
    void SetZoom(int zoom) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor border_;
    QColor fill_;
    int zoom_ = 1;
};

}  // namespace mossgrove
