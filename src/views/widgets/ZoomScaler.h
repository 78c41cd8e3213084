#pragma once
// Shows a panel of controls placed at fixed design positions enlarged 1x to
// 4x: the panel and every control on it get their design geometry times the
// zoom, their fonts and plain frame lines grow by the same factor, and
// pictures and coloured panels draw each design pixel as zoom x zoom (see
// Zoomable). The controls keep working in their own coordinates.
//
// The design values are taken the first time the zoom leaves 1x. A control
// that someone else moves or resizes afterwards (the Advanced View toggle
// moves the status line and sets the panel's height in design pixels) is taken
// at its new place as design; Apply then enlarges it again.

#include <QFont>
#include <QList>
#include <QPointer>
#include <QStyle>

class QStyle;
class QWidget;

namespace mossgrove {

class ZoomScaler {
public:
    explicit ZoomScaler(QWidget* panel);

    // Also enlarges the font of `widget` (and of the menus under a menu bar);
    // its size follows its font. The menus' items keep a gap between text and
    // shortcut that grows with the font.
    void ScaleFontOf(QWidget* widget);

    int Zoom() const { return zoom_; }
    void Apply(int zoom);

    static QFont ScaledFont(const QFont& font, int zoom);

private:
    void ApplyFont(QWidget* widget) const;
    void GapMenusOf(QWidget* widget);
    void ApplyGeometry(QWidget* widget) const;

    QPointer<QWidget> panel_;
    QList<QPointer<QWidget>> fontOnly_;
    QPointer<QStyle> menuStyle_;
    int zoom_ = 1;
};

}  // namespace mossgrove
