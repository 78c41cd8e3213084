#include "plugins/scripting/JsScriptEngine.h"

#include "model/exchange/Exchange.h"
#include "plugins/scripting/ScriptValues.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace mossgrove::scripting {

namespace {

// The name the API's own code runs under: its frames are left out of an error's place.
const QString kApiFile = QStringLiteral("mossgrove-api");

// The `mossgrove` object around the native calls. Level objects get cell and
// setCell; the native side checks every value.
const char kApiScript[] = R"JS(
(function (native, version) {
    "use strict";
    function Level(data) {
        this.number = data.number;
        this.map = data.map;
        this.header = data.header;
    }
    Level.prototype.cell = function (column, row) {
        native.checkCell(column, row);
        return this.map[row * 9 + column];
    };
    Level.prototype.setCell = function (column, row, metatile) {
        native.checkCell(column, row);
        native.checkMetatile(metatile);
        this.map[row * 9 + column] = metatile;
    };
    function text(values) {
        return Array.prototype.map.call(values, function (value) {
            if (typeof value === "object" && value !== null) {
                try { return JSON.stringify(value); } catch (e) { return String(value); }
            }
            return String(value);
        }).join(" ");
    }
    var api = {
        version: version,
        levelCount: 86,
        readLevel: function (n) { return new Level(native.readLevel(n)); },
        writeLevel: function (n, level) { native.writeLevel(n, level); },
        metatile: function (t) { return native.metatile(t); },
        setMetatile: function (t, tiles) { native.setMetatile(t, tiles); },
        pattern: function (t) { return native.pattern(t); },
        setPattern: function (t, pixels) { native.setPattern(t, pixels); },
        check: function (n) { return native.check(n); },
        log: function () { native.log(0, text(arguments)); },
        warn: function () { native.log(1, text(arguments)); },
        error: function () { native.log(2, text(arguments)); },
        registerAction: function (options, fn) { native.registerAction(options, fn); },
        registerCheck: function (id, fn) { native.registerCheck(id, fn); },
        on: function (event, fn) { native.on(event, fn); }
    };
    Object.defineProperty(api, "argv", { get: function () { return native.argv(); }, enumerable: true });
    Object.freeze(api);
    // A call whose throw, of whatever value, comes back as a value.
    function invoke(fn, args) {
        try {
            return { ok: true, value: fn.apply(undefined, args) };
        } catch (e) {
            return { ok: false, error: e };
        }
    }
    return { api: api, makeLevel: function (data) { return new Level(data); }, invoke: invoke };
})
)JS";

const QStringList kEvents = {QStringLiteral("levelRead"), QStringLiteral("levelWritten"), QStringLiteral("cellsChanged")};

// Interrupts `engine` when a run outlives `limit`; stopped when the run ends.
class Watchdog {
public:
    Watchdog(QJSEngine& engine, int limitMs) {
        thread_ = std::thread([this, &engine, limitMs] {
            std::unique_lock lock(mutex_);
            if (!ended_.wait_for(lock, std::chrono::milliseconds(limitMs), [this] { return done_; })) {
                fired_ = true;
                engine.setInterrupted(true);
            }
        });
    }
    // Returns whether the limit was reached.
    bool Stop() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        ended_.notify_all();
        thread_.join();
        return fired_;
    }

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    bool fired_ = false;
    std::thread thread_;
};

QJSValue Bytes(QJSEngine& js, const std::uint8_t* bytes, std::size_t size) {
    QJSValue array = js.newArray(static_cast<uint>(size));
    for (std::size_t i = 0; i < size; ++i) array.setProperty(static_cast<quint32>(i), bytes[i]);
    return array;
}

}  // namespace

JsScriptEngine::JsScriptEngine() { Start(); }

JsScriptEngine::~JsScriptEngine() {
    makeLevel_ = QJSValue();
    invoke_ = QJSValue();
    js_.reset();
}

