#pragma once
// The scripting engine on Qt's QJSEngine: the `mossgrove` object, the
// registrations, and a watchdog that interrupts a run past its time limit.
// No extension of the engine is installed, so a script has no file, process
// or network access: it reaches the ROM only through the host.

#include "model/scripting/ScriptEngine.h"

#include <QJSEngine>
#include <QJSValue>
#include <QObject>

#include <functional>
#include <map>
#include <memory>

namespace mossgrove::scripting {

class JsScriptEngine;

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
    JsScriptEngine& engine_;
};

class JsScriptEngine final : public ScriptEngine {
public:
    JsScriptEngine();
    ~JsScriptEngine() override;

    void SetTimeLimit(int milliseconds) override { timeLimitMs_ = milliseconds; }
    std::optional<ScriptError> Run(const QString& fileName, const QString& source, ScriptHost& host) override;
    void Clear() override;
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
    };

    void Start();
    // Calls `function` so that whatever it throws comes back in the outcome.
    Outcome Call(const QJSValue& function, const QJSValueList& arguments);
    // Throws a JavaScript error from inside a native call.
    void Throw(const QString& message, bool typeError = false);
    QJSValue LevelObject(const ScriptLevel& level);
    // Runs `work` (which evaluates or calls) with `host` behind the API and the
    // watchdog armed; the error it left, if any, as the user sees it.
    std::optional<ScriptError> Guarded(ScriptHost& host, const QString& file, const std::function<Outcome()>& work);
    ScriptError ErrorOf(const QJSValue& error, const QString& file, const QStringList& trace) const;

    std::unique_ptr<QJSEngine> js_;
    std::unique_ptr<NativeApi> native_;
    QJSValue makeLevel_;
    QJSValue invoke_;
    ScriptHost* host_ = nullptr;
    QString currentFile_;
    int timeLimitMs_ = kDefaultTimeLimitMs;
    std::vector<ScriptAction> actions_;
    std::map<QString, Registered> actionFunctions_;
    std::vector<ScriptCheck> checks_;
    std::map<QString, Registered> checkFunctions_;
    std::map<QString, std::vector<Registered>> handlers_;
};

}  // namespace mossgrove::scripting
