// The toolkit's floor for bench_startup: an empty Qt Widgets window of the
// editor's size, with the same first-paint probe and nothing else.

#include "FirstPaintProbe.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal window"));
    window.setFixedSize(409, 333);
    mossgrove::FirstPaintProbe::InstallIfRequested(window);
    window.show();
    return QApplication::exec();
}
