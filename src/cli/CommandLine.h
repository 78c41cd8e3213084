#pragma once
// The program's command line: which arguments start the editor and which run a
// command, and running a command. Commands report on the given streams and
// return the exit status; they never show a window.

#include "model/core/RomFile.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <optional>

namespace mossgrove::cli {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // a file could not be read or written, or its contents were wrong
inline constexpr int kExitUsage = 2;    // unknown command or option, missing or bad argument

// What a command needs from outside: where it reports, where backups go, and
// test seams that see every ROM the command opens and how, and every write
// just before the ROM is checked for it.
struct Context {
    QTextStream& out;
    QTextStream& err;
    // The backups' data folder (and the journals' where a ROM's folder cannot be
    // written); empty means the program's AppDataLocation.
    QString backupFolder;
    std::function<void(const QString& romPath, RomFile::Access access)> romOpening;
    std::function<void(const QString& romPath)> romWriting = {};
};

// True when `arguments` (without the program name) ask for a command rather
// than the editor: a command name, --help, --version or any other "--" option
// but the editor's --level, or more than one argument where the editor takes
// at most a ROM. A first argument with a single dash is left to the editor,
// whose toolkit takes options such as -platform.
bool IsCommandLine(const QStringList& arguments);

// The editor's own options ("mossgrove [ROM [--level N]]"), taken out of its arguments.
struct EditorOptions {
    std::optional<int> level;  // --level N: level N is read once the ROM is open
    QStringList rest;          // the other arguments, in order: the ROM and the toolkit's options
    QString problem;           // a usage error; empty when there is none
};
EditorOptions TakeEditorOptions(const QStringList& arguments);

// Reports a mistake in the editor's arguments on `err`, with its usage; returns kExitUsage.
int EditorUsageError(QTextStream& err, const QString& problem);

// Whether the editor's window surely has nowhere to go, known before the
// toolkit starts (which would abort): no platform is chosen, by "-platform
// NAME" among `arguments` or by QT_QPA_PLATFORM, and neither DISPLAY nor
// WAYLAND_DISPLAY names a display. `variable` reads the environment.
bool NoDisplay(const QStringList& arguments, const std::function<QString(const char* name)>& variable);

// What the editor says when it has no display: `detail` (what was tried, may
// be empty), and what the user can do instead.
QString NoDisplayMessage(const QString& detail);

// Runs the command in `arguments` (without the program name); returns the exit status.
int Run(const QStringList& arguments, Context& context);

// main()'s entry: makes a windowless application, runs the command on the
// standard streams and returns the exit status.
int RunCommandLine(int argc, char* argv[]);

// Keeps Qt's own notes about the environment off stderr (no XDG_RUNTIME_DIR,
// what the offscreen platform cannot do): they tell a user nothing, and
// stderr is for the program's messages. `everything` drops every Qt message
// below critical, as a command wants; otherwise only those notes are dropped.
void QuietToolkitMessages(bool everything);

// The text of --help.
QString HelpText();

}  // namespace mossgrove::cli
