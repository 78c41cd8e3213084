#pragma once
// Start-up timing for bench/bench_startup: when MOSSGROVE_EXIT_AFTER_FIRST_PAINT=1
// is set, the program prints the monotonic clock once the given window has been
// painted for the first time, and exits. Nothing happens without the variable.

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <ctime>

namespace mossgrove {

class FirstPaintProbe : public QObject {
public:
    // Installs the probe on the application when the variable is set.
    static void InstallIfRequested(QWidget& window) {
        if (qEnvironmentVariableIntValue("MOSSGROVE_EXIT_AFTER_FIRST_PAINT") == 1)
            QCoreApplication::instance()->installEventFilter(new FirstPaintProbe(window));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!seen_ && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == &window_) {
            seen_ = true;
            // Queued, so the whole window is painted and flushed before the clock is read.
            QTimer::singleShot(0, this, [] {
                timespec now{};
                clock_gettime(CLOCK_MONOTONIC, &now);
                std::printf("first-paint %lld.%09ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
                std::fflush(stdout);
                // exit(), not quit(): quit() would ask the window to close first.
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    explicit FirstPaintProbe(QWidget& window) : QObject(&window), window_(window) {}

    QWidget& window_;
    bool seen_ = false;
};

}  // namespace mossgrove
