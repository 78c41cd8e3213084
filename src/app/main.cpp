#include "app/MainEditor.h"
#include "app/ViewActions.h"
#include "model/backup/BackupStore.h"
#include "views/widgets/UserDialogs.h"

#include <QApplication>
#include <QSettings>
#include <QStandardPaths>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Mossgrove"));
    QApplication::setApplicationName(QStringLiteral("Mossgrove"));
    QApplication::setDesktopFileName(QStringLiteral("mossgrove"));
    mossgrove::QtUserDialogs dialogs;
    mossgrove::MainEditor editor(dialogs);
    editor.Model().EnableBackups(std::make_unique<mossgrove::BackupStore>(
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
    editor.View().RememberZoomIn(std::make_unique<QSettings>());
    editor.show();
    return QApplication::exec();
}
