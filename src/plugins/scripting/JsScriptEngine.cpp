/*
 * Runs scripts in a QJSEngine that lives on its own thread with a large stack, while the owner's
 * thread hands each piece of work over through ScriptThread::Do and keeps serving the calls the
 * script makes back to the host (OnOwner), so the host is only ever touched on the owner's thread.
 * Every run of a file, action, check or handler passes through Guarded: a Watchdog interrupts it
 * past the time limit, queued promise jobs are drained through the counting dispatcher, and a
 * thrown value or unhandled rejection becomes a one-line ScriptError naming the script's file and
 * line. NativeApi is the object the API script receives as `native`; each of its calls checks its
 * values and throws into the script on bad input. Registered actions, checks and handlers sit
 * under registrationsMutex_ and are dropped whenever the engine is stopped or restarted.
 */
#include "plugins/scripting/JsScriptEngine.h"

#include "model/exchange/Exchange.h"
#include "plugins/scripting/ScriptValues.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <new>
#include <thread>

namespace mossgrove::scripting {

namespace {

// The name the API's own code runs under: its frames are left out of an error's place.
const QString kApiFile = QStringLiteral("mossgrove-api");

// The script thread's stack. Qt's engine limits the depth of JavaScript calls,
// but some of its native code (a regular expression's parser) recurses as deep
// as the script's data goes; this takes a pattern of 100000 nested groups.
// It is address space: only the pages used are ever committed.
constexpr uint kScriptStackSize = 256u * 1024 * 1024;

// How a run's error text is cut: a message is one line of the log.
constexpr qsizetype kMessageLimit = 1000;

// The `mossgrove` object around the native calls. Level objects get cell and
// setCell; the native side checks every value.
const char kApiScript[] = R"JS(
(function (native, version) {
    "use strict";
    // Native code that walks nested arrays level by level (join and toString,
    // and so String(array)) goes through a JavaScript frame per level here, so
    // that deep nesting meets the engine's limit on the call depth (a
    // RangeError) rather than the end of its stack.
    var arrays = Array.prototype;
    ["join", "toString", "toLocaleString"].forEach(function (name) {
        var original = arrays[name];
        var through = function () { return original.apply(this, arguments); };
        Object.defineProperty(through, "name", { value: name });
        Object.defineProperty(arrays, name, { value: through, writable: true, configurable: true });
    });
    Object.defineProperty(arrays, "flat", { writable: true, configurable: true, value: function flat(depth) {
        var limit = depth === undefined ? 1 : Number(depth);
        if (limit !== limit) limit = 0;
        var out = [];
        (function add(source, level) {
            var length = source.length >>> 0;
            for (var i = 0; i < length; i++) {
                if (!(i in source)) continue;
                var value = source[i];
                if (level >= 1 && Array.isArray(value)) add(value, level - 1); else out.push(value);
            }
        })(Object(this), limit);
        return out;
    } });

    // Promises that remember whether a rejection of theirs was handled: one
    // that was not fails the run.
    var Base = Promise;
    var baseThen = Base.prototype.then;
    var states = new WeakMap();
    var rejections = [];
    function TrackedPromise(executor) {
        if (typeof executor !== "function") throw new TypeError("Promise needs an executor function");
        var state = { settled: false, handled: false, reason: undefined };
        var promise = Reflect.construct(Base, [function (resolve, reject) {
            executor(function (value) {
                state.settled = true;
                return resolve(value);
            }, function (reason) {
                if (!state.settled) {
                    state.settled = true;
                    state.reason = reason;
                    rejections.push(state);
                }
                return reject(reason);
            });
        }], new.target || TrackedPromise);
        states.set(promise, state);
        return promise;
    }
    TrackedPromise.prototype = Object.create(Base.prototype, {
        constructor: { value: TrackedPromise, writable: true, configurable: true },
        then: { writable: true, configurable: true, value: function then(onFulfilled, onRejected) {
            var state = states.get(this);
            if (state) state.handled = true;
            return baseThen.call(this, onFulfilled, onRejected);
        } }
    });
    Object.setPrototypeOf(TrackedPromise, Base);
    Object.defineProperty(TrackedPromise, "name", { value: "Promise" });
    function takeRejection() {
        var found = null;
        for (var i = 0; i < rejections.length && !found; i++)
            if (!rejections[i].handled) found = rejections[i];
        rejections = [];
        return found ? { found: true, reason: found.reason } : { found: false };
    }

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
    // A thrown value's text and stack, or null where reading them threw.
    function describe(error) {
        var result = { text: null, stack: "" };
        try { result.text = String(error); } catch (e) {}
        try {
            var stack = error.stack;
            if (typeof stack === "string") result.stack = stack;
        } catch (e) {}
        return result;
    }
    return { api: api, makeLevel: function (data) { return new Level(data); }, invoke: invoke,
             describe: describe, Promise: TrackedPromise, takeRejection: takeRejection };
})
)JS";

// The only names `on` accepts; the same list is joined into its error message.
const QStringList kEvents = {QStringLiteral("levelRead"), QStringLiteral("levelWritten"), QStringLiteral("cellsChanged")};

// Interrupts `engine` when a run outlives `limit`; stopped (and joined) when the run ends, however it ends.
class Watchdog {
public:
    // The timer starts here, so everything done in the watchdog's scope counts against the limit.
    // The predicate makes a Stop that comes before the timeout end the wait without firing, and it
    // also absorbs spurious wakeups.
    Watchdog(QJSEngine& engine, int limitMs) {
        thread_ = std::thread([this, &engine, limitMs] {
            std::unique_lock lock(mutex_);
            // wait_for with a predicate returns false only when the time ran out while done_ was
            // still false.
            if (!ended_.wait_for(lock, std::chrono::milliseconds(limitMs), [this] { return done_; })) {
                fired_ = true;
                // This is the only thing the watchdog thread does to the engine; Guarded clears
                // the flag again once the run has unwound.
                engine.setInterrupted(true);
            }
        });
    }
    // Guarded's try block can be left by a bad_alloc; the destructor still ends and joins the
    // thread while the engine it refers to exists.
    ~Watchdog() { Stop(); }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // Returns whether the limit was reached.
    bool Stop() {
        {
            // Setting done_ under the mutex means the waiting thread cannot check the predicate,
            // miss the change and then sleep out the whole limit.
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        ended_.notify_all();
        // A second Stop (the destructor after an explicit Stop) finds the thread already joined
        // and only returns fired_ again.
        if (thread_.joinable()) thread_.join();
        // fired_ is read after the join, which orders it after the watchdog thread's write.
        return fired_;
    }

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    // Set once by Stop; the watchdog thread's wait predicate.
    bool done_ = false;
    // Written only by the watchdog thread when the limit passes.
    bool fired_ = false;
    std::thread thread_;
};

// The script thread's event dispatcher: the thread runs no event loop, but
// every event posted to it (the engine's promise jobs are posted events) is
// counted, so that the jobs can be run until none is left.
class CountingDispatcher final : public QAbstractEventDispatcher {
public:
    // Raised on every wakeUp, which Qt calls when an event is posted to this thread; atomic
    // because posts can come from other threads. RunJobs compares it before and after delivering
    // events.
    std::atomic<int> posted{0};

