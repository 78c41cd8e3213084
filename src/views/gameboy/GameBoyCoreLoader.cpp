/*
 * Finds and loads the Game Boy core plugin on the first request for a core and keeps its factory
 * for the rest of the run. PluginCandidates lists the paths to try, PluginInstalled only checks
 * whether a file exists at any of them, and CreateCore does the single load through
 * LoadFirstPlugin and then makes cores from the factory it got.
 */
#include "views/gameboy/GameBoyCoreLoader.h"

#include "model/core/PluginSearch.h"

#include <QFileInfo>
#include <QPluginLoader>

#include <algorithm>

namespace mossgrove::gameboy {

namespace {
// mossgrove_gameboy.so, or .dll on Windows.
const QString kPluginFile = QStringLiteral(MOSSGROVE_PLUGIN_FILE);
}  // namespace

QStringList PluginCandidates() {
    return mossgrove::PluginCandidates({kPluginFile, QStringLiteral(MOSSGROVE_PLUGIN_INSTALL_DIR),
                                        QStringLiteral(MOSSGROVE_PLUGIN_BUILD_DIR), QString::fromLatin1(kPluginVariable)});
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

// The statics are shared by every call, so the load is tried once: after a failed load each later
// call returns the same error without looking for the plugin again.
std::unique_ptr<Core> CreateCore(QString& error) {
    // Loaded once and kept (the loader never unloads): a core's code must stay while any core lives.
    static QPluginLoader loader;
    static CoreFactory* factory = nullptr;
    static QString loadError;
    static bool tried = false;
    if (!tried) {
        tried = true;
        // The not-installed message is the error the load starts from.
        loadError = NotInstalledMessage();
        factory = LoadFirstPlugin<CoreFactory>(loader, PluginCandidates(), QStringLiteral("Game Boy plugin"), loadError);
    }
    if (!factory) {
        error = loadError;
        return nullptr;
    }
    std::unique_ptr<Core> core = factory->CreateCore();
    // The plugin loaded but its factory gave no core; the factory is kept and the next call asks
    // it again.
    if (!core) error = QStringLiteral("The Game Boy core could not be started.");
    return core;
}

}  // namespace mossgrove::gameboy
