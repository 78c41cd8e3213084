/*
 * Turns the program's arguments into one of the command-line commands and runs it without a
 * window. IsCommandLine and TakeEditorOptions decide whether the arguments belong to the editor or
 * to a command. RunCommandLine makes a core application, or an offscreen GUI one for the picture
 * commands, and hands the arguments through Run to RunCommand. RunCommand answers help and
 * version, checks the arguments against the command's syntax with Parse, and passes them to a Run*
 * helper that checks the values and calls the command. Usage errors print the problem and a
 * synopsis and return kExitUsage, and output that could not be written makes the status
 * kExitFailure.
 */
#include "cli/CommandLine.h"

#include "model/level/LevelOrder.h"

#include "cli/Commands.h"
#include "cli/LevelExport.h"
#include "model/core/RomLayout.h"
#include "model/patch/Patch.h"

#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <map>
#include <optional>
#include <set>

namespace mossgrove::cli {

namespace {

struct CommandSyntax {
    QString synopsis;
    int positionals;               // exactly this many
    // Options that take a value, either as the next argument or after '='. Parse also requires
    // --output wherever it appears here.
    std::set<QString> valueOptions;
    // Options that stand alone. Parse refuses a flag written with '='.
    std::set<QString> flagOptions;
};

// Built once, on first call. Being a std::map, it holds the commands in name order, and a general
// usage error prints them in that order. RunCommand looks up the first argument among its keys.
const std::map<QString, CommandSyntax>& Commands() {
    static const std::map<QString, CommandSyntax> commands = {
        {QStringLiteral("export"),
         {QStringLiteral("mossgrove export ROM --output FILE [--level N] [--no-sprites] [--scale K]"), 1,
          {QStringLiteral("--output"), QStringLiteral("--level"), QStringLiteral("--scale")},
          {QStringLiteral("--no-sprites")}}},
        {QStringLiteral("import"),
         {QStringLiteral("mossgrove import ROM FILE [--level N]"), 2, {QStringLiteral("--level")}, {}}},
        {QStringLiteral("patch"),
         {QStringLiteral("mossgrove patch ORIGINAL MODIFIED --output PATCH"), 2, {QStringLiteral("--output")}, {}}},
        {QStringLiteral("apply"),
         {QStringLiteral("mossgrove apply ROM PATCH --output FILE"), 2, {QStringLiteral("--output")}, {}}},
        {QStringLiteral("checksum"), {QStringLiteral("mossgrove checksum ROM [--fix]"), 1, {}, {QStringLiteral("--fix")}}},
        {QStringLiteral("export-tiles"),
         {QStringLiteral("mossgrove export-tiles ROM --output FILE.png"), 1, {QStringLiteral("--output")}, {}}},
        {QStringLiteral("import-tiles"), {QStringLiteral("mossgrove import-tiles ROM FILE.png"), 2, {}, {}}},
        {QStringLiteral("move-level"), {QStringLiteral("mossgrove move-level ROM FROM TO"), 3, {}, {}}},
        {QStringLiteral("swap-levels"), {QStringLiteral("mossgrove swap-levels ROM A B"), 3, {}, {}}},
        {QStringLiteral("check"),
         {QStringLiteral("mossgrove check ROM [--level N] [--json]"), 1, {QStringLiteral("--level")},
          {QStringLiteral("--json")}}},
        {QStringLiteral("script"),
         {QStringLiteral("mossgrove script FILE.js ROM [--timeout SECONDS] [-- ARGS...]"), 2,
          {QStringLiteral("--timeout")}, {}}},
    };
    return commands;
}

// How the editor itself is started, first in every list of usages.
const char* const kEditorSynopsis = "mossgrove [ROM [--level N]]";

// A usage error: what is wrong, then how the command is used.
// A command's problems name the command: "mossgrove: check: --level needs a value".
class Usage {
public:
    // An empty synopsis makes a general usage error that lists every command. An empty command
    // leaves the command's name out of the problem line.
    Usage(Context& context, QString synopsis, QString command = QString())
        : context_(context), synopsis_(std::move(synopsis)), command_(std::move(command)) {}