void JsScriptEngine::Start() {
    makeLevel_ = QJSValue();
    invoke_ = QJSValue();
    js_ = std::make_unique<QJSEngine>();
    native_ = std::make_unique<NativeApi>(*this);
    QJSEngine::setObjectOwnership(native_.get(), QJSEngine::CppOwnership);
    const QJSValue factory = js_->evaluate(QString::fromUtf8(kApiScript), kApiFile, 1);
    const QJSValue made = factory.call({js_->newQObject(native_.get()), QStringLiteral(MOSSGROVE_VERSION)});
    js_->globalObject().setProperty(QStringLiteral("mossgrove"), made.property(QStringLiteral("api")));
    makeLevel_ = made.property(QStringLiteral("makeLevel"));
    invoke_ = made.property(QStringLiteral("invoke"));
}

void JsScriptEngine::Clear() {
    actions_.clear();
    actionFunctions_.clear();
    checks_.clear();
    checkFunctions_.clear();
    handlers_.clear();
    // A fresh engine: no global of an earlier script stays.
    Start();
}

std::vector<ScriptAction> JsScriptEngine::Actions() const { return actions_; }
std::vector<ScriptCheck> JsScriptEngine::Checks() const { return checks_; }

bool JsScriptEngine::HasHandlers(const QString& event) const {
    const auto found = handlers_.find(event);
    return found != handlers_.end() && !found->second.empty();
}

void JsScriptEngine::Throw(const QString& message, bool typeError) {
    js_->throwError(typeError ? QJSValue::TypeError : QJSValue::RangeError, message);
}

QJSValue JsScriptEngine::LevelObject(const ScriptLevel& level) {
    QJSValue data = js_->newObject();
    data.setProperty(QStringLiteral("number"), level.number);
    data.setProperty(QStringLiteral("map"), Bytes(*js_, level.map.data(), level.map.size()));
    QJSValue header = js_->newObject();
    for (int i = 0; i < kScriptHeaderSize; ++i)
        header.setProperty(QString::fromLatin1(exchange::kHeaderFieldNames[static_cast<std::size_t>(i)]),
                           level.header[static_cast<std::size_t>(i)]);
    data.setProperty(QStringLiteral("header"), header);
    return makeLevel_.call({data});
}

namespace {

// A file name as the engine keeps it ("file:a.js", "file:///home/a.js") back as the script was named.
QString ScriptName(QString name) {
    if (name.startsWith(QLatin1String("file://"))) return name.mid(7);
    if (name.startsWith(QLatin1String("file:"))) return name.mid(5);
    return name;
}

// The first frame of the script's own code in `frames`, either an Error's
// stack ("function@file:line") or the engine's trace ("function:line:column:file").
bool ScriptPlace(const QStringList& frames, QString& file, int& line) {
    for (const QString& frame : frames) {
        QString name;
        int number = 0;
        const qsizetype at = frame.indexOf(QLatin1Char('@'));
        if (at >= 0) {
            const QString place = frame.mid(at + 1);
            const qsizetype colon = place.lastIndexOf(QLatin1Char(':'));
            if (colon <= 0) continue;
            name = place.left(colon);
            number = place.mid(colon + 1).toInt();
        } else {
            const QStringList parts = frame.split(QLatin1Char(':'));
            if (parts.size() < 4) continue;
            number = parts[1].toInt();
            name = parts.mid(3).join(QLatin1Char(':'));
        }
        name = ScriptName(name);
        if (name == kApiFile || name.isEmpty() || number <= 0) continue;
        file = name;
        line = number;
        return true;
    }
    return false;
}

}  // namespace

ScriptError JsScriptEngine::ErrorOf(const QJSValue& error, const QString& file, const QStringList& trace) const {
    ScriptError result;
    result.file = file;
    result.message = error.isError() ? error.toString() : QStringLiteral("uncaught exception: ") + Shown(error);
    // An error thrown by the API names the script's line that called it.
    const QStringList frames = error.property(QStringLiteral("stack")).toString().split(QLatin1Char('\n'));
    if (!ScriptPlace(frames, result.file, result.line)) ScriptPlace(trace, result.file, result.line);
    return result;
}

