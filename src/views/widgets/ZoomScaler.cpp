#include "views/widgets/ZoomScaler.h"

#include "model/canvas/ZoomMapping.h"
#include "views/widgets/PictureBox.h"

#include <QFrame>
#include <QMenu>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QVariant>
#include <QWidget>

namespace mossgrove {

namespace {
// Kept on each widget, so a control that is deleted takes its design with it.
constexpr char kDesignGeometry[] = "mossgroveDesignGeometry";
constexpr char kShownGeometry[] = "mossgroveShownGeometry";
constexpr char kDesignFont[] = "mossgroveDesignFont";
constexpr char kDesignLineWidth[] = "mossgroveDesignLineWidth";

// The style lays a menu item's text and its shortcut out with a gap of fixed
// pixels, which an enlarged font fills: here the gap grows with the font.
class MenuGapStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type != CT_MenuItem) return result;
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
            item && item->text.contains(QLatin1Char('\t')))
            result.rwidth() += 2 * item->fontMetrics.horizontalAdvance(QLatin1Char('M'));
        return result;
    }
};

}  // namespace

ZoomScaler::ZoomScaler(QWidget* panel) : panel_(panel) {}

void ZoomScaler::ScaleFontOf(QWidget* widget) {
    fontOnly_.append(widget);
    GapMenusOf(widget);
}

void ZoomScaler::GapMenusOf(QWidget* widget) {
    // Owned by the widget, made after its menus, so gone after them.
    if (!menuStyle_) menuStyle_ = new MenuGapStyle();
    if (!menuStyle_->parent()) menuStyle_->setParent(widget);
    for (QMenu* menu : widget->findChildren<QMenu*>())
        if (menu->style() != menuStyle_) menu->setStyle(menuStyle_);
}

QFont ZoomScaler::ScaledFont(const QFont& font, int zoom) {
    QFont scaled = font;
    if (font.pixelSize() > 0)
        scaled.setPixelSize(font.pixelSize() * zoom);
    else
        scaled.setPointSizeF(font.pointSizeF() * zoom);
    return scaled;
}

void ZoomScaler::ApplyFont(QWidget* widget) const {
    // Only fonts set on the widget itself; the others follow their parent's.
    if (!widget->property(kDesignFont).isValid()) {
        if (!widget->testAttribute(Qt::WA_SetFont)) return;
        widget->setProperty(kDesignFont, widget->font());
    }
    widget->setFont(ScaledFont(widget->property(kDesignFont).value<QFont>(), zoom_));
}

void ZoomScaler::ApplyGeometry(QWidget* widget) const {
    // A move changes only the place, a resize only the size: the other stays as designed.
    QRect design = widget->property(kDesignGeometry).isValid() ? widget->property(kDesignGeometry).toRect()
                                                               : widget->geometry();
    const QRect shown = widget->property(kShownGeometry).isValid() ? widget->property(kShownGeometry).toRect()
                                                                   : widget->geometry();
    if (widget->pos() != shown.topLeft()) design.moveTopLeft(widget->pos());
    if (widget->size() != shown.size()) design.setSize(widget->size());
    widget->setProperty(kDesignGeometry, design);
    const QRect zoomed(design.topLeft() * zoom_, design.size() * zoom_);
    widget->setGeometry(zoomed);
    widget->setProperty(kShownGeometry, zoomed);

    if (auto* frame = qobject_cast<QFrame*>(widget); frame && frame->frameShadow() == QFrame::Plain) {
        if (!frame->property(kDesignLineWidth).isValid()) frame->setProperty(kDesignLineWidth, frame->lineWidth());
        frame->setLineWidth(frame->property(kDesignLineWidth).toInt() * zoom_);
    }
    if (auto* zoomable = dynamic_cast<Zoomable*>(widget)) zoomable->SetZoom(zoom_);
}

void ZoomScaler::Apply(int zoom) {
    zoom = ClampZoom(zoom);
    // Nothing was ever enlarged: leave every control exactly as it was built.
    if (zoom == 1 && zoom_ == 1 && !panel_->property(kDesignGeometry).isValid()) return;
    zoom_ = zoom;

    // The panel has a fixed size; the window around it follows.
    QWidget* panel = panel_.data();
    const QSize shown = panel->property(kShownGeometry).toRect().size();
    if (!panel->property(kDesignGeometry).isValid() || panel->size() != shown)
        panel->setProperty(kDesignGeometry, QRect(QPoint(), panel->size()));
    const QSize zoomed = panel->property(kDesignGeometry).toRect().size() * zoom_;
    panel->setFixedSize(zoomed);
    panel->setProperty(kShownGeometry, QRect(QPoint(), zoomed));
    ApplyFont(panel);

    for (QWidget* control : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control->isWindow()) continue;
        ApplyGeometry(control);
        ApplyFont(control);
    }
    for (const QPointer<QWidget>& widget : fontOnly_) {
        if (!widget) continue;
        GapMenusOf(widget);
        if (!widget->property(kDesignFont).isValid()) widget->setProperty(kDesignFont, widget->font());
        ApplyFont(widget);
        for (QMenu* menu : widget->findChildren<QMenu*>()) {
            if (!menu->property(kDesignFont).isValid()) menu->setProperty(kDesignFont, menu->font());
            ApplyFont(menu);
        }
    }
}

}  // namespace mossgrove
