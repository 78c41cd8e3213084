#pragma once
// Shows a header field the user must correct: the message in an error box,
// then the field in focus with its text selected. Write To Level and Play
// both show their rejected fields through one presenter.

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

    void Show(const FieldError& error);

private:
    ViewHost& host_;
    std::function<QWidget*(PanelField)> fieldWidget_;
};

}  // namespace mossgrove