    // Only delivers posted events. Socket notifiers and timers registered on this thread are
    // accepted and ignored, so a timer there never fires.
    bool processEvents(QEventLoop::ProcessEventsFlags) override {
        QCoreApplication::sendPostedEvents();
        return false;
    }
    void registerSocketNotifier(QSocketNotifier*) override {}
    void unregisterSocketNotifier(QSocketNotifier*) override {}
    void registerTimer(int, qint64, Qt::TimerType, QObject*) override {}
    bool unregisterTimer(int) override { return false; }
    bool unregisterTimers(QObject*) override { return false; }
    QList<TimerInfo> registeredTimers(QObject*) const override { return {}; }
    int remainingTime(int) override { return -1; }
    // Called for every post to this thread; nothing needs waking, since the thread never blocks
    // inside the dispatcher.
    void wakeUp() override { ++posted; }
    void interrupt() override {}
};

// One array element per byte, each a number from 0 to 255; a size of zero gives an empty array.
QJSValue Bytes(QJSEngine& js, const std::uint8_t* bytes, std::size_t size) {
    QJSValue array = js.newArray(static_cast<uint>(size));
    for (std::size_t i = 0; i < size; ++i) array.setProperty(static_cast<quint32>(i), bytes[i]);
    return array;
}

// A message as one line: its line breaks and other control characters escaped, cut to `limit`.
QString OneLine(const QString& text, qsizetype limit = kMessageLimit) {
    QString line;
    for (const QChar c : Cut(text, limit)) {
        if (c == QLatin1Char('\n'))
            line += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            line += QLatin1String("\\r");
        else if (c == QLatin1Char('\t'))
            line += QLatin1String("\\t");
        else if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            line += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            line += c;
    }
    // Line and paragraph separators are escaped too, since they would otherwise break the log
    // line.
    return line;
}

}  // namespace

// The script thread.

ScriptThread::ScriptThread() {
    // The name shows up in debuggers and thread lists for the script thread.
    setObjectName(QStringLiteral("mossgrove-script"));
    // The stack size and the dispatcher only take effect if they are set before start().
    setStackSize(kScriptStackSize);
    setEventDispatcher(new CountingDispatcher);
    // The thread starts at once; run waits on changed_ until Do posts a job.
    start();
}

// run returns only when no job is pending, so a job already handed over still runs before the
// thread ends; wait blocks until it has.
ScriptThread::~ScriptThread() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    wait();
}

// The cast holds because the constructor installed a CountingDispatcher as this thread's
// dispatcher.
int ScriptThread::Posted() const { return static_cast<CountingDispatcher*>(eventDispatcher())->posted.load(); }

// Script-thread loop. A pending job wins over stopping. The mutex is released while the job runs
// so that OnOwner and Step can use it meanwhile, and an exception from the job is carried back to
// Do rather than ending the thread.
void ScriptThread::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !jobDone_; });
        if (!jobDone_) {
            // The pointer is taken under the lock; the function it points to lives in Do's caller
            // frame, which stays alive because Do does not return until jobDone_ is set.
            const std::function<void()>* job = job_;
            lock.unlock();
            std::exception_ptr error;
            try {
                (*job)();
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            // The error is stored under the same lock that sets jobDone_, so Do never sees a
            // finished job without its error.
            jobError_ = error;
            jobDone_ = true;
            changed_.notify_all();
            continue;
        }
        if (stopping_) return;
    }
}

