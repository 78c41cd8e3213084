#include "app/ScriptWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressDialog>

#include <memory>

namespace mossgrove {

namespace {

// How long one wait for the script lasts before the window's events are served again.
constexpr int kStepMs = 20;
// A script done sooner (a check of one level, most actions) runs as if the
// window simply waited: no event of the window is handled in between.
constexpr int kQuietMs = 100;

}  // namespace

void WaitForScript(QWidget* parent, scripting::ScriptEngine& engine, const std::function<bool(int ms)>& step) {
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QProgressDialog> dialog;
    while (!step(kStepMs)) {
        if (!dialog && clock.elapsed() >= kRunningScriptDelayMs) {
            dialog = std::make_unique<QProgressDialog>(QCoreApplication::translate("ScriptWait", "Running script…"),
                                                       QCoreApplication::translate("ScriptWait", "Cancel"), 0, 0, parent);
            dialog->setObjectName(QLatin1String(kRunningScriptDialog));
            dialog->setWindowTitle(QCoreApplication::translate("ScriptWait", "Scripts"));
            // Every window of the editor waits: an edit made in another one (the
            // overview, Level Check) would land in the middle of the script's run.
            dialog->setWindowModality(Qt::ApplicationModal);
            dialog->setAutoClose(false);
            dialog->setAutoReset(false);
            dialog->setMinimumDuration(0);
            QObject::connect(dialog.get(), &QProgressDialog::canceled, dialog.get(), [&engine] { engine.Interrupt(); });
            dialog->show();
        }
        if (clock.elapsed() < kQuietMs) continue;
        // Until the dialog is there to take them, the user's clicks and keys wait.
        QCoreApplication::processEvents(dialog ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    }
}

}  // namespace mossgrove
