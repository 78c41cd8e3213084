/*
 * Starts the Qt application, builds the main editor with Qt-backed user dialogs, installs the
 * first-paint probe when it is requested, shows the editor and runs the event loop.
 */
#include "ui/FirstPaintProbe.h"
#include "ui/MainEditor.h"
#include "ui/UserDialogs.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mossgrove"));
    QApplication::setDesktopFileName(QStringLiteral("mossgrove"));
    mossgrove::QtUserDialogs dialogs;
    mossgrove::MainEditor editor(dialogs);
    mossgrove::FirstPaintProbe::InstallIfRequested(editor);
    editor.show();
    return QApplication::exec();
}