// Owner-thread side: publishes the job, then runs the script's host calls until the job ends. A
// waiter is handed a Step function taking milliseconds, to step as it likes; whatever it leaves
// unfinished, the loop below finishes with no timeout. Step gives true once the job is done.
void ScriptThread::Do(const std::function<void()>& job, const ScriptEngine::Waiter& waiter) {
    {
        std::lock_guard lock(mutex_);
        job_ = &job;
        jobDone_ = false;
        jobError_ = nullptr;
    }
    changed_.notify_all();
    if (waiter) waiter([this](int ms) { return Step(ms); });
    // The job refers to the caller's frame: it must have ended before this returns.
    while (!Step(-1)) {
    }
    // The job pointer is cleared before returning, as the job it points to belongs to the caller.
    std::exception_ptr error;
    {
        std::lock_guard lock(mutex_);
        job_ = nullptr;
        error = jobError_;
    }
    // An exception the job let escape, such as bad_alloc, is raised again on the caller's thread.
    if (error) std::rethrow_exception(error);
}

// Runs any call posted by OnOwner, so host callbacks happen on the owner's thread. Gives true as
// soon as the job is done, false when `ms` passes with no call pending; a negative `ms` waits as
// long as it takes. With ms 0 the deadline is now: pending calls are run, then the first wait
// times out and false comes back if the job is still going.
bool ScriptThread::Step(int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(ms, 0));
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!callDone_) {
            const std::function<void()>* call = call_;
            lock.unlock();
            std::exception_ptr error;
            try {
                (*call)();
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            callError_ = error;
            callDone_ = true;
            changed_.notify_all();
            // After a call, the loop looks again: another call or the job's end may already be
            // waiting.
            continue;
        }
        if (jobDone_) return true;
        if (ms < 0) {
            // No predicate: any wakeup, spurious or not, just sends the loop back to check both
            // flags.
            changed_.wait(lock);
        } else if (changed_.wait_until(lock, deadline) == std::cv_status::timeout && callDone_ && !jobDone_) {
            return false;
        }
    }
}

// Script-thread side: posts the call and blocks until the owner's Step has run it. The owner must
// be inside Do or its waiter, or this waits for ever. An exception from the call is raised again
// here, on the script thread.
void ScriptThread::OnOwner(const std::function<void()>& call) {
    std::unique_lock lock(mutex_);
    call_ = &call;
    callDone_ = false;
    callError_ = nullptr;
    changed_.notify_all();
    changed_.wait(lock, [this] { return callDone_; });
    // Cleared under the lock before returning, because `call` belongs to this frame.
    call_ = nullptr;
    const std::exception_ptr error = callError_;
    lock.unlock();
    if (error) std::rethrow_exception(error);
}

// The engine: its public side runs on the caller's thread and hands the work over.

JsScriptEngine::JsScriptEngine() : thread_(std::make_unique<ScriptThread>()) {
    // Start runs on the script thread, so the QJSEngine and every object it makes are created
    // there. With no waiter, Do simply blocks until Start is done.
    thread_->Do([this] { Start(); }, {});
}

JsScriptEngine::~JsScriptEngine() {
    // The JavaScript engine and the objects it made belong to the script thread.
    thread_->Do([this] { Stop(); }, {});
    // Destroying the ScriptThread joins it; Stop has already removed the engine.
    thread_.reset();
}

// A second run begun while one is in progress, for instance from a host callback that Step serves
// on the owner's thread, gets this error instead of replacing the pending job. busy_ is cleared on
// every path, including an exception from the job.
std::optional<ScriptError> JsScriptEngine::OnScriptThread(const std::function<std::optional<ScriptError>()>& work) {
    if (busy_) return ScriptError{QString(), 0, QStringLiteral("another script is running")};
    busy_ = true;
    std::optional<ScriptError> error;
    try {
        thread_->Do([&] { error = work(); }, waiter_);
    } catch (...) {
        busy_ = false;
        throw;
    }
    busy_ = false;
    return error;
}

// May be called from any thread. Outside a Guarded run armed_ is null and nothing happens; inside
// one, cancelled_ makes Guarded report a cancellation rather than the time limit.
void JsScriptEngine::Interrupt() {
    std::lock_guard lock(runMutex_);
    if (!armed_) return;
    cancelled_ = true;
    armed_->setInterrupted(true);
}

// A copy taken under the lock, so the caller's list does not change when a script registers more
// later.
std::vector<ScriptAction> JsScriptEngine::Actions() const {
    std::lock_guard lock(registrationsMutex_);
    return actions_;
}

std::vector<ScriptCheck> JsScriptEngine::Checks() const {
    std::lock_guard lock(registrationsMutex_);
    return checks_;
}

// An event whose list exists but is empty counts as having no handlers.
bool JsScriptEngine::HasHandlers(const QString& event) const {
    std::lock_guard lock(registrationsMutex_);
    const auto found = handlers_.find(event);
    return found != handlers_.end() && !found->second.empty();
}

// While another run is in progress OnScriptThread's error is dropped and nothing is cleared.
void JsScriptEngine::Clear() {
    // A fresh engine: no global of an earlier script stays.
    OnScriptThread([this] {
        Stop();
        Start();
        return std::nullopt;
    });
}