    // Writes the problem, then the usage, then the pointer to the help, and always returns
    // kExitUsage, so callers can return the result directly. With the command "check": "mossgrove:
    // check: unknown option --x", then "Usage: mossgrove check ROM [--level N] [--json]".
    int Error(const QString& problem) const {
        context_.err << "mossgrove: ";
        if (!command_.isEmpty()) context_.err << command_ << ": ";
        context_.err << problem << Qt::endl;
        if (synopsis_.isEmpty()) {
            context_.err << "Usage:" << Qt::endl;
            context_.err << "  " << kEditorSynopsis << Qt::endl;
            // The editor comes first, then each command in the map's name order.
            for (const auto& [name, syntax] : Commands()) context_.err << "  " << syntax.synopsis << Qt::endl;
        } else {
            context_.err << "Usage: " << synopsis_ << Qt::endl;
        }
        context_.err << "Run \"mossgrove --help\" for more." << Qt::endl;
        return kExitUsage;
    }

private:
    // Held by reference, so a Usage must not outlive the Context it writes to.
    Context& context_;
    QString synopsis_;
    QString command_;
};

// What Parse found: the positionals in the order given, each value option's value by name, and the
// flags that were given.
struct ParsedArguments {
    QStringList positionals;
    std::map<QString, QString> values;
    std::set<QString> flags;
};

// Options may come anywhere after the command, as "--name value" or "--name=value";
// after "--" everything is a file name.
std::optional<QString> Parse(const QStringList& arguments, const CommandSyntax& syntax, ParsedArguments& parsed) {
    // Set by "--". From then on every argument is a positional, even one that starts with '-'.
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // No option looks like a negative number: "-1" is a level, refused as one.
        bool number = false;
        // Only whether the whole argument reads as a base-10 integer matters; the value itself is
        // discarded. "-5" stays a positional so a range check can name it, while "-x" goes on as
        // an option.
        argument.toLongLong(&number, 10);
        if (optionsEnded || number || argument == QLatin1String("-") || !argument.startsWith(QLatin1Char('-'))) {
            parsed.positionals << argument;
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // Splits "--name=value" at the first '='. Without an '=', the whole argument is the name,
        // so "--level=12" and "--level" both give the name "--level".
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? argument : argument.left(equals);
        if (syntax.flagOptions.count(name)) {
            if (equals >= 0) return QStringLiteral("%1 takes no value").arg(name);
            // A flag given twice is refused rather than merged.
            if (!parsed.flags.insert(name).second) return QStringLiteral("%1 is given twice").arg(name);
        } else if (syntax.valueOptions.count(name)) {
            QString value;
            if (equals >= 0) {
                value = argument.mid(equals + 1);
            } else if (i + 1 < arguments.size()) {
                // The next argument is taken as the value whatever it looks like, so "--output
                // -o.png" names the file "-o.png".
                value = arguments[++i];
            } else {
                return QStringLiteral("%1 needs a value").arg(name);
            }
            // Catches "--output=" and an empty next argument.
            if (value.isEmpty()) return QStringLiteral("%1 needs a value").arg(name);
            // emplace never overwrites, so a second --level is refused rather than replacing the
            // first.
            if (!parsed.values.emplace(name, value).second) return QStringLiteral("%1 is given twice").arg(name);
        } else {
            // Also reached for another command's option, such as --fix after export.
            return QStringLiteral("unknown option %1").arg(name);
        }
    }
    // The counts are checked only after every option has been read, so options may sit between
    // positionals. With one positional expected and "a b" given, the message names "b", the first
    // one past the count.
    if (parsed.positionals.size() > syntax.positionals)
        return QStringLiteral("unexpected argument \"%1\"").arg(parsed.positionals[syntax.positionals]);
    if (parsed.positionals.size() < syntax.positionals) return QStringLiteral("missing arguments");
    for (const QString& name : syntax.valueOptions) {
        // --output is needed wherever it is allowed; --level and --scale are optional.
        if (name == QLatin1String("--output") && !parsed.values.count(name))
            return QStringLiteral("missing --output");
    }
    // No problem found: the positional count is exact and --output is present where required, so
    // the Run* helpers index positionals and call at() without checking.
    return std::nullopt;
}

// Reads base-10 text as an int and keeps it only inside first..last, both ends included. Text that
// is not a number, overflows int or falls outside gives nullopt. With 1 and 16, "16" passes, while
// "17" and "x" do not.
std::optional<int> NumberIn(const QString& text, int first, int last) {
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok || value < first || value > last) return std::nullopt;
    return value;
}

// Lower-cased, so "Level5.PNG" counts as png. QFileInfo takes the part after the last dot, so
// "a.tar.json" gives "json".
QString Suffix(const QString& path) { return QFileInfo(path).suffix().toLower(); }

// Checks run in a fixed order and the first failure is the one reported: the format from the
// output's extension, then --level, then --scale, then the options only pictures take, and last
// the .tmx need for a level.
int RunExport(const ParsedArguments& parsed, const Usage& usage, Context& context) {
    ExportRequest request;
    request.rom = parsed.positionals[0];
    // Cannot throw here, because Parse has already refused an export without --output.
    request.output = parsed.values.at(QStringLiteral("--output"));
    const QString suffix = Suffix(request.output);
    if (suffix == QLatin1String("png")) {
        request.format = ExportFormat::Png;
    } else if (suffix == QLatin1String("json")) {
        request.format = ExportFormat::Json;
    } else if (suffix == QLatin1String("tmx")) {
        request.format = ExportFormat::Tmx;
    } else {
        return usage.Error(QStringLiteral("cannot tell the format of \"%1\": the output must end in .png, .json or .tmx")
                               .arg(request.output));
    }
    if (const auto level = parsed.values.find(QStringLiteral("--level")); level != parsed.values.end()) {
        request.level = NumberIn(level->second, 1, kLevelCount);
        if (!request.level) return usage.Error(QStringLiteral("bad --level \"%1\": levels are 1 to %2").arg(level->second).arg(kLevelCount));
    }
    if (const auto scale = parsed.values.find(QStringLiteral("--scale")); scale != parsed.values.end()) {
        const std::optional<int> value = NumberIn(scale->second, 1, kMaxScale);
        if (!value) return usage.Error(QStringLiteral("bad --scale \"%1\": the scale is 1 to %2").arg(scale->second).arg(kMaxScale));
        request.scale = *value;
    }
    // Sprites are drawn unless --no-sprites was given.
    request.drawSprites = !parsed.flags.count(QStringLiteral("--no-sprites"));
    // Checked after the ranges, so "--scale 99" with a .json output reports the bad scale rather
    // than the misplaced option.
    if (request.format != ExportFormat::Png) {
        if (parsed.values.count(QStringLiteral("--scale"))) return usage.Error(QStringLiteral("--scale is for .png pictures only"));
        if (!request.drawSprites) return usage.Error(QStringLiteral("--no-sprites is for .png pictures only"));
    }
    if (request.format == ExportFormat::Tmx && !request.level)
        return usage.Error(QStringLiteral("a .tmx export needs --level"));
    return Export(request, context);
}

// The format comes from the file's extension, .json or .tmx. --level is only range-checked here;
// what it selects is left to Import.
int RunImport(const ParsedArguments& parsed, const Usage& usage, Context& context) {
    ImportRequest request;
    request.rom = parsed.positionals[0];
    request.file = parsed.positionals[1];
    const QString suffix = Suffix(request.file);
    if (suffix == QLatin1String("json")) {
        request.format = ImportFormat::Json;
    } else if (suffix == QLatin1String("tmx")) {
        request.format = ImportFormat::Tmx;
    } else {
        return usage.Error(
            QStringLiteral("cannot tell the format of \"%1\": the file must end in .json or .tmx").arg(request.file));
    }
    if (const auto level = parsed.values.find(QStringLiteral("--level")); level != parsed.values.end()) {
        request.level = NumberIn(level->second, 1, kLevelCount);
        if (!request.level) return usage.Error(QStringLiteral("bad --level \"%1\": levels are 1 to %2").arg(level->second).arg(kLevelCount));
    }
    return Import(request, context);
}

// The patch's format follows the output's extension. An output that PatchFormatForPath does not
// recognise is a usage error, raised before either ROM is read.
int RunPatch(const ParsedArguments& parsed, const Usage& usage, Context& context) {
    const QString& output = parsed.values.at(QStringLiteral("--output"));
    if (!patch::PatchFormatForPath(output))
        return usage.Error(QStringLiteral("cannot tell the format of \"%1\": a patch must end in .ips or .bps").arg(output));
    return MakePatchFile(parsed.positionals[0], parsed.positionals[1], output, context);
}

// The extension checked here is the patch being read, not the output's; the output name goes on to
// ApplyPatchFile as given.
int RunApply(const ParsedArguments& parsed, const Usage& usage, Context& context) {
    const QString& patchFile = parsed.positionals[1];
    if (!patch::PatchFormatForPath(patchFile))
        return usage.Error(QStringLiteral("cannot tell the format of \"%1\": a patch must end in .ips or .bps").arg(patchFile));
    return ApplyPatchFile(parsed.positionals[0], patchFile, parsed.values.at(QStringLiteral("--output")), context);
}

// Only .png is accepted, compared case-insensitively through Suffix.
int RunExportTiles(const ParsedArguments& parsed, const Usage& usage, Context& context) {
    const QString& output = parsed.values.at(QStringLiteral("--output"));
    if (Suffix(output) != QLatin1String("png"))
        return usage.Error(QStringLiteral("\"%1\" must end in .png: the tiles are written as a PNG image").arg(output));
    return ExportTiles(parsed.positionals[0], output, context);
}

// --fix becomes a bool; Parse has already refused it when given twice or with a value.
int RunChecksum(const ParsedArguments& parsed, const Usage&, Context& context) {
    return Checksum(parsed.positionals[0], parsed.flags.count(QStringLiteral("--fix")) > 0, context);
}

// Serves move-level (swap false) and swap-levels (swap true). The ROM is positional 0 and the two
// levels are positionals 1 and 2, and each is range-checked before either is used.
int RunReorder(const ParsedArguments& parsed, const Usage& usage, bool swap, Context& context) {
    int levels[2] = {};
    for (int i = 0; i < 2; ++i) {
        const QString& text = parsed.positionals[i + 1];
        const std::optional<int> level = NumberIn(text, 1, kLevelCount);
        if (!level) return usage.Error(QStringLiteral("bad level \"%1\": levels are 1 to %2").arg(text).arg(kLevelCount));
        levels[i] = *level;
    }
    // The same level twice is a slip in the arguments, refused as a usage error.
    if (swap && levels[0] == levels[1])
        return usage.Error(QCoreApplication::translate("cli", "A and B are both level %1: nothing to swap").arg(levels[0]));
    // Any further refusal for this pair comes from ReorderRefusal and is reported as a usage error
    // before ReorderLevels runs.
    if (const auto refusal = ReorderRefusal(levels[0], levels[1])) return usage.Error(*refusal);
    return ReorderLevels(parsed.positionals[0], levels[0], levels[1], swap, context);
}

// Without --level the optional stays empty and Check gets no level. With one, an out-of-range
// value is a usage error.
int RunCheck(const ParsedArguments& parsed, const Usage& usage, Context& context) {
    std::optional<int> level;
    if (const auto given = parsed.values.find(QStringLiteral("--level")); given != parsed.values.end()) {
        level = NumberIn(given->second, 1, kLevelCount);
        if (!level) return usage.Error(QStringLiteral("bad --level \"%1\": levels are 1 to %2").arg(given->second).arg(kLevelCount));
    }
    return Check(parsed.positionals[0], level, parsed.flags.count(QStringLiteral("--json")) > 0, context);
}

// The longest time limit a script may be given: an hour.
constexpr double kMaxScriptSeconds = 3600;

// scriptArguments are what RunCommand split off after "--". Parse never saw them, and they reach
// the request unchanged.
int RunScriptCommand(const ParsedArguments& parsed, const QStringList& scriptArguments, const Usage& usage,
                     Context& context) {
    ScriptRequest request;
    request.file = parsed.positionals[0];
    request.rom = parsed.positionals[1];
    request.arguments = scriptArguments;
    if (const auto timeout = parsed.values.find(QStringLiteral("--timeout")); timeout != parsed.values.end()) {
        bool ok = false;
        const double seconds = timeout->second.toDouble(&ok);
        // !(seconds > 0) also refuses NaN, for which every comparison is false. A negative value
        // arrives here too, because Parse takes the next argument as the value whatever its form.
        if (!ok || !(seconds > 0) || seconds > kMaxScriptSeconds)
            return usage.Error(QStringLiteral("bad --timeout \"%1\": the time limit is more than 0 and at most %2 seconds")
                                   .arg(timeout->second)
                                   .arg(kMaxScriptSeconds));
        // Whole milliseconds, truncated, and at least 1. For example, 2.5 seconds gives 2500, and
        // 0.0004 seconds would give 0, which is raised to 1.
        request.timeoutMs = std::max(1, static_cast<int>(seconds * 1000));
    }
    return RunScript(request, context);
}

// Both spellings ask for help, whether first or anywhere among a command's own arguments.
bool IsHelp(const QString& argument) {
    return argument == QLatin1String("--help") || argument == QLatin1String("-h");
}

}  // namespace

