#pragma once
// Which emulator Play starts, and its program and arguments. A command is
// split like a shell would split words (QProcess::splitCommand) but never run
// by a shell: "%f" in an argument stands for the ROM's path, and the path is
// added as the last argument when no argument holds "%f".

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace mossgrove::play {

// The environment variable that names the emulator command; it wins over the setting.
inline constexpr char kEmulatorVariable[] = "MOSSGROVE_EMULATOR";
inline constexpr char kRomPathMarker[] = "%f";
// Looked for on the PATH, in this order, when no command is given.
QStringList KnownEmulators();

struct EmulatorCommand {
    QString program;
    QStringList arguments;

    bool operator==(const EmulatorCommand&) const = default;
};

// `commandLine` for `romPath`; nothing for a blank command.
std::optional<EmulatorCommand> CommandFor(const QString& commandLine, const QString& romPath);

// The first of: the environment's command, the stored setting, the first known
// emulator `findExecutable` finds (it returns an empty string when it finds none).
// Blank commands are skipped; nothing when no emulator is known.
std::optional<EmulatorCommand> ResolveEmulator(const QString& environment, const QString& setting,
                                               const std::function<QString(const QString&)>& findExecutable,
                                               const QString& romPath);

}  // namespace mossgrove::play