// currentFile_ is what registrations made during the evaluation record as their file; it is
// cleared again afterwards.
std::optional<ScriptError> JsScriptEngine::Run(const QString& fileName, const QString& source, ScriptHost& host) {
    return OnScriptThread([&]() -> std::optional<ScriptError> {
        currentFile_ = fileName;
        auto error = Guarded(host, fileName, [&] {
            Outcome outcome;
            outcome.value = js_->evaluate(source, fileName, 1, &outcome.trace);
            // An interrupt counts as a throw as well, so an interrupted evaluation is never
            // treated as one that finished.
            outcome.threw = !outcome.trace.isEmpty() || js_->isInterrupted();
            return outcome;
        });
        currentFile_.clear();
        return error;
    });
}

// The function is copied out and the lock released before the script runs; otherwise a
// registerAction inside the action would try to take the same non-recursive mutex. The level goes
// to the function as a plain number.
std::optional<ScriptError> JsScriptEngine::RunAction(const QString& id, int level, ScriptHost& host) {
    Registered action;
    {
        std::lock_guard lock(registrationsMutex_);
        const auto found = actionFunctions_.find(id);
        if (found == actionFunctions_.end()) return ScriptError{QString(), 0, QStringLiteral("no action \"%1\"").arg(id)};
        action = found->second;
    }
    return OnScriptThread([&] { return Guarded(host, action.file, [&] { return Call(action.function, {level}); }); });
}

// findings is emptied first and receives the collected results only when the whole run succeeds,
// so a failed check never leaves partial findings behind.
std::optional<ScriptError> JsScriptEngine::RunCheck(const QString& id, const ScriptLevel& level, ScriptHost& host,
                                                    std::vector<ScriptFinding>& findings) {
    findings.clear();
    Registered check;
    {
        std::lock_guard lock(registrationsMutex_);
        const auto found = checkFunctions_.find(id);
        if (found == checkFunctions_.end()) return ScriptError{QString(), 0, QStringLiteral("no check \"%1\"").arg(id)};
        check = found->second;
    }
    std::vector<ScriptFinding> found;
    auto error = OnScriptThread([&] {
        QJSValue returned;
        return Guarded(
            host, check.file,
            [&] {
                Outcome outcome = Call(check.function, {LevelObject(level)});
                returned = outcome.value;
                return outcome;
            },
            // The findings are read while the watchdog still guards the run: reading them runs the script's getters.
            [&]() -> std::optional<ScriptError> {
                ValueError problem;
                // Given the level's number and the rule name "script:" plus the check's id.
                if (FindingsFromScript(*js_, returned, level.number, QStringLiteral("script:") + id, found, problem)) return std::nullopt;
                found.clear();
                // A getter in the returned value threw: its exception is pending in the engine, so
                // it is taken out and reported like any other thrown value, prefixed with the
                // check's id.
                if (problem.thrown) {
                    Outcome thrown;
                    thrown.value = js_->catchError();
                    thrown.threw = true;
                    thrown.prefix = QStringLiteral("check \"%1\": ").arg(id);
                    return ErrorOf(thrown, check.file);
                }
                return ScriptError{check.file, 0, QStringLiteral("check \"%1\": %2").arg(id, problem.message)};
            });
    });
    // found is moved over only when there was no error.
    if (!error) findings = std::move(found);
    return error;
}

// Every handler is its own run through OnScriptThread, with its own watchdog and time limit. The
// first one that fails ends the loop, and the later handlers for the event are not run; an event
// nobody registered for is no error.
std::optional<ScriptError> JsScriptEngine::RunHandlers(const QString& event, int level, ScriptHost& host) {
    std::vector<Registered> handlers;
    {
        std::lock_guard lock(registrationsMutex_);
        const auto found = handlers_.find(event);
        if (found == handlers_.end()) return std::nullopt;
        handlers = found->second;
    }
    for (const Registered& handler : handlers) {
        auto error = OnScriptThread([&] { return Guarded(host, handler.file, [&] { return Call(handler.function, {level}); }); });
        if (error) return error;
    }
    return std::nullopt;
}

// The script thread's side.

void JsScriptEngine::Start() {
    // A fresh engine also clears broken_, so a run refused after an out-of-memory works again.
    broken_ = false;
    js_ = std::make_unique<QJSEngine>();
    native_ = std::make_unique<NativeApi>(*this);
    // C++ ownership keeps the engine's garbage collector from deleting native_; it is freed only
    // in Stop.
    QJSEngine::setObjectOwnership(native_.get(), QJSEngine::CppOwnership);
    // The API script evaluates to a function, which is then called with the native object and the
    // version string.
    const QJSValue factory = js_->evaluate(QString::fromUtf8(kApiScript), kApiFile, 1);
    const QJSValue made = factory.call({js_->newQObject(native_.get()), QStringLiteral(MOSSGROVE_VERSION)});
    js_->globalObject().setProperty(QStringLiteral("mossgrove"), made.property(QStringLiteral("api")));
    // The global Promise is replaced by the tracking one, so a script's `new Promise` takes part
    // in the unhandled-rejection check.
    js_->globalObject().setProperty(QStringLiteral("Promise"), made.property(QStringLiteral("Promise")));
    // The helpers are kept for later calls: makeLevel_ by LevelObject, invoke_ by Call, describe_
    // by ErrorOf, takeRejection_ by RunJobs and Guarded.
    makeLevel_ = made.property(QStringLiteral("makeLevel"));
    invoke_ = made.property(QStringLiteral("invoke"));
    describe_ = made.property(QStringLiteral("describe"));
    takeRejection_ = made.property(QStringLiteral("takeRejection"));
}

