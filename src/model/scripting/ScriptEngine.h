#pragma once
// What the scripting plugin offers and what it reaches. The engine (Qt's
// JavaScript engine) lives in a plugin loaded on first use
// (ScriptEngineLoader), so the editor and the command line never link it.
// A script reaches the ROM only through a ScriptHost: the plugin turns the
// script's values into these plain types, checking each where it enters, and
// the host (ScriptSession) reads the ROM and collects the writes.

#include <QString>
#include <QStringList>
#include <QtPlugin>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace mossgrove::scripting {

inline constexpr int kScriptLevels = 86;
inline constexpr int kScriptColumns = 9;
inline constexpr int kScriptRows = 8;
inline constexpr int kScriptMapSize = kScriptColumns * kScriptRows;
inline constexpr int kScriptHeaderSize = 14;
inline constexpr int kScriptPatternPixels = 64;
// The time a script may run when nobody says otherwise.
inline constexpr int kDefaultTimeLimitMs = 10'000;
// What one run may log (in characters); past it the log is cut and the run fails.
inline constexpr qsizetype kLogLimit = qsizetype{64} * 1024 * 1024;

// A level as a script sees it: its number, 72 metatile numbers row by row and
// the 14 header bytes in the game's order.
struct ScriptLevel {
    int number = 0;
    std::array<std::uint8_t, kScriptMapSize> map{};
    std::array<std::uint8_t, kScriptHeaderSize> header{};
};

// A Level Check finding as `check --json` prints it; a script check gives the same.
struct ScriptFinding {
    int level = 0;
    std::optional<int> column;
    std::optional<int> row;
    QString severity;  // "error" or "warning"
    QString rule;
    QString message;
};

enum class LogKind { Log, Warn, Error };

// Why a script stopped: where (its file and line, 0 when unknown) and what it said.
struct ScriptError {
    QString file;
    int line = 0;
    QString message;

    // "mirror.js:12: RangeError: ..." as the log and the command line show it.
    QString Text() const {
        return line > 0 ? QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(message)
                        : QStringLiteral("%1: %2").arg(file, message);
    }
};

// The backend of the global `mossgrove` object. Values come in checked for
// range; a failed read of the ROM is returned as its message in `error`
// (thrown as a JavaScript error). Reads see the script's own pending writes.
// The engine calls it only from the thread that started the run.
class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    virtual bool ReadLevel(int level, ScriptLevel& out, QString& error) = 0;
    virtual bool WriteLevel(const ScriptLevel& level, QString& error) = 0;
    virtual bool Metatile(int metatile, std::array<std::uint8_t, 4>& out, QString& error) = 0;
    virtual bool SetMetatile(int metatile, const std::array<std::uint8_t, 4>& tiles, QString& error) = 0;
    virtual bool Pattern(int tile, std::array<std::uint8_t, kScriptPatternPixels>& out, QString& error) = 0;
    virtual bool SetPattern(int tile, const std::array<std::uint8_t, kScriptPatternPixels>& pixels, QString& error) = 0;
    virtual bool Check(int level, std::vector<ScriptFinding>& out, QString& error) = 0;
    virtual void Log(LogKind kind, const QString& text) = 0;
    // The arguments after "--" on the command line; none in the window.
    virtual QStringList Arguments() const = 0;
    // Drops the writes collected so far: the run failed, and nothing of it may be written.
    virtual void Discard() = 0;
};

// A menu item a script registered.
struct ScriptAction {
    QString id;
    QString text;
    QString shortcut;
    QString file;  // the script that registered it
};

// A check a script registered: `id` becomes the rule id "script:<id>".
struct ScriptCheck {
    QString id;
    QString file;
};

// One JavaScript engine with the scripts run in it and what they registered.
// Every run is limited in time; a run that throws, is interrupted or gives a
// bad value returns the error and discards the host's writes (ScriptHost::Discard).
// The scripts run on a thread of the engine's own with a large stack; the
// calling thread waits for each run, serving its calls into the host.
class ScriptEngine {
public:
    // Waits until `step` returns true. `step(ms)` serves the script's calls
    // into the host and returns whether the run ended, waiting at most `ms`
    // milliseconds (-1: until it ends).
    using Waiter = std::function<void(const std::function<bool(int ms)>& step)>;

    virtual ~ScriptEngine() = default;

    virtual void SetTimeLimit(int milliseconds) = 0;
    // How the calling thread waits for a run (a window keeps its events going); by default it just waits.
    virtual void SetWaiter(Waiter waiter) = 0;
    // Stops the run in progress, from any thread: it fails as cancelled and writes nothing.
    virtual void Interrupt() = 0;
    // Runs `source` as the script `fileName` (named in errors) with `host`
    // behind the `mossgrove` object; what it registers stays until Clear.
    virtual std::optional<ScriptError> Run(const QString& fileName, const QString& source, ScriptHost& host) = 0;
    // Forgets every script's registrations and globals (before a reload); nothing while a run is in progress.
    virtual void Clear() = 0;
    // Whether a run is in progress (a run asked for meanwhile is refused).
    virtual bool Running() const = 0;

    virtual std::vector<ScriptAction> Actions() const = 0;
    virtual std::vector<ScriptCheck> Checks() const = 0;
    // Whether any handler is registered for `event` ("levelRead", "levelWritten", "cellsChanged").
    virtual bool HasHandlers(const QString& event) const = 0;

    // Runs action `id`'s function with `level` (the level the window shows, 1..86, or 0) as its argument.
    virtual std::optional<ScriptError> RunAction(const QString& id, int level, ScriptHost& host) = 0;
    // The findings of check `id` for `level` (numbered `level.number`), as its function gave them.
    virtual std::optional<ScriptError> RunCheck(const QString& id, const ScriptLevel& level, ScriptHost& host,
                                                std::vector<ScriptFinding>& findings) = 0;
    // Runs every handler of `event` with `level` (1..86, or 0 for none) as its argument.
    virtual std::optional<ScriptError> RunHandlers(const QString& event, int level, ScriptHost& host) = 0;
};

class ScriptEngineFactory {
public:
    virtual ~ScriptEngineFactory() = default;
    virtual std::unique_ptr<ScriptEngine> CreateEngine() = 0;
};

}  // namespace mossgrove::scripting

#define MossgroveScriptEngineFactory_iid "org.mossgrove.ScriptEngineFactory/2"
Q_DECLARE_INTERFACE(mossgrove::scripting::ScriptEngineFactory, MossgroveScriptEngineFactory_iid)
