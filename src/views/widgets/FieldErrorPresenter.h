#pragma once
// Shows why a level could not be written or played. A header field the user
// must correct: the message in an error box, then the field in focus with its
// text selected; any other error as the window reports it. Write To Level and
// Play both show their errors through one presenter.

#include "model/level/HeaderMapping.h"

#include <QObject>
#include <functional>

class QWidget;

namespace mossgrove {

class ViewHost;

class FieldErrorPresenter : public QObject {
    Q_OBJECT
public:
    // `fieldWidget` finds the control that holds a field; it is asked only when an error is shown.
    FieldErrorPresenter(ViewHost& host, std::function<QWidget*(PanelField)> fieldWidget, QObject* parent = nullptr);

    void Show(const OperationError& error);

private:
    ViewHost& host_;
    std::function<QWidget*(PanelField)> fieldWidget_;
};

}  // namespace mossgrove
