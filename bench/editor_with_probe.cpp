// The editor as main() starts it, with the first-paint probe installed: it
// prints the monotonic clock at the window's first paint and exits.

#include "FirstPaintProbe.h"
#include "app/MainEditor.h"
#include "views/widgets/UserDialogs.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    qputenv("MOSSGROVE_EXIT_AFTER_FIRST_PAINT", "1");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mossgrove"));
    QApplication::setDesktopFileName(QStringLiteral("mossgrove"));
    mossgrove::QtUserDialogs dialogs;
    mossgrove::MainEditor editor(dialogs);
    mossgrove::FirstPaintProbe::InstallIfRequested(editor);
    editor.show();
    return QApplication::exec();
}
