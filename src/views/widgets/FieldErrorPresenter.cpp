/*
 * Routes an error that names a rejected header field to an error box and then to that field; any
 * other error goes to the host's general report.
 */
#include "views/widgets/FieldErrorPresenter.h"

#include "views/widgets/ViewHost.h"

#include <QLineEdit>

namespace mossgrove {

FieldErrorPresenter::FieldErrorPresenter(ViewHost& host, std::function<QWidget*(PanelField)> fieldWidget,
                                         QObject* parent)
    : QObject(parent), host_(host), fieldWidget_(std::move(fieldWidget)) {}

void FieldErrorPresenter::Show(const OperationError& error) {
    const std::optional<PanelField> rejected = RejectedField(error);
    if (!rejected) {
        host_.ReportError(error);
        return;
    }
    host_.Dialogs().ShowMessage(host_.DialogParent(), error.message, QStringLiteral("Error"), MessageIcon::Error);
    QWidget* field = fieldWidget_(*rejected);
    // The returned control is used without a null check, so `fieldWidget_` must give a control for
    // every field.
    field->setFocus(Qt::OtherFocusReason);
    // Only line edits get their text selected; other controls just take the focus.
    if (auto* text = qobject_cast<QLineEdit*>(field)) text->selectAll();
}

}  // namespace mossgrove