// The registrations and the kept helpers hold values of this engine, so all of them are released
// before the engine is destroyed. The engine goes before native_, of which it holds a script
// wrapper.
void JsScriptEngine::Stop() {
    {
        std::lock_guard lock(registrationsMutex_);
        actions_.clear();
        actionFunctions_.clear();
        checks_.clear();
        checkFunctions_.clear();
        handlers_.clear();
    }
    makeLevel_ = QJSValue();
    invoke_ = QJSValue();
    describe_ = QJSValue();
    takeRejection_ = QJSValue();
    // Promise jobs still queued refer to the engine.
    QCoreApplication::removePostedEvents(nullptr, 0);
    js_.reset();
    native_.reset();
}

// The error waits in the engine and is thrown into the script when the current native call
// returns. Wrong kinds of value give a TypeError, anything else a RangeError.
void JsScriptEngine::Throw(const QString& message, bool typeError) {
    js_->throwError(typeError ? QJSValue::TypeError : QJSValue::RangeError, message);
}

void JsScriptEngine::Throw(const ValueError& error) {
    // A getter that threw: its own error is on its way to the script already.
    if (!error.thrown) Throw(error.message, error.wrongKind);
}

// The same shape readLevel returns, number, map bytes and named header fields, wrapped by
// makeLevel_ so that a check receives a Level with cell and setCell.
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

