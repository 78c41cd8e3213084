#include "app/MainEditor.h"
#include "views/widgets/UserDialogs.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mossgrove"));
    QApplication::setDesktopFileName(QStringLiteral("mossgrove"));
    mossgrove::QtUserDialogs dialogs;
    mossgrove::MainEditor editor(dialogs);
    editor.show();
    return QApplication::exec();
}
