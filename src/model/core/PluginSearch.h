#pragma once
// How the editor finds its plugins (the Game Boy core, the scripting engine):
// the places a plugin file may be, and loading the first that holds one.

#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>
#include <QString>
#include <QStringList>

namespace mossgrove {

struct PluginPlaces {
    QString file;        // mossgrove_<name>.so, or .dll on Windows
    QString installDir;  // the program's library folder, from the install prefix
    QString buildDir;    // where the build puts it; empty when it was not built
    QString variable;    // an environment variable naming a file to load instead
};

// In order: the file the variable names (and nothing else), next to the
// program (on every system), in the program's library folder as installed,
// in the build.
QStringList PluginCandidates(const PluginPlaces& places);

// The plugin's `Factory` from the first candidate that exists and loads into
// `loader`, or null. `loadError` stays as it is when no candidate exists, and
// names the last file that failed otherwise ("The <what> <path> could not be loaded: ...").
template <typename Factory>
Factory* LoadFirstPlugin(QPluginLoader& loader, const QStringList& candidates, const QString& what, QString& loadError) {
    for (const QString& path : candidates) {
        if (!QFileInfo::exists(path)) continue;
        loader.setFileName(path);
        if (auto* factory = qobject_cast<Factory*>(loader.instance())) return factory;
        loadError = QStringLiteral("The %1 %2 could not be loaded: %3")
                        .arg(what, QDir::toNativeSeparators(path), loader.errorString());
    }
    return nullptr;
}

}  // namespace mossgrove