void JsScriptEngine::OnHost(const std::function<void(ScriptHost&)>& call) {
    // host_ is read on the script thread while the run holds it; the call itself runs on the
    // owner's thread.
    ScriptHost* const host = host_;
    thread_->OnOwner([&] { call(*host); });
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
    // For "f@file:a.js:12" the part after '@' is split at its last colon, giving "a.js" and 12.
    // For "f:12:5:file:a.js" the second field is the line and fields from the fourth on are
    // rejoined, again giving "a.js" and 12. Frames of the API file and frames without a positive
    // line are skipped; when nothing fits, file and line keep their values.
    for (const QString& frame : frames) {
        QString name;
        int number = 0;
        const qsizetype at = frame.indexOf(QLatin1Char('@'));
        if (at >= 0) {
            const QString place = frame.mid(at + 1);
            const qsizetype colon = place.lastIndexOf(QLatin1Char(':'));
            // No colon at all, or nothing before it.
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

// A thrown value that is not an Error is shown as "uncaught exception: " and its shown form; an
// Error whose text could not be read gets a fixed message. The place comes from the value's own
// stack first, and from the engine's trace only when the stack names no script frame.
ScriptError JsScriptEngine::ErrorOf(const Outcome& outcome, const QString& file) {
    ScriptError result;
    result.file = file;
    // Reading the text and the stack may run the script's own code (a getter,
    // a toString): it runs here, inside the run and under its watchdog, and
    // a throw gives a fixed text.
    const QJSValue described = describe_.call({outcome.value});
    const QJSValue text = described.property(QStringLiteral("text"));
    QString message;
    if (!outcome.value.isError())
        message = QStringLiteral("uncaught exception: ") + Shown(outcome.value);
    else if (text.isString())
        message = text.toString();
    else
        message = QStringLiteral("an error whose text could not be read");
    result.message = OneLine(outcome.prefix + message);
    // An error thrown by the API names the script's line that called it.
    const QStringList frames = described.property(QStringLiteral("stack")).toString().split(QLatin1Char('\n'));
    // The second search runs only when the first found nothing, so a stack frame beats the trace.
    if (!ScriptPlace(frames, result.file, result.line)) ScriptPlace(outcome.trace, result.file, result.line);
    return result;
}

// Delivering posted events runs the promise jobs. When a round's jobs post new ones the count
// changes and another round follows; a round that posts nothing ends the loop, and so does an
// interrupt, so an endless chain of thens is stopped by the watchdog.
JsScriptEngine::Outcome JsScriptEngine::RunJobs() {
    // Each round runs the jobs queued before it; the jobs it queued itself wait for the next.
    for (;;) {
        const int posted = thread_->Posted();
        QCoreApplication::sendPostedEvents();
        if (js_->isInterrupted() || thread_->Posted() == posted) break;
    }
    Outcome outcome;
    if (js_->isInterrupted()) {
        outcome.threw = true;
        return outcome;
    }
    // takeRejection gives the first rejection nobody handled and empties the list.
    const QJSValue rejection = takeRejection_.call();
    if (rejection.property(QStringLiteral("found")).toBool()) {
        outcome.value = rejection.property(QStringLiteral("reason"));
        outcome.threw = true;
        outcome.prefix = QStringLiteral("unhandled promise rejection: ");
    }
    return outcome;
}

// Sets up one run, runs `work` under a Watchdog, drains promise jobs, then `finish` only if
// nothing threw, and restores the engine afterwards. Of the possible errors, out of memory wins
// over a cancel or the time limit, which win over a log that was cut.
std::optional<ScriptError> JsScriptEngine::Guarded(ScriptHost& host, const QString& file,
                                                   const std::function<Outcome()>& work,
                                                   const std::function<std::optional<ScriptError>()>& finish) {
    // After an out-of-memory every run is refused until Start makes a new engine.
    if (broken_)
        return ScriptError{file, 0, QStringLiteral("the scripting engine ran out of memory earlier; reload the scripts")};
    // Native calls work only while host_ is set; it is cleared again below.
    host_ = &host;
    logged_ = 0;
    logCut_ = false;
    takeRejection_.call();  // rejections of an earlier run are that run's
    {
        std::lock_guard lock(runMutex_);
        // armed_ is set under runMutex_, as Interrupt reads it from other threads.
        armed_ = js_.get();
        cancelled_ = false;
    }
    std::optional<ScriptError> error;
    bool stopped = false;
    bool outOfMemory = false;
    try {
        Watchdog watchdog(*js_, timeLimitMs_);
        Outcome outcome = work();
        if (!outcome.threw) outcome = RunJobs();
        // An interrupted throw makes no error of its own here; the cancel or the time limit is
        // reported further down.
        if (outcome.threw && !js_->isInterrupted()) {
            // The pending exception is taken out first, so that describe_ runs in ErrorOf with no
            // error pending.
            if (js_->hasError()) js_->catchError();
            error = ErrorOf(outcome, file);
        } else if (!outcome.threw && finish) {
            error = finish();
        }
        // Stop ends the watchdog before the clean-up, and tells whether the limit was reached.
        stopped = watchdog.Stop();
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    }
    bool cancelled = false;
    {
        std::lock_guard lock(runMutex_);
        armed_ = nullptr;
        cancelled = cancelled_;
    }
    // Jobs a failed or stopped run left never run.
    QCoreApplication::removePostedEvents(nullptr, 0);
    // The interrupt flag is cleared so that the next run starts unhindered.
    js_->setInterrupted(false);
    if (js_->hasError()) js_->catchError();
    // Drops rejections this run left behind; after an out-of-memory no script function is called
    // again.
    if (!outOfMemory) takeRejection_.call();
    host_ = nullptr;

    if (outOfMemory) {
        broken_ = true;
        error = ScriptError{file, 0, QStringLiteral("out of memory")};
    } else if (cancelled || stopped) {
        // An error made before the stop keeps its file and line but gets the stop's message. A
        // limit of 2500 ms reads "2.5 s".
        error = error ? *error : ScriptError{file, 0, QString()};
        error->message = cancelled ? QStringLiteral("stopped: cancelled")
                                   : QStringLiteral("stopped: it ran longer than its time limit of %1 s")
                                         .arg(QString::number(timeLimitMs_ / 1000.0));
    } else if (logCut_ && !error) {
        // A cut log is reported only when the run did not fail in any other way.
        error = ScriptError{file, 0, QStringLiteral("stopped: its log passed %1 MiB").arg(kLogLimit / (1024 * 1024))};
    }
    // After any failed run the host is told to discard, on its own thread.
    if (error) thread_->OnOwner([&host] { host.Discard(); });
    return error;
}

JsScriptEngine::Outcome JsScriptEngine::Call(const QJSValue& function, const QJSValueList& arguments) {
    // The arguments go into a script array, because invoke applies the function to them with
    // `this` undefined.
    QJSValue list = js_->newArray(static_cast<uint>(arguments.size()));
    for (qsizetype i = 0; i < arguments.size(); ++i) list.setProperty(static_cast<quint32>(i), arguments[i]);
    const QJSValue result = invoke_.call({function, list});
    // Interrupted, the wrapper's catch does not run: the result is the engine's error.
    if (!result.isObject() || result.isError()) return {result, true, {}, {}};
    // ok true: the function returned normally, and its value is the result.
    if (result.property(QStringLiteral("ok")).toBool()) return {result.property(QStringLiteral("value")), false, {}, {}};
    return {result.property(QStringLiteral("error")), true, {}, {}};
}

// The native calls. Each checks its values first; a bad one throws and changes nothing.

bool NativeApi::Live(const char* call) {
    // host_ is set only inside Guarded, so a native call outside a run throws instead of reaching
    // a host that is gone.
    if (engine_.host_) return true;
    // A function kept from a run and called after it (no such path is known; this is the guard).
    engine_.Throw(QStringLiteral("mossgrove.%1 works only while a script runs").arg(QLatin1String(call)));
    return false;
}

// Checks the number is in 1..kScriptLevels, reads the level from the host on the owner's thread
// and returns a plain object; api.readLevel wraps it in a Level. After a Throw, the pending error
// wins over the empty return value.
QJSValue NativeApi::readLevel(const QJSValue& level) {
    if (!Live("readLevel")) return {};
    ValueError problem;
    const auto number = WholeNumber(level, 1, kScriptLevels, QStringLiteral("level"), problem);
    if (!number) {
        engine_.Throw(problem);
        return {};
    }
    ScriptLevel read;
    QString error;
    bool ok = false;
    engine_.OnHost([&](ScriptHost& host) { ok = host.ReadLevel(*number, read, error); });
    if (!ok) {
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

// Both values are checked before the host is asked, so a bad value changes nothing. The level's
// number comes from the first argument, not from the object's own number.
void NativeApi::writeLevel(const QJSValue& number, const QJSValue& level) {
    if (!Live("writeLevel")) return;
    ValueError problem;
    const auto checked = WholeNumber(number, 1, kScriptLevels, QStringLiteral("level"), problem);
    ScriptLevel written;
    // When the number is wrong LevelFromScript is not called, and the problem thrown is the
    // number's.
    if (!checked || !LevelFromScript(*engine_.js_, level, written, problem)) return engine_.Throw(problem);
    written.number = *checked;
    QString error;
    bool ok = false;
    engine_.OnHost([&](ScriptHost& host) { ok = host.WriteLevel(written, error); });
    if (!ok) engine_.Throw(error);
}

// Metatile numbers run from 0 to 255; the result holds the four tile numbers of the entry.
QJSValue NativeApi::metatile(const QJSValue& metatile) {
    if (!Live("metatile")) return {};
    ValueError problem;
    const auto number = WholeNumber(metatile, 0, 255, QStringLiteral("metatile"), problem);
    if (!number) {
        engine_.Throw(problem);
        return {};
    }
    std::array<std::uint8_t, 4> tiles{};
    QString error;
    bool ok = false;
    engine_.OnHost([&](ScriptHost& host) { ok = host.Metatile(*number, tiles, error); });
    if (!ok) {
        engine_.Throw(error);
        return {};
    }
    return Bytes(*engine_.js_, tiles.data(), tiles.size());
}

void NativeApi::setMetatile(const QJSValue& metatile, const QJSValue& tiles) {
    if (!Live("setMetatile")) return;
    ValueError problem;
    const auto number = WholeNumber(metatile, 0, 255, QStringLiteral("metatile"), problem);
    std::array<std::uint8_t, 4> entry{};
    // The number and the four tiles are both checked before the host is asked.
    if (!number || !TilesFromScript(*engine_.js_, tiles, entry, problem)) return engine_.Throw(problem);
    QString error;
    bool ok = false;
    engine_.OnHost([&](ScriptHost& host) { ok = host.SetMetatile(*number, entry, error); });
    if (!ok) engine_.Throw(error);
}

// Tiles run from 0 to 255; the result has kScriptPatternPixels entries, one per pixel.
QJSValue NativeApi::pattern(const QJSValue& tile) {
    if (!Live("pattern")) return {};
    ValueError problem;
    const auto number = WholeNumber(tile, 0, 255, QStringLiteral("tile"), problem);
    if (!number) {
        engine_.Throw(problem);
        return {};
    }
    std::array<std::uint8_t, kScriptPatternPixels> pixels{};
    QString error;
    bool ok = false;
    engine_.OnHost([&](ScriptHost& host) { ok = host.Pattern(*number, pixels, error); });
    if (!ok) {
        engine_.Throw(error);
        return {};
    }
    return Bytes(*engine_.js_, pixels.data(), pixels.size());
}

void NativeApi::setPattern(const QJSValue& tile, const QJSValue& pixels) {
    if (!Live("setPattern")) return;
    ValueError problem;
    const auto number = WholeNumber(tile, 0, 255, QStringLiteral("tile"), problem);
    std::array<std::uint8_t, kScriptPatternPixels> values{};
    // The number and the pixels are both checked before the host is asked.
    if (!number || !PixelsFromScript(*engine_.js_, pixels, values, problem)) return engine_.Throw(problem);
    QString error;
    bool ok = false;
    engine_.OnHost([&](ScriptHost& host) { ok = host.SetPattern(*number, values, error); });
    if (!ok) engine_.Throw(error);
}

// Runs the host's checks for a level and returns each finding as a plain object; a finding with no
// column or row gets null in its place.
QJSValue NativeApi::check(const QJSValue& level) {
    if (!Live("check")) return {};
    ValueError problem;
    const auto number = WholeNumber(level, 1, kScriptLevels, QStringLiteral("level"), problem);
    if (!number) {
        engine_.Throw(problem);
        return {};
    }
    std::vector<ScriptFinding> findings;
    QString error;
    bool ok = false;
    engine_.OnHost([&](ScriptHost& host) { ok = host.Check(*number, findings, error); });
    if (!ok) {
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

// Unlike the other calls this one does not call Live: Level's cell and setCell touch only the
// object's own map, so a Level kept from a run still checks and changes it without a host.
void NativeApi::checkCell(const QJSValue& column, const QJSValue& row) {
    ValueError problem;
    int index = 0;
    if (!CellOnGrid(column, row, index, problem)) engine_.Throw(problem);
}

// Also without Live, for Level.setCell; the range is the same 0 to 255 as elsewhere.
void NativeApi::checkMetatile(const QJSValue& metatile) {
    ValueError problem;
    if (!WholeNumber(metatile, 0, 255, QStringLiteral("metatile"), problem)) engine_.Throw(problem);
}

// Kind 1 is a warning, 2 an error, and any other number a plain log line.
void NativeApi::log(int kind, const QString& text) {
    if (!Live(kind == 1 ? "warn" : kind == 2 ? "error" : "log")) return;
    const LogKind shown = kind == 1 ? LogKind::Warn : kind == 2 ? LogKind::Error : LogKind::Log;
    // A run's log is bounded: a logging loop would fill the disk behind a redirection.
    if (engine_.logCut_ || engine_.logged_ + text.size() + 1 > kLogLimit) {
        if (!engine_.logCut_) {
            engine_.logCut_ = true;
            const QString cut = QStringLiteral("(the log was cut here: a run logs at most %1 MiB)").arg(kLogLimit / (1024 * 1024));
            engine_.OnHost([&](ScriptHost& host) { host.Log(LogKind::Error, cut); });
        }
        engine_.Throw(QStringLiteral("the log passed %1 MiB").arg(kLogLimit / (1024 * 1024)));
        return;
    }
    engine_.logged_ += text.size() + 1;
    engine_.OnHost([&](ScriptHost& host) { host.Log(shown, text); });
}

// A getter: each read asks the host again and makes a new array.
QJSValue NativeApi::argv() {
    if (!Live("argv")) return {};
    QStringList arguments;
    engine_.OnHost([&](ScriptHost& host) { arguments = host.Arguments(); });
    QJSValue array = engine_.js_->newArray(static_cast<uint>(arguments.size()));
    for (qsizetype i = 0; i < arguments.size(); ++i) array.setProperty(static_cast<quint32>(i), arguments[i]);
    return array;
}

namespace {

// A string is a name only if something is left after trimming, so "  " is refused.
bool IsName(const QJSValue& value) { return value.isString() && !value.toString().trimmed().isEmpty(); }

}  // namespace

// Every value is checked before the lock is taken; the lock covers only the duplicate test and the
// insertion. When Property gives nothing, the call returns at once without an error of its own.
void NativeApi::registerAction(const QJSValue& options, const QJSValue& function) {
    if (!Live("registerAction")) return;
    if (!options.isObject()) return engine_.Throw(QStringLiteral("registerAction needs {id, text, shortcut}, not %1").arg(Shown(options)), true);
    QJSEngine& js = *engine_.js_;
    const auto id = Property(js, options, QStringLiteral("id"));
    if (!id) return;
    const auto text = Property(js, options, QStringLiteral("text"));
    if (!text) return;
    const auto shortcut = Property(js, options, QStringLiteral("shortcut"));
    if (!shortcut) return;
    if (!IsName(*id)) return engine_.Throw(QStringLiteral("action id %1 is not a text").arg(Shown(*id)), true);
    if (!IsName(*text)) return engine_.Throw(QStringLiteral("action text %1 is not a text").arg(Shown(*text)), true);
    if (!shortcut->isUndefined() && !shortcut->isNull() && !shortcut->isString())
        return engine_.Throw(QStringLiteral("action shortcut %1 is not a text").arg(Shown(*shortcut)), true);
    const QString name = id->toString();
    if (!function.isCallable()) return engine_.Throw(QStringLiteral("action \"%1\" needs a function").arg(Cut(name)), true);
    // currentFile_ is set only while Run evaluates a file, so a registration made later, from
    // inside an action, check or handler, records an empty file.
    const QString file = engine_.currentFile_;
    std::lock_guard lock(engine_.registrationsMutex_);
    // A duplicate id is refused with a RangeError and the first registration stays.
    if (engine_.actionFunctions_.count(name))
        return engine_.Throw(QStringLiteral("action id \"%1\" is registered already").arg(Cut(name)));
    engine_.actions_.push_back({name, text->toString(), shortcut->isString() ? shortcut->toString() : QString(), file});
    engine_.actionFunctions_[name] = {function, file};
}

// The same checks and locking as registerAction, with only an id and a function.
void NativeApi::registerCheck(const QJSValue& id, const QJSValue& function) {
    if (!Live("registerCheck")) return;
    if (!IsName(id)) return engine_.Throw(QStringLiteral("check id %1 is not a text").arg(Shown(id)), true);
    const QString name = id.toString();
    if (!function.isCallable()) return engine_.Throw(QStringLiteral("check \"%1\" needs a function").arg(Cut(name)), true);
    const QString file = engine_.currentFile_;
    std::lock_guard lock(engine_.registrationsMutex_);
    if (engine_.checkFunctions_.count(name))
        return engine_.Throw(QStringLiteral("check id \"%1\" is registered already").arg(Cut(name)));
    engine_.checks_.push_back({name, file});
    engine_.checkFunctions_[name] = {function, file};
}

// An event that is not a string gives a TypeError, an unknown name a RangeError. Any number of
// handlers may share an event, are kept in order and are never tested for duplicates.
void NativeApi::on(const QJSValue& event, const QJSValue& function) {
    if (!Live("on")) return;
    if (!event.isString() || !kEvents.contains(event.toString()))
        return engine_.Throw(QStringLiteral("event %1 is none of %2").arg(Shown(event), kEvents.join(QStringLiteral(", "))),
                             !event.isString());
    if (!function.isCallable()) return engine_.Throw(QStringLiteral("event \"%1\" needs a function").arg(event.toString()), true);
    std::lock_guard lock(engine_.registrationsMutex_);
    engine_.handlers_[event.toString()].push_back({function, engine_.currentFile_});
}

}  // namespace mossgrove::scripting