// Decides, before any application exists, whether main runs a command or starts the editor. A
// command name, help or --version as the first argument is a command. Otherwise --level and its
// value are set aside. Nothing left, one ROM, or toolkit options with a single dash such as
// "-platform xcb" start the editor. A leading "--" option, or two or more names, go to the command
// line, which reports them. For example, ["a.gb", "b.gb"] becomes an unknown-command error naming
// "a.gb".
bool IsCommandLine(const QStringList& arguments) {
    if (arguments.isEmpty()) return false;
    const QString& first = arguments.front();
    if (Commands().count(first) || IsHelp(first) || first == QLatin1String("--version")) return true;
    // --level belongs to the editor, which reports its mistakes itself.
    const QStringList rest = TakeEditorOptions(arguments).rest;
    if (rest.isEmpty()) return false;
    if (rest.front().startsWith(QLatin1String("--"))) return true;
    return rest.size() > 1 && !rest.front().startsWith(QLatin1Char('-'));
}

// Collects --level in both spellings and passes every other argument through, in order, in rest.
// Only the first problem is kept, but the loop goes on so that rest is complete. main reports the
// problem, while IsCommandLine looks only at rest.
EditorOptions TakeEditorOptions(const QStringList& arguments) {
    EditorOptions options;
    const auto problem = [&options](const QString& text) {
        if (options.problem.isEmpty()) options.problem = text;
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        QString value;
        if (argument == QLatin1String("--level")) {
            if (i + 1 == arguments.size()) {
                problem(QStringLiteral("--level needs a value"));
                continue;
            }
            // The value is the next argument, whatever it looks like.
            value = arguments[++i];
        } else if (argument.startsWith(QLatin1String("--level="))) {
            value = argument.mid(8);
        } else {
            options.rest << argument;
            continue;
        }
        // A second --level is refused even when its value equals the first.
        if (options.level) {
            problem(QStringLiteral("--level is given twice"));
            continue;
        }
        // A bad value leaves level empty, so a later --level is parsed again rather than counted
        // as a second one; the problem kept is still the first.
        options.level = NumberIn(value, 1, kLevelCount);
        if (!options.level)
            problem(QStringLiteral("bad --level \"%1\": levels are 1 to %2").arg(value).arg(kLevelCount));
    }
    // A level needs a ROM in rest to be read from, so "--level 5" alone is refused.
    if (options.level && options.rest.isEmpty()) problem(QStringLiteral("--level needs a ROM to read the level from"));
    return options;
}

