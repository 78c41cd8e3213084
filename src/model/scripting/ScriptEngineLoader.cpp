/*
 * Finds and loads the scripting plugin once per process and hands out engines from its factory.
 * CreateEngine keeps the loader, the factory and the load error in function statics, so the first
 * call tries the places PluginCandidates lists and every later call reuses that outcome, whether
 * it succeeded or failed. EngineLoaded reports the file-scope flag set by that first attempt.
 */
#include "model/scripting/ScriptEngineLoader.h"

#include "model/core/PluginSearch.h"

#include <QPluginLoader>

namespace mossgrove::scripting {

namespace {
// mossgrove_scripting.so, or .dll on Windows.
const QString kPluginFile = QStringLiteral(MOSSGROVE_SCRIPTING_FILE);
// Set only by CreateEngine's first attempt, so it reads false until an engine has been asked for.
bool loaded = false;
}  // namespace

QStringList PluginCandidates() {
    return mossgrove::PluginCandidates({kPluginFile, QStringLiteral(MOSSGROVE_PLUGIN_INSTALL_DIR),
                                        QStringLiteral(MOSSGROVE_SCRIPTING_BUILD_DIR), QString::fromLatin1(kPluginVariable)});
}

bool EngineLoaded() { return loaded; }

QString NotInstalledMessage() {
    return QStringLiteral("Scripting is not installed: its plugin %1 was not found (on Debian and Ubuntu it comes in "
                          "the package mossgrove-scripting; a build needs Qt's Qml module).")
        .arg(kPluginFile);
}

std::unique_ptr<ScriptEngine> CreateEngine(QString& error) {
    // Loaded once and kept: an engine's code must stay while any engine lives.
    static QPluginLoader loader;
    static ScriptEngineFactory* factory = nullptr;
    static QString loadError;
    static bool tried = false;
    // A failed load is not retried: the message kept in `loadError` is handed to every later
    // caller.
    if (!tried) {
        tried = true;
        // The not-installed message is what callers get unless LoadFirstPlugin puts another reason
        // into `loadError`.
        loadError = NotInstalledMessage();
        factory = LoadFirstPlugin<ScriptEngineFactory>(loader, PluginCandidates(), QStringLiteral("scripting plugin"),
                                                        loadError);
        loaded = factory != nullptr;
    }
    if (!factory) {
        error = loadError;
        return nullptr;
    }
    return factory->CreateEngine();
}

}  // namespace mossgrove::scripting
