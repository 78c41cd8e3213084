/*
 * Works out the program and arguments that open the ROM, either from a configured command line or
 * from a known emulator found on the system. A command from the environment is used first, then
 * the setting. The known names are searched only when both are blank.
 */
#include "model/play/EmulatorCommand.h"

#include <QProcess>

namespace mossgrove::play {

QStringList KnownEmulators() {
    return {QStringLiteral("mgba-qt"), QStringLiteral("mgba"), QStringLiteral("sameboy")};
}

std::optional<EmulatorCommand> CommandFor(const QString& commandLine, const QString& romPath) {
    QStringList words = QProcess::splitCommand(commandLine);
    if (words.isEmpty() || words.first().isEmpty()) return std::nullopt;
    EmulatorCommand command;
    command.program = words.takeFirst();
    const QString marker = QLatin1String(kRomPathMarker);
    bool placed = false;
    for (QString& word : words) {
        // The marker is replaced in every word that contains it, even inside a longer word.
        if (!word.contains(marker)) continue;
        word.replace(marker, romPath);
        placed = true;
    }
    // Without a marker, the ROM path becomes the last argument.
    if (!placed) words << romPath;
    command.arguments = words;
    return command;
}

std::optional<EmulatorCommand> ResolveEmulator(const QString& environment, const QString& setting,
                                               const std::function<QString(const QString&)>& findExecutable,
                                               const QString& romPath) {
    for (const QString& given : {environment, setting}) {
        if (given.trimmed().isEmpty()) continue;
        // Returns at the first non-blank command, whatever CommandFor gives back, so a command it
        // cannot split does not fall through to the setting or the search.
        return CommandFor(given, romPath);
    }
    for (const QString& name : KnownEmulators()) {
        const QString found = findExecutable(name);
        // Names are tried in KnownEmulators' order; the first one found runs with the ROM path as
        // its only argument.
        if (!found.isEmpty()) return EmulatorCommand{found, {romPath}};
    }
    return std::nullopt;
}

}  // namespace mossgrove::play