// Reports no display only when nothing has chosen a platform: a -platform argument in either
// spelling, or a set QT_QPA_PLATFORM, leaves the decision to the toolkit. Otherwise both DISPLAY
// and WAYLAND_DISPLAY must be empty. The environment is read through variable; main passes
// qEnvironmentVariable.
bool NoDisplay(const QStringList& arguments, const std::function<QString(const char* name)>& variable) {
    const bool platformChosen = arguments.contains(QLatin1String("-platform")) ||
                                std::any_of(arguments.begin(), arguments.end(), [](const QString& argument) {
                                    return argument.startsWith(QLatin1String("-platform="));
                                });
    if (platformChosen || !variable("QT_QPA_PLATFORM").isEmpty()) return false;
    return variable("DISPLAY").isEmpty() && variable("WAYLAND_DISPLAY").isEmpty();
}

// A non-empty detail is added in parentheses after the first sentence; main's fatal-message
// handler passes one that names DISPLAY or QT_QPA_PLATFORM.
QString NoDisplayMessage(const QString& detail) {
    QString text = QStringLiteral("mossgrove: no display found for the editor's window");
    if (!detail.isEmpty()) text += QStringLiteral(" (%1)").arg(detail);
    text += QStringLiteral(
        ".\nStart it in a desktop session, with DISPLAY or WAYLAND_DISPLAY set (over SSH: ssh -X),\n"
        "or with QT_QPA_PLATFORM=offscreen for a window nobody sees. The commands need no display:\n"
        "run \"mossgrove --help\" for them.\n");
    return text;
}

