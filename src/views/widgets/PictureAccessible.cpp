/*
 * Builds the accessible interface for each PictureBox that has a value function. It reports the
 * box as a canvas, with its value and description taken from the box.
 */
#include "views/widgets/PictureAccessible.h"

#include "views/widgets/PictureBox.h"

namespace mossgrove {

namespace {
QAccessibleInterface* Factory(const QString&, QObject* object) {
    auto* picture = qobject_cast<PictureBox*>(object);
    // A null result lets Qt fall back to its default interface for every other object.
    return picture && picture->DescribesItself() ? new PictureAccessible(picture) : nullptr;
}
}  // namespace

PictureAccessible::PictureAccessible(PictureBox* picture) : QAccessibleWidget(picture, QAccessible::Canvas) {}

PictureBox* PictureAccessible::picture() const { return static_cast<PictureBox*>(widget()); }

QString PictureAccessible::text(QAccessible::Text kind) const {
    if (kind == QAccessible::Value || kind == QAccessible::Description) return picture()->AccessibleValue();
    return QAccessibleWidget::text(kind);
}

void PictureAccessible::Install() {
    // A function-local static runs its initializer once, so the factory is installed only once
    // however often Install is called.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}

}  // namespace mossgrove