std::optional<ScriptError> JsScriptEngine::Guarded(ScriptHost& host, const QString& file,
                                                   const std::function<Outcome()>& work) {
    ScriptHost* const outer = host_;
    host_ = &host;
    Watchdog watchdog(*js_, timeLimitMs_);
    const Outcome outcome = work();
    const bool stopped = watchdog.Stop();
    js_->setInterrupted(false);
    host_ = outer;
    if (js_->hasError()) js_->catchError();
    if (stopped) {
        ScriptError error = ErrorOf(outcome.value, file, outcome.trace);
        error.message = QStringLiteral("stopped: it ran longer than its time limit of %1 s")
                            .arg(QString::number(timeLimitMs_ / 1000.0));
        return error;
    }
    if (outcome.threw) return ErrorOf(outcome.value, file, outcome.trace);
    return std::nullopt;
}

JsScriptEngine::Outcome JsScriptEngine::Call(const QJSValue& function, const QJSValueList& arguments) {
    QJSValue list = js_->newArray(static_cast<uint>(arguments.size()));
    for (qsizetype i = 0; i < arguments.size(); ++i) list.setProperty(static_cast<quint32>(i), arguments[i]);
    const QJSValue result = invoke_.call({function, list});
    // Interrupted, the wrapper's catch does not run: the result is the engine's error.
    if (!result.isObject() || result.isError()) return {result, true, {}};
    if (result.property(QStringLiteral("ok")).toBool()) return {result.property(QStringLiteral("value")), false, {}};
    return {result.property(QStringLiteral("error")), true, {}};
}

std::optional<ScriptError> JsScriptEngine::Run(const QString& fileName, const QString& source, ScriptHost& host) {
    currentFile_ = fileName;
    auto error = Guarded(host, fileName, [&] {
        Outcome outcome;
        outcome.value = js_->evaluate(source, fileName, 1, &outcome.trace);
        outcome.threw = !outcome.trace.isEmpty();
        return outcome;
    });
    currentFile_.clear();
    return error;
}

std::optional<ScriptError> JsScriptEngine::RunAction(const QString& id, int level, ScriptHost& host) {
    const auto found = actionFunctions_.find(id);
    if (found == actionFunctions_.end()) return ScriptError{QString(), 0, QStringLiteral("no action \"%1\"").arg(id)};
    QJSValue function = found->second.function;
    return Guarded(host, found->second.file, [&] { return Call(function, {level}); });
}

std::optional<ScriptError> JsScriptEngine::RunCheck(const QString& id, const ScriptLevel& level, ScriptHost& host,
                                                    std::vector<ScriptFinding>& findings) {
    findings.clear();
    const auto found = checkFunctions_.find(id);
    if (found == checkFunctions_.end()) return ScriptError{QString(), 0, QStringLiteral("no check \"%1\"").arg(id)};
    QJSValue function = found->second.function;
    QJSValue returned;
    auto error = Guarded(host, found->second.file, [&] {
        Outcome outcome = Call(function, {LevelObject(level)});
        returned = outcome.value;
        return outcome;
    });
    if (error) return error;
    QString problem;
    if (!FindingsFromScript(returned, level.number, QStringLiteral("script:") + id, findings, problem)) {
        findings.clear();
        return ScriptError{found->second.file, 0, QStringLiteral("check \"%1\": %2").arg(id, problem)};
    }
    return std::nullopt;
}

std::optional<ScriptError> JsScriptEngine::RunHandlers(const QString& event, int level, ScriptHost& host) {
    const auto found = handlers_.find(event);
    if (found == handlers_.end()) return std::nullopt;
    const std::vector<Registered> handlers = found->second;
    for (const Registered& handler : handlers) {
        QJSValue function = handler.function;
        if (auto error = Guarded(host, handler.file, [&] { return Call(function, {level}); })) return error;
    }
    return std::nullopt;
}

// The native calls. Each checks its values first; a bad one throws and changes nothing.