// Editor mistakes get only the editor's synopsis, unlike a general Usage error, which lists every
// command.
int EditorUsageError(QTextStream& err, const QString& problem) {
    err << "mossgrove: " << problem << Qt::endl
        << "Usage: " << kEditorSynopsis << Qt::endl
        << "Run \"mossgrove --help\" for more." << Qt::endl;
    return kExitUsage;
}

namespace {

// Help wins: as the first argument, or anywhere among the command's own arguments. --version
// counts only as the first argument; later on, Parse reports it as an unknown option.
int RunCommand(const QStringList& arguments, Context& context) {
    const Usage general(context, QString());
    if (arguments.isEmpty()) return general.Error(QStringLiteral("no command given"));
    const QString& first = arguments.front();
    if (IsHelp(first)) {
        context.out << HelpText();
        context.out.flush();
        return kExitSuccess;
    }
    if (first == QLatin1String("--version")) {
        context.out << "mossgrove " << MOSSGROVE_VERSION << Qt::endl;
        return kExitSuccess;
    }
    const auto command = Commands().find(first);
    if (command == Commands().end()) {
        // A leading '-' is read as a mistyped option. Anything else is read as a mistyped command
        // or as a second ROM for the editor, a case that IsCommandLine sends here.
        if (first.startsWith(QLatin1Char('-'))) return general.Error(QStringLiteral("unknown option %1").arg(first));
        return general.Error(QStringLiteral("unknown command \"%1\" (the editor takes at most one ROM)").arg(first));
    }
    QStringList rest = arguments.mid(1);
    // A script's own arguments come after "--" and are its alone.
    QStringList scriptArguments;
    // Only script splits at the first "--". For other commands Parse sees the "--" itself and
    // treats what follows as positionals.
    if (first == QLatin1String("script")) {
        const qsizetype dashes = rest.indexOf(QStringLiteral("--"));
        if (dashes >= 0) {
            scriptArguments = rest.mid(dashes + 1);
            rest = rest.first(dashes);
        }
    }
    // Checked after the split, so a "-h" meant for the script reaches the script instead of
    // printing help.
    if (std::any_of(rest.begin(), rest.end(), IsHelp)) {
        context.out << HelpText();
        context.out.flush();
        return kExitSuccess;
    }
    const Usage usage(context, command->second.synopsis, first);
    ParsedArguments parsed;
    if (const auto problem = Parse(rest, command->second, parsed)) return usage.Error(*problem);

    if (first == QLatin1String("export")) return RunExport(parsed, usage, context);
    if (first == QLatin1String("import")) return RunImport(parsed, usage, context);
    if (first == QLatin1String("patch")) return RunPatch(parsed, usage, context);
    if (first == QLatin1String("apply")) return RunApply(parsed, usage, context);
    if (first == QLatin1String("export-tiles")) return RunExportTiles(parsed, usage, context);
    if (first == QLatin1String("import-tiles")) return ImportTiles(parsed.positionals[0], parsed.positionals[1], context);
    if (first == QLatin1String("move-level")) return RunReorder(parsed, usage, false, context);
    if (first == QLatin1String("swap-levels")) return RunReorder(parsed, usage, true, context);
    if (first == QLatin1String("check")) return RunCheck(parsed, usage, context);
    if (first == QLatin1String("script")) return RunScriptCommand(parsed, scriptArguments, usage, context);
    // checksum is the only command in Commands() not handled above.
    return RunChecksum(parsed, usage, context);
}

}  // namespace

