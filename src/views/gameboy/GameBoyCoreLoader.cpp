#include "views/gameboy/GameBoyCoreLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

#include <algorithm>

namespace mossgrove::gameboy {

namespace {
// mossgrove_gameboy.so, or .dll on Windows.
const QString kPluginFile = QStringLiteral(MOSSGROVE_PLUGIN_FILE);
}  // namespace

QStringList PluginCandidates() {
    const QString chosen = qEnvironmentVariable(kPluginVariable);
    if (!chosen.isEmpty()) return {chosen};
    QStringList candidates;
    if (QCoreApplication::instance()) {
        const QDir program(QCoreApplication::applicationDirPath());
        candidates << program.filePath(kPluginFile);
        candidates << QDir::cleanPath(program.filePath(QStringLiteral("../" MOSSGROVE_PLUGIN_INSTALL_DIR "/")) +
                                      QLatin1Char('/') + kPluginFile);
    }
    const QString built = QStringLiteral(MOSSGROVE_PLUGIN_BUILD_DIR);
    if (!built.isEmpty()) candidates << QDir(built).filePath(kPluginFile);
    candidates.removeDuplicates();  // where the program's folder is the install folder
    return candidates;
}

bool PluginInstalled() {
    const QStringList candidates = PluginCandidates();
    return std::any_of(candidates.begin(), candidates.end(), [](const QString& path) { return QFileInfo::exists(path); });
}

QString NotInstalledMessage() {
    return QStringLiteral("The Game Boy view is not installed: its plugin %1 was not found (on Debian and Ubuntu it "
                          "comes in the package mossgrove-gameboy). File > \"Play in Emulator\" (Shift+F5) plays the "
                          "level in an emulator instead.")
        .arg(kPluginFile);
}

std::unique_ptr<Core> CreateCore(QString& error) {
    // Loaded once and kept (the loader never unloads): a core's code must stay while any core lives.
    static QPluginLoader loader;
    static CoreFactory* factory = nullptr;
    static QString loadError;
    static bool tried = false;
    if (!tried) {
        tried = true;
        loadError = NotInstalledMessage();
        for (const QString& path : PluginCandidates()) {
            if (!QFileInfo::exists(path)) continue;
            loader.setFileName(path);
            factory = qobject_cast<CoreFactory*>(loader.instance());
            if (factory) break;
            loadError = QStringLiteral("The Game Boy plugin %1 could not be loaded: %2")
                            .arg(QDir::toNativeSeparators(path), loader.errorString());
        }
    }
    if (!factory) {
        error = loadError;
        return nullptr;
    }
    std::unique_ptr<Core> core = factory->CreateCore();
    if (!core) error = QStringLiteral("The Game Boy core could not be started.");
    return core;
}

}  // namespace mossgrove::gameboy