QJSValue NativeApi::readLevel(const QJSValue& level) {
    QString error;
    const auto number = WholeNumber(level, 1, kScriptLevels, QStringLiteral("level"), error);
    ScriptLevel read;
    if (!number || !engine_.host_->ReadLevel(*number, read, error)) {
        engine_.Throw(error);
        return {};
    }
    QJSEngine& js = *engine_.js_;
    QJSValue data = js.newObject();
    data.setProperty(QStringLiteral("number"), read.number);
    data.setProperty(QStringLiteral("map"), Bytes(js, read.map.data(), read.map.size()));
    QJSValue header = js.newObject();
    for (int i = 0; i < kScriptHeaderSize; ++i)
        header.setProperty(QString::fromLatin1(exchange::kHeaderFieldNames[static_cast<std::size_t>(i)]),
                           read.header[static_cast<std::size_t>(i)]);
    data.setProperty(QStringLiteral("header"), header);
    return data;
}

void NativeApi::writeLevel(const QJSValue& number, const QJSValue& level) {
    QString error;
    const auto checked = WholeNumber(number, 1, kScriptLevels, QStringLiteral("level"), error);
    ScriptLevel written;
    if (!checked || !LevelFromScript(level, written, error)) return engine_.Throw(error);
    written.number = *checked;
    if (!engine_.host_->WriteLevel(written, error)) engine_.Throw(error);
}

QJSValue NativeApi::metatile(const QJSValue& metatile) {
    QString error;
    const auto number = WholeNumber(metatile, 0, 255, QStringLiteral("metatile"), error);
    std::array<std::uint8_t, 4> tiles{};
    if (!number || !engine_.host_->Metatile(*number, tiles, error)) {
        engine_.Throw(error);
        return {};
    }
    return Bytes(*engine_.js_, tiles.data(), tiles.size());
}

void NativeApi::setMetatile(const QJSValue& metatile, const QJSValue& tiles) {
    QString error;
    const auto number = WholeNumber(metatile, 0, 255, QStringLiteral("metatile"), error);
    std::array<std::uint8_t, 4> entry{};
    if (!number || !TilesFromScript(tiles, entry, error) || !engine_.host_->SetMetatile(*number, entry, error))
        engine_.Throw(error);
}

QJSValue NativeApi::pattern(const QJSValue& tile) {
    QString error;
    const auto number = WholeNumber(tile, 0, 255, QStringLiteral("tile"), error);
    std::array<std::uint8_t, kScriptPatternPixels> pixels{};
    if (!number || !engine_.host_->Pattern(*number, pixels, error)) {
        engine_.Throw(error);
        return {};
    }
    return Bytes(*engine_.js_, pixels.data(), pixels.size());
}

void NativeApi::setPattern(const QJSValue& tile, const QJSValue& pixels) {
    QString error;
    const auto number = WholeNumber(tile, 0, 255, QStringLiteral("tile"), error);
    std::array<std::uint8_t, kScriptPatternPixels> values{};
    if (!number || !PixelsFromScript(pixels, values, error) || !engine_.host_->SetPattern(*number, values, error))
        engine_.Throw(error);
}

QJSValue NativeApi::check(const QJSValue& level) {
    QString error;
    const auto number = WholeNumber(level, 1, kScriptLevels, QStringLiteral("level"), error);
    std::vector<ScriptFinding> findings;
    if (!number || !engine_.host_->Check(*number, findings, error)) {
        engine_.Throw(error);
        return {};
    }
    QJSEngine& js = *engine_.js_;
    QJSValue array = js.newArray(static_cast<uint>(findings.size()));
    for (std::size_t i = 0; i < findings.size(); ++i) {
        const ScriptFinding& finding = findings[i];
        QJSValue item = js.newObject();
        item.setProperty(QStringLiteral("level"), finding.level);
        item.setProperty(QStringLiteral("column"), finding.column ? QJSValue(*finding.column) : QJSValue(QJSValue::NullValue));
        item.setProperty(QStringLiteral("row"), finding.row ? QJSValue(*finding.row) : QJSValue(QJSValue::NullValue));
        item.setProperty(QStringLiteral("severity"), finding.severity);
        item.setProperty(QStringLiteral("rule"), finding.rule);
        item.setProperty(QStringLiteral("message"), finding.message);
        array.setProperty(static_cast<quint32>(i), item);
    }
    return array;
}

