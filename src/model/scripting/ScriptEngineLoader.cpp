#include "model/scripting/ScriptEngineLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

namespace mossgrove::scripting {

namespace {
// mossgrove_scripting.so, or .dll on Windows.
const QString kPluginFile = QStringLiteral(MOSSGROVE_SCRIPTING_FILE);
bool loaded = false;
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
    const QString built = QStringLiteral(MOSSGROVE_SCRIPTING_BUILD_DIR);
    if (!built.isEmpty()) candidates << QDir(built).filePath(kPluginFile);
    candidates.removeDuplicates();
    return candidates;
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
    if (!tried) {
        tried = true;
        loadError = NotInstalledMessage();
        for (const QString& path : PluginCandidates()) {
            if (!QFileInfo::exists(path)) continue;
            loader.setFileName(path);
            factory = qobject_cast<ScriptEngineFactory*>(loader.instance());
            if (factory) break;
            loadError = QStringLiteral("The scripting plugin %1 could not be loaded: %2")
                            .arg(QDir::toNativeSeparators(path), loader.errorString());
        }
        loaded = factory != nullptr;
    }
    if (!factory) {
        error = loadError;
        return nullptr;
    }
    return factory->CreateEngine();
}

}  // namespace mossgrove::scripting
