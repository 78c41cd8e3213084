#pragma once
// The scripting engine on Qt's QJSEngine: the `mossgrove` object, the
// registrations, and a watchdog that interrupts a run past its time limit.
// No extension of the engine is installed, so a script has no file, process
// or network access: it reaches the ROM only through the host.
//
// The QJSEngine lives on a thread of its own with a large stack (ScriptThread),
// where every run, its promise jobs and the reading of its results happen,
// all under the watchdog. The calling thread waits and serves the script's
// calls into the host, so the host is only ever used from its own thread.

#include "model/scripting/ScriptEngine.h"

#include <QJSEngine>
#include <QJSValue>
#include <QObject>
#include <QThread>

#include <condition_variable>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace mossgrove::scripting {

class JsScriptEngine;
struct ValueError;

// The native half of the `mossgrove` object; the API script wraps it.
class NativeApi : public QObject {
    Q_OBJECT
public:
    explicit NativeApi(JsScriptEngine& engine) : engine_(engine) {}

    Q_INVOKABLE QJSValue readLevel(const QJSValue& level);
    Q_INVOKABLE void writeLevel(const QJSValue& number, const QJSValue& level);
    Q_INVOKABLE QJSValue metatile(const QJSValue& metatile);
    Q_INVOKABLE void setMetatile(const QJSValue& metatile, const QJSValue& tiles);
    Q_INVOKABLE QJSValue pattern(const QJSValue& tile);
    Q_INVOKABLE void setPattern(const QJSValue& tile, const QJSValue& pixels);
    Q_INVOKABLE QJSValue check(const QJSValue& level);
    Q_INVOKABLE void checkCell(const QJSValue& column, const QJSValue& row);
    Q_INVOKABLE void checkMetatile(const QJSValue& metatile);
    Q_INVOKABLE void log(int kind, const QString& text);
    Q_INVOKABLE QJSValue argv();
    Q_INVOKABLE void registerAction(const QJSValue& options, const QJSValue& function);
    Q_INVOKABLE void registerCheck(const QJSValue& id, const QJSValue& function);
    Q_INVOKABLE void on(const QJSValue& event, const QJSValue& function);

private:
    // Whether a run is live; if not, throws the error naming `call`.
    bool Live(const char* call);
    JsScriptEngine& engine_;
};

// A thread with a large stack that runs one job at a time for the thread that
// hands it over, which waits meanwhile and runs the job's calls back to it.
class ScriptThread final : public QThread {
public:
    ScriptThread();
    ~ScriptThread() override;
    // Runs `job` on this thread; the calling thread waits through `waiter` (or
    // plainly), running OnOwner calls meanwhile. What `job` throws is thrown here.
    void Do(const std::function<void()>& job, const ScriptEngine::Waiter& waiter);
    // From within a job: runs `call` on the thread waiting in Do; what it throws is thrown here.
    void OnOwner(const std::function<void()>& call);
    // How many events were posted to this thread's objects so far (the engine's promise jobs among them).
    int Posted() const;

protected:
    void run() override;

private:
    bool Step(int ms);

    std::mutex mutex_;
    std::condition_variable changed_;
    const std::function<void()>* job_ = nullptr;
    bool jobDone_ = true;
    std::exception_ptr jobError_;
    const std::function<void()>* call_ = nullptr;
    bool callDone_ = true;
    std::exception_ptr callError_;
    bool stopping_ = false;
};

class JsScriptEngine final : public ScriptEngine {
public:
    JsScriptEngine();
    ~JsScriptEngine() override;

    void SetTimeLimit(int milliseconds) override { timeLimitMs_ = milliseconds; }
    void SetWaiter(Waiter waiter) override { waiter_ = std::move(waiter); }
    void Interrupt() override;
    std::optional<ScriptError> Run(const QString& fileName, const QString& source, ScriptHost& host) override;
    void Clear() override;
    bool Running() const override { return busy_; }
    std::vector<ScriptAction> Actions() const override;
    std::vector<ScriptCheck> Checks() const override;
    bool HasHandlers(const QString& event) const override;
    std::optional<ScriptError> RunAction(const QString& id, int level, ScriptHost& host) override;
    std::optional<ScriptError> RunCheck(const QString& id, const ScriptLevel& level, ScriptHost& host,
                                        std::vector<ScriptFinding>& findings) override;
    std::optional<ScriptError> RunHandlers(const QString& event, int level, ScriptHost& host) override;

private:
    friend class NativeApi;

    struct Registered {
        QJSValue function;
        QString file;
    };

    // What a run gave: its value, or what it threw and where.
    struct Outcome {
        QJSValue value;
        bool threw = false;
        QStringList trace;
        QString prefix;  // before the thrown value's text ("unhandled promise rejection: ")
    };

    // On the caller's thread: runs `work` on the script thread unless a run is in progress.
    std::optional<ScriptError> OnScriptThread(const std::function<std::optional<ScriptError>()>& work);

    // The rest runs on the script thread.
    void Start();
    void Stop();
    // Calls `function` so that whatever it throws comes back in the outcome.
    Outcome Call(const QJSValue& function, const QJSValueList& arguments);
    // Throws a JavaScript error from inside a native call (nothing when reading a value threw already).
    void Throw(const QString& message, bool typeError = false);
    void Throw(const ValueError& error);
    QJSValue LevelObject(const ScriptLevel& level);
    // Runs a call into the host on the caller's thread.
    void OnHost(const std::function<void(ScriptHost&)>& call);
    // Runs `work` (which evaluates or calls), then the promise jobs it left, then
    // `finish` (which reads its result), all with `host` behind the API and the
    // watchdog armed; the error it left, if any, as the user sees it.
    std::optional<ScriptError> Guarded(ScriptHost& host, const QString& file, const std::function<Outcome()>& work,
                                       const std::function<std::optional<ScriptError>()>& finish = {});
    // Runs the promise jobs until none is left; an unhandled rejection is the outcome's error.
    Outcome RunJobs();
    ScriptError ErrorOf(const Outcome& outcome, const QString& file);

    std::unique_ptr<ScriptThread> thread_;
    Waiter waiter_;
    bool busy_ = false;
    int timeLimitMs_ = kDefaultTimeLimitMs;

    // Used on the script thread only.
    std::unique_ptr<QJSEngine> js_;
    std::unique_ptr<NativeApi> native_;
    QJSValue makeLevel_;
    QJSValue invoke_;
    QJSValue describe_;
    QJSValue takeRejection_;
    ScriptHost* host_ = nullptr;
    QString currentFile_;
    qsizetype logged_ = 0;
    bool logCut_ = false;
    // Set when the engine ran out of memory: it is not used again until Clear.
    bool broken_ = false;

    // A run in progress, for Interrupt from any thread.
    std::mutex runMutex_;
    QJSEngine* armed_ = nullptr;
    bool cancelled_ = false;

    // The registrations: made on the script thread, read on the caller's.
    mutable std::mutex registrationsMutex_;
    std::vector<ScriptAction> actions_;
    std::map<QString, Registered> actionFunctions_;
    std::vector<ScriptCheck> checks_;
    std::map<QString, Registered> checkFunctions_;
    std::map<QString, std::vector<Registered>> handlers_;
};

}  // namespace mossgrove::scripting
