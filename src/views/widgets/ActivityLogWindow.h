#pragma once
// View > "Activity Log": the activity log in a window of its own, for what a
// short status line cannot hold (why a script did not load, a script's
// printed output). Read-only; the keyboard moves and selects in the text, Tab
// goes on to Close, Esc closes.

#include <QDialog>

class QPlainTextEdit;

namespace mossgrove {

class ActivityLogWindow : public QDialog {
    Q_OBJECT
public:
    explicit ActivityLogWindow(QWidget* parent = nullptr);

    // The whole log, then each new entry as it is logged.
    void SetLog(const QString& log);
    void Append(const QString& entry);

    QPlainTextEdit* Text = nullptr;
};

}  // namespace mossgrove