void NativeApi::checkCell(const QJSValue& column, const QJSValue& row) {
    QString error;
    int index = 0;
    if (!CellOnGrid(column, row, index, error)) engine_.Throw(error);
}

void NativeApi::checkMetatile(const QJSValue& metatile) {
    QString error;
    if (!WholeNumber(metatile, 0, 255, QStringLiteral("metatile"), error)) engine_.Throw(error);
}

void NativeApi::log(int kind, const QString& text) {
    const LogKind shown = kind == 1 ? LogKind::Warn : kind == 2 ? LogKind::Error : LogKind::Log;
    engine_.host_->Log(shown, text);
}

QJSValue NativeApi::argv() {
    const QStringList arguments = engine_.host_ ? engine_.host_->Arguments() : QStringList();
    QJSValue array = engine_.js_->newArray(static_cast<uint>(arguments.size()));
    for (qsizetype i = 0; i < arguments.size(); ++i) array.setProperty(static_cast<quint32>(i), arguments[i]);
    return array;
}

namespace {

bool IsName(const QJSValue& value) { return value.isString() && !value.toString().trimmed().isEmpty(); }

}  // namespace

void NativeApi::registerAction(const QJSValue& options, const QJSValue& function) {
    if (!options.isObject()) return engine_.Throw(QStringLiteral("registerAction needs {id, text, shortcut}, not %1").arg(Shown(options)), true);
    const QJSValue id = options.property(QStringLiteral("id"));
    const QJSValue text = options.property(QStringLiteral("text"));
    const QJSValue shortcut = options.property(QStringLiteral("shortcut"));
    if (!IsName(id)) return engine_.Throw(QStringLiteral("action id %1 is not a text").arg(Shown(id)), true);
    if (!IsName(text)) return engine_.Throw(QStringLiteral("action text %1 is not a text").arg(Shown(text)), true);
    if (!shortcut.isUndefined() && !shortcut.isNull() && !shortcut.isString())
        return engine_.Throw(QStringLiteral("action shortcut %1 is not a text").arg(Shown(shortcut)), true);
    if (!function.isCallable()) return engine_.Throw(QStringLiteral("action \"%1\" needs a function").arg(id.toString()), true);
    if (engine_.actionFunctions_.count(id.toString()))
        return engine_.Throw(QStringLiteral("action id \"%1\" is registered already").arg(id.toString()));
    const QString file = engine_.currentFile_;
    engine_.actions_.push_back({id.toString(), text.toString(), shortcut.isString() ? shortcut.toString() : QString(), file});
    engine_.actionFunctions_[id.toString()] = {function, file};
}

void NativeApi::registerCheck(const QJSValue& id, const QJSValue& function) {
    if (!IsName(id)) return engine_.Throw(QStringLiteral("check id %1 is not a text").arg(Shown(id)), true);
    if (!function.isCallable()) return engine_.Throw(QStringLiteral("check \"%1\" needs a function").arg(id.toString()), true);
    if (engine_.checkFunctions_.count(id.toString()))
        return engine_.Throw(QStringLiteral("check id \"%1\" is registered already").arg(id.toString()));
    const QString file = engine_.currentFile_;
    engine_.checks_.push_back({id.toString(), file});
    engine_.checkFunctions_[id.toString()] = {function, file};
}

void NativeApi::on(const QJSValue& event, const QJSValue& function) {
    if (!event.isString() || !kEvents.contains(event.toString()))
        return engine_.Throw(QStringLiteral("event %1 is none of %2").arg(Shown(event), kEvents.join(QStringLiteral(", "))));
    if (!function.isCallable()) return engine_.Throw(QStringLiteral("event \"%1\" needs a function").arg(event.toString()), true);
    engine_.handlers_[event.toString()].push_back({function, engine_.currentFile_});
}

}  // namespace mossgrove::scripting