// The entry point for callers that bring their own Context. It returns RunCommand's status, or
// kExitFailure when an allocation fails anywhere below.
int Run(const QStringList& arguments, Context& context) {
    try {
        return RunCommand(arguments, context);
    } catch (const std::bad_alloc&) {
        // Every write is whole or nothing, so nothing was changed when memory ran out.
        context.err << "mossgrove: out of memory; nothing was written" << Qt::endl;
        return kExitFailure;
    }
}

namespace {

// The handler that was installed before QuietHandler; the messages QuietHandler lets through go on
// to it.
QtMessageHandler toolkitHandler = nullptr;
// Set by QuietToolkitMessages(true): every message below critical is dropped, not only the
// environment notes.
bool quietEverything = false;

// Notes about the environment rather than the work: QStandardPaths warnings, messages in the
// qt.qpa categories, and plugin-support notes. A message with no category is compared as if its
// category were empty.
bool IsEnvironmentNote(const QMessageLogContext& context, const QString& message) {
    const QLatin1String category(context.category ? context.category : "");
    return message.startsWith(QLatin1String("QStandardPaths: ")) || category.startsWith(QLatin1String("qt.qpa")) ||
           message.startsWith(QLatin1String("This plugin does not support"));
}

// Critical and fatal messages always go on. The rest are dropped when everything is silenced or
// when they are environment notes.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const bool serious = type == QtCriticalMsg || type == QtFatalMsg;
    if (!serious && (quietEverything || IsEnvironmentNote(context, message))) return;
    if (toolkitHandler) toolkitHandler(type, context, message);
}

}  // namespace

// May be called more than once. The check keeps toolkitHandler on the handler that came before,
// because saving QuietHandler itself would make it forward to itself without end.
void QuietToolkitMessages(bool everything) {
    quietEverything = everything;
    const QtMessageHandler previous = qInstallMessageHandler(QuietHandler);
    if (previous != QuietHandler) toolkitHandler = previous;
}

