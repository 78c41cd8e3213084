#include "app/MainEditor.h"
#include "cli/CommandLine.h"
#include "app/ViewActions.h"
#include "model/backup/BackupStore.h"
#include "views/widgets/UserDialogs.h"

#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTextStream>

int main(int argc, char* argv[]) {
    // A command runs without a window, before any widget application exists.
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    if (mossgrove::cli::IsCommandLine(arguments)) return mossgrove::cli::RunCommandLine(argc, argv);

    mossgrove::cli::QuietToolkitMessages(false);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Mossgrove"));
    QApplication::setApplicationName(QStringLiteral("Mossgrove"));
    QApplication::setDesktopFileName(QStringLiteral("mossgrove"));
    // What is left once the toolkit has taken its own options: at most a ROM.
    const QStringList rest = QApplication::arguments().mid(1);
    if (rest.size() > 1) {
        QTextStream(stderr) << "mossgrove: the editor takes at most one ROM\nRun \"mossgrove --help\" for more.\n";
        return mossgrove::cli::kExitUsage;
    }
    mossgrove::QtUserDialogs dialogs;
    mossgrove::MainEditor editor(dialogs);
    editor.Model().EnableBackups(std::make_unique<mossgrove::BackupStore>(
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
    editor.View().RememberZoomIn(std::make_unique<QSettings>());
    editor.show();
    if (!rest.isEmpty()) editor.OpenRomFile(rest.front(), true);
    return QApplication::exec();
}
