#pragma once
// What a view needs from the window around it: the status line and the log,
// the dialogs, and a way to report a failed operation. The main window
// implements it; views never see the window itself.

#include "model/core/ActivitySink.h"
#include "model/core/OperationError.h"
#include "views/widgets/UserDialogs.h"

#include <QString>

class QWidget;

namespace mossgrove {

class ViewHost : public ActivitySink {
public:
    virtual UserDialogs& Dialogs() = 0;
    // The text the status line shows now.
    virtual QString Status() const = 0;
    // The parent for message boxes.
    virtual QWidget* DialogParent() = 0;
    // Tells the user that an operation failed; the status line says so too.
    virtual void ReportError(const OperationError& error) = 0;
};

}  // namespace mossgrove