// Runs one command in an application of its own and turns the result into an exit status, counting
// failures to write standard output or standard error.
int RunCommandLine(int argc, char* argv[]) {
    // Commands hear nothing from the toolkit below critical, so only the command's own text
    // reaches the streams.
    QuietToolkitMessages(true);
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);

    // The toolkit sees no arguments, so none of ours is taken for one of its options.
    int toolkitArgc = 1;
    std::unique_ptr<QCoreApplication> app;
    static const QStringList kPictureCommands = {QStringLiteral("export"), QStringLiteral("export-tiles"),
                                                 QStringLiteral("import-tiles")};
    // The picture commands get a QGuiApplication on the offscreen platform. QT_QPA_PLATFORM is
    // overwritten before the application is made, because the platform is chosen when the
    // application is constructed.
    if (!arguments.isEmpty() && kPictureCommands.contains(arguments.front())) {
        // Pictures (and the overview's level numbers, which need fonts) want a GUI
        // application, but never a display: they run the same over SSH and in scripts.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(toolkitArgc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(toolkitArgc, argv);
    }
    // Standard locations that depend on the application, such as QStandardPaths::AppDataLocation,
    // are built from these two names.
    QCoreApplication::setOrganizationName(QStringLiteral("Mossgrove"));
    QCoreApplication::setApplicationName(QStringLiteral("Mossgrove"));

    QTextStream out(stdout);
    QTextStream err(stderr);
    Context context{out, err, QString(), {}};
    int status = Run(arguments, context);
    // Flushed before the checks below, so that a failed write shows in each stream's status.
    out.flush();
    err.flush();
    // Output that did not reach its file (a full disk, /dev/full) is a failure, not a success.
    QString lost;
    // A stream error is named through its device when there is one. Otherwise stdout's C buffer is
    // flushed and its error flag read as well.
    if (out.status() != QTextStream::Ok) {
        lost = out.device() ? out.device()->errorString() : QString();
    } else {
        // errno is cleared first so that a value left from earlier work is not reported; with none
        // set, EIO is named.
        errno = 0;
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) lost = QString::fromLocal8Bit(std::strerror(errno ? errno : EIO));
    }
    // Lost output turns even a successful command into kExitFailure, with the cause on standard
    // error.
    if (out.status() != QTextStream::Ok || !lost.isEmpty()) {
        err << "mossgrove: " << QCoreApplication::translate("mossgrove", "cannot write the output: %1").arg(lost) << Qt::endl;
        status = kExitFailure;
    }
    // Standard error is checked last. Its failure cannot be reported anywhere, so only the status
    // changes.
    if (err.status() != QTextStream::Ok || std::fflush(stderr) != 0 || std::ferror(stderr)) status = kExitFailure;
    return status;
}

