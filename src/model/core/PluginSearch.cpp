/*
 * Lists the places a plugin file may be, most preferred first, for LoadFirstPlugin to try in turn.
 */
#include "model/core/PluginSearch.h"

#include <QCoreApplication>
#include <QDir>

namespace mossgrove {

QStringList PluginCandidates(const PluginPlaces& places) {
    const QString chosen = qEnvironmentVariable(places.variable.toUtf8().constData());
    // A set variable overrides every other place, even when the file it names does not exist.
    if (!chosen.isEmpty()) return {chosen};
    QStringList candidates;
    // Without an application instance the program's folder is unknown, so only the build folder
    // can be listed.
    if (QCoreApplication::instance()) {
        const QDir program(QCoreApplication::applicationDirPath());
        candidates << program.filePath(places.file);
        candidates << QDir::cleanPath(program.filePath(QStringLiteral("../") + places.installDir)) + QLatin1Char('/') +
                          places.file;
    }
    if (!places.buildDir.isEmpty()) candidates << QDir(places.buildDir).filePath(places.file);
    candidates.removeDuplicates();  // where the program's folder is the install folder
    return candidates;
}

}  // namespace mossgrove
