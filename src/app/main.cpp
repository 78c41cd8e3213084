#include "app/MainEditor.h"
#include "cli/CommandLine.h"
#include "app/ViewActions.h"
#include "model/backup/BackupStore.h"
#include "model/core/Setting.h"
#include "views/widgets/UserDialogs.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Qt ends the program with abort() when its platform plugin cannot start (an
// X server that cannot be reached, a platform that is not installed). While
// the application is made, that end is turned into the editor's own message
// and the usage error's status.
bool startingToolkit = false;
QtMessageHandler toolkitHandler = nullptr;

void NoDisplayHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg && startingToolkit) {
        QString detail;
        if (const QString display = qEnvironmentVariable("DISPLAY"); !display.isEmpty())
            detail = QStringLiteral("DISPLAY=%1 cannot be opened").arg(display);
        else if (const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM"); !platform.isEmpty())
            detail = QStringLiteral("QT_QPA_PLATFORM=%1 cannot start").arg(platform);
        std::fputs(mossgrove::cli::NoDisplayMessage(detail).toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
        std::_Exit(mossgrove::cli::kExitUsage);
    }
    if (toolkitHandler) toolkitHandler(type, context, message);
}

}  // namespace

int main(int argc, char* argv[]) {
    // A command runs without a window, before any widget application exists.
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    if (mossgrove::cli::IsCommandLine(arguments)) return mossgrove::cli::RunCommandLine(argc, argv);

    QTextStream err(stderr);
    const mossgrove::cli::EditorOptions options = mossgrove::cli::TakeEditorOptions(arguments);
    if (!options.problem.isEmpty()) return mossgrove::cli::EditorUsageError(err, options.problem);
    if (mossgrove::cli::NoDisplay(arguments, [](const char* name) { return qEnvironmentVariable(name); })) {
        err << mossgrove::cli::NoDisplayMessage(QString());
        return mossgrove::cli::kExitUsage;
    }

    // The toolkit gets the arguments without the editor's own options.
    std::vector<char*> toolkitArgv{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--level") == 0) {
            ++i;
        } else if (std::strncmp(argv[i], "--level=", 8) != 0) {
            toolkitArgv.push_back(argv[i]);
        }
    }
    int toolkitArgc = static_cast<int>(toolkitArgv.size());
    toolkitArgv.push_back(nullptr);

    mossgrove::cli::QuietToolkitMessages(false);
    toolkitHandler = qInstallMessageHandler(NoDisplayHandler);
    startingToolkit = true;
    QApplication app(toolkitArgc, toolkitArgv.data());
    startingToolkit = false;
    QApplication::setOrganizationName(QStringLiteral("Mossgrove"));
    QApplication::setApplicationName(QStringLiteral("Mossgrove"));
    QApplication::setDesktopFileName(QStringLiteral("mossgrove"));
    // What is left once the toolkit has taken its own options: at most a ROM.
    const QStringList rest = QApplication::arguments().mid(1);
    if (rest.size() > 1) return mossgrove::cli::EditorUsageError(err, QStringLiteral("the editor takes at most one ROM"));
    if (options.level && rest.isEmpty())
        return mossgrove::cli::EditorUsageError(err, QStringLiteral("--level needs a ROM to read the level from"));
    mossgrove::QtUserDialogs dialogs;
    mossgrove::MainEditor editor(dialogs);
    editor.Model().EnableBackups(std::make_unique<mossgrove::BackupStore>(
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
    editor.View().RememberZoomIn(std::make_unique<mossgrove::AppSettings>());
    editor.show();
    if (!rest.isEmpty()) editor.OpenRomFile(rest.front(), true);
    // As "Read Level #" reads it, once the ROM is open; a ROM that did not open has said why.
    if (options.level && editor.Model().Session().IsOpen()) editor.ReadChosenLevel(*options.level);
    return QApplication::exec();
}