// The usage block repeats the synopses in Commands() by hand, so a change to a command's syntax
// needs both places.
QString HelpText() {
    return QStringLiteral(R"(Mossgrove, the level editor for the Game Boy game "Snoopy's Magic Show".

Usage:
  mossgrove [ROM [--level N]]
                           the editor; a ROM given here opens at start,
                           as File > "Open ROM..." would open it, and
                           with --level N level N is read, as "Read Level #"
                           reads it
  mossgrove export ROM --output FILE [--level N] [--no-sprites] [--scale K]
  mossgrove import ROM FILE [--level N]
  mossgrove patch ORIGINAL MODIFIED --output PATCH
  mossgrove apply ROM PATCH --output FILE
  mossgrove checksum ROM [--fix]
  mossgrove export-tiles ROM --output FILE.png
  mossgrove import-tiles ROM FILE.png
  mossgrove move-level ROM FROM TO
  mossgrove swap-levels ROM A B
  mossgrove check ROM [--level N] [--json]
  mossgrove script FILE.js ROM [--timeout SECONDS] [-- ARGS...]
  mossgrove --help | --version

Commands:
  export    Writes levels of ROM to FILE, in the format of FILE's extension:
              .png with --level  the level's picture as the editor shows it,
                                 144x128 pixels times the scale
              .png               an overview of all 86 levels, each with its number
              .json              all levels, or the one given with --level
              .tmx with --level  a Tiled map of the level, with its tileset image
                                 beside it: level5.tmx gets level5-tiles.png
            The ROM is only read, so a write-protected ROM can be exported.
  import    Writes levels from FILE into ROM, each into the level the file
            names: every level of a .json file, or the map of a .tmx file (its
            "level" property). With --level N: only level N of a .json file, or
            the one level of a file written into level N instead. Everything is
            checked first: a bad file writes nothing. ROM is backed up before it
            is written to. Files over 4 MiB are refused.
  patch     Writes a patch that turns ORIGINAL (the game's ROM) into MODIFIED:
            IPS when PATCH ends in .ips, BPS when it ends in .bps.
  apply     Applies an IPS or BPS patch to ROM and writes the result to FILE.
            ROM is never changed; a patch made for another file, a patch over
            16 MiB and a result that is empty or over 8 MiB are refused.
  checksum  Prints the header and global checksums stored in ROM beside the
            ones computed from its contents. With --fix, wrong ones are
            written into ROM, after a backup.
  export-tiles
            Writes the 256 tile patterns of ROM to FILE.png: an indexed PNG
            of 128x128 pixels, 16 patterns of 8x8 to a row, tile 0 at the top
            left, the editor's four colours as its palette and the index the
            pixel value (0 the lightest).
  import-tiles
            Writes the patterns of FILE.png into ROM. The image must be
            128x128, indexed with indices 0 to 3, or use only the editor's
            four colours or the greys 255, 170, 85 and 0 (lightest to
            darkest); otherwise the first wrong pixel or the size expected
            is named and nothing is written. Only the patterns that differ
            are written, in one write after a backup of ROM; the command
            says how many changed.
  move-level
            Moves level FROM to number TO, map and header; the levels between
            move up or down one number to make room. One write, after a backup.
  swap-levels
            Swaps levels A and B, maps and headers, in one write after a backup.
            Both refuse a level outside 1 to 86 and the same number twice.
  check     Checks every level of ROM, or level N, against the game's rules
            and prints one line per finding, errors first in each level:
              level N (C, R): error: MESSAGE [rule]
              level N: warning: MESSAGE [rule]    (when no cell applies)
            and a last line with the totals. An error means the level
            cannot start or cannot be finished (fewer than 4 Woodstocks, a
            Woodstock walled in, Snoopy off the grid or inside a wall); a
            warning that it is probably not what was meant. With --json:
              {"findings": [{"level": N, "column": C or null, "row": R or null,
                "severity": "error" or "warning", "rule": "...", "message": "..."}]}
            ROM is only read: nothing is written and no backup is taken.
            Exit status 0 when no level checked has an error (warnings are
            allowed), 1 when one has, and 2 when the check could not run
            (a usage error, a missing or unreadable file, a file that is not
            the game, a level outside 1 to 86).
  script    Runs the JavaScript in FILE.js with ROM behind its "mossgrove"
            object (see docs/scripting.md): it reads and writes levels,
            metatiles and tile patterns, and nothing else (no files, no
            programs, no network). Its writes are collected and applied when
            it ends, in one write after a backup of ROM; bytes that ROM holds
            already are not written. mossgrove.log prints to standard output,
            mossgrove.warn and mossgrove.error to standard error, and so does
            the note of the backup and of the bytes written. The arguments
            after "--" are the script's mossgrove.argv. A script is stopped
            after 10 seconds, or after --timeout SECONDS. Exit status 0 when
            it finished and its writes were applied, 1 when it threw, was
            stopped or gave a bad value (the message names the script's file
            and line, and nothing is written) or the write failed, 2 for a
            usage error, a script or ROM that cannot be read, or when
            scripting is not installed (package mossgrove-scripting).

Options:
  --output FILE   the file to write; its extension chooses the format
  --level N       the level, from 1 to 86: the one the editor reads at start,
                  or the one to export, import or check
  --no-sprites    leaves Snoopy and the balls out of the pictures
  --scale K       enlarges the pictures K times (1 to 16, default 1)
  --fix           writes the right checksums into ROM
  --json          prints the findings of check as JSON
  --timeout SECONDS
                  stops a script after SECONDS (more than 0, at most 3600;
                  default 10)
  --help          prints this help
  --version       prints the version

Exit status: 0 on success; 1 on failure (a file could not be read or written,
its contents were wrong, or the checksums are wrong and were not fixed), with
a message naming the file on standard error; 2 on a usage error, and when the
editor finds no display to open its window on. check has its own (above). On failure nothing is created
or changed. Files are written under a temporary name and then renamed into
place. The commands need no display.

Backups go to $XDG_DATA_HOME/Mossgrove/Mossgrove/backups/ROM-NAME-KEY/
(~/.local/share/Mossgrove/Mossgrove/backups/ when XDG_DATA_HOME is unset).

Examples:
  mossgrove game.gb
  mossgrove game.gb --level 12
  mossgrove export game.gb --output level12.png --level 12 --scale 3
  mossgrove export game.gb --output levels.png
  mossgrove export game.gb --output levels.json
  mossgrove import game.gb levels.json
  mossgrove export game.gb --output level12.tmx --level 12
  mossgrove import game.gb level12.tmx
  mossgrove import game.gb level12.tmx --level 30
  mossgrove patch original.gb game.gb --output levels.bps
  mossgrove apply original.gb levels.bps --output patched.gb
  mossgrove checksum game.gb --fix
  mossgrove export-tiles game.gb --output tiles.png
  mossgrove import-tiles game.gb tiles.png
  mossgrove move-level game.gb 12 3
  mossgrove swap-levels game.gb 1 2
  mossgrove check game.gb
  mossgrove check game.gb --level 2 --json
  mossgrove script mirror-level.js game.gb -- 12
  mossgrove script export-asm.js game.gb -- all > levels.inc
)");
}

}  // namespace mossgrove::cli
