#include "app/ScriptActions.h"

#include "app/ScriptWait.h"

#include "model/EditorModel.h"
#include "model/play/PlayCopy.h"
#include "model/rules/LevelChecker.h"
#include "model/scripting/ScriptEngineLoader.h"
#include "model/scripting/ScriptSession.h"
#include "views/widgets/ViewHost.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLocale>
#include <QMenu>
#include <QTimer>
#include <algorithm>

namespace mossgrove {

namespace {

// Where the example scripts are compiled in (from data/scripts).
const QString kExamples = QStringLiteral(":/mossgrove/scripts");
// Changes to the folder come in bursts (an editor saving through a temporary file).
constexpr int kReloadDelayMs = 200;

QStringList ScriptFiles(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.js")}, QDir::Files | QDir::Readable, QDir::Name);
}

}  // namespace

ScriptActions::ScriptActions(EditorModel& model, ViewHost& host, LevelChecker& checker, QMenu* menu, QString folder,
                             QObject* parent)
    : QObject(parent),
      model_(model),
      host_(host),
      checker_(&checker),
      menu_(menu),
      folder_(std::move(folder)),
      openFolder_(&QDesktopServices::openUrl) {
    menu_->addAction(QStringLiteral("Open Scripts Folder"), this, &ScriptActions::OpenFolder)
        ->setObjectName(QStringLiteral("mnuOpenScriptsFolder"));
    menu_->addAction(QStringLiteral("Reload Scripts"), this, &ScriptActions::Reload)
        ->setObjectName(QStringLiteral("mnuReloadScripts"));
    menu_->addAction(QStringLiteral("Install Example Scripts"), this, &ScriptActions::InstallExamples)
        ->setObjectName(QStringLiteral("mnuInstallExampleScripts"));
    menu_->addSeparator();

    reloadTimer_ = new QTimer(this);
    reloadTimer_->setSingleShot(true);
    reloadTimer_->setInterval(kReloadDelayMs);
    connect(reloadTimer_, &QTimer::timeout, this, [this] {
        // A folder that got its first script loads the engine; one that lost its last empties the menu.
        LoadFolder();
    });

    connect(&model_, &EditorModel::levelRead, this, [this](int level) { RunHandlers(QStringLiteral("levelRead"), level); });
    connect(&model_, &EditorModel::levelWritten, this,
            [this](int level) { RunHandlers(QStringLiteral("levelWritten"), level); });
    // A stroke changes its cells one by one: its handlers run once, after its step.
    connect(&model_.Document(), &LevelDocument::cellsChanged, this, [this] {
        if (model_.Document().InStroke())
            strokeChanged_ = true;
        else
            RunHandlers(QStringLiteral("cellsChanged"), model_.Document().Source().Number());
    });
    connect(&model_.Document(), &LevelDocument::strokeEnded, this, [this] {
        // Queued: an undo while the button is held ends the stroke, undoes, and goes on with it.
        QTimer::singleShot(0, this, [this] {
            if (!strokeChanged_ || model_.Document().InStroke()) return;
            strokeChanged_ = false;
            RunHandlers(QStringLiteral("cellsChanged"), model_.Document().Source().Number());
        });
    });

    // A start without scripts leaves the engine unloaded.
    LoadFolder();
}

ScriptActions::~ScriptActions() {
    // The checker may outlive this: its findings must not call into a gone engine.
    if (checker_ && engine_ && !engine_->Checks().empty()) checker_->SetExtraFindings(nullptr);
}

void ScriptActions::SetFolder(const QString& folder) {
    folder_ = folder;
    LoadFolder();
}

bool ScriptActions::EnsureEngine(bool askedFor) {
    if (engine_) return true;
    QString error;
    engine_ = scripting::CreateEngine(error);
    if (engine_) {
        engine_->SetWaiter([this](const std::function<bool(int)>& step) { WaitForScript(host_.DialogParent(), *engine_, step); });
        return true;
    }
    host_.AppendLog(error + QLatin1Char(' '));
    host_.SetStatus(QStringLiteral("Scripting is not installed."));
    if (askedFor) host_.Dialogs().ShowMessage(host_.DialogParent(), error, QStringLiteral("Scripts"), MessageIcon::Error);
    return false;
}

void ScriptActions::WatchFolder() {
    // What was watched may be another folder's, or files gone since.
    if (watcher_ && !watcher_->directories().isEmpty()) watcher_->removePaths(watcher_->directories());
    if (watcher_ && !watcher_->files().isEmpty()) watcher_->removePaths(watcher_->files());
    if (!QFileInfo(folder_).isDir()) return;
    if (!watcher_) {
        watcher_ = new QFileSystemWatcher(this);
        connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &ScriptActions::ScheduleReload);
        connect(watcher_, &QFileSystemWatcher::fileChanged, this, &ScriptActions::ScheduleReload);
    }
    watcher_->addPath(folder_);
    const QDir dir(folder_);
    for (const QString& file : ScriptFiles(folder_)) watcher_->addPath(dir.filePath(file));
}

void ScriptActions::ScheduleReload() { reloadTimer_->start(); }

std::unique_ptr<scripting::ScriptSession> ScriptActions::MakeHost() {
    const EditorState& state = model_.State();
    auto session = std::make_unique<scripting::ScriptSession>(
        model_.Session().File(),
        [this](scripting::LogKind kind, const QString& text) {
            const QString shown = kind == scripting::LogKind::Warn    ? QStringLiteral("Warning: ") + text
                                  : kind == scripting::LogKind::Error ? QStringLiteral("Error: ") + text
                                                                      : text;
            host_.AppendLog(shown + QLatin1Char(' '));
            // Output of many lines (an export) is for the log; the status line points there.
            const qsizetype lines = shown.count(QLatin1Char('\n')) + 1;
            host_.SetStatus(lines == 1 ? shown
                                       : tr("A script printed %n lines: see View > Activity Log", nullptr,
                                            static_cast<int>(lines)));
        },
        QStringList(), state.levelMapBase, state.levelHeaderBase);
    // The level on the canvas reads as Play Level plays it: the map and the panel's header, unwritten edits included.
    const LevelDocument& document = model_.Document();
    if (const int shown = document.Source().Number(); shown > 0) {
        const auto slot = play::BuildPlaySlot(document);
        if (slot.ok()) {
            scripting::ScriptLevel level;
            level.number = shown;
            std::copy(slot->map.begin(), slot->map.end(), level.map.begin());
            std::copy(slot->header.bytes.begin(), slot->header.bytes.end(), level.header.begin());
            session->ShowCanvasLevel(level);
        } else {
            // The field's sentence goes inside the script's error, which ends with its own full stop.
            QString why = slot.error().message;
            if (why.endsWith(QLatin1Char('.'))) why.chop(1);
            session->RefuseCanvasLevel(shown, tr("level %1 on the canvas cannot be read: %2").arg(shown).arg(why));
        }
    }
    return session;
}

void ScriptActions::Load() {
    // A script running now (the window waits for it) is not pulled from under it: load after it.
    if (running_ || engine_->Running()) return ScheduleReload();
    for (QAction* item : items_) {
        menu_->removeAction(item);
        item->deleteLater();
    }
    items_.clear();
    engine_->Clear();
    engine_->SetTimeLimit(scripting::kDefaultTimeLimitMs);

    const QDir dir(folder_);
    int loaded = 0, failed = 0;
    running_ = true;
    for (const QString& name : ScriptFiles(folder_)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            host_.AppendLog(QStringLiteral("Script %1 not loaded: %2 ").arg(name, file.errorString()));
            ++failed;
            continue;
        }
        const auto host = MakeHost();
        if (const auto error = engine_->Run(name, QString::fromUtf8(file.readAll()), *host)) {
            host_.AppendLog(QStringLiteral("Script %1 not loaded: %2 ").arg(name, error->Text()));
            ++failed;
            continue;
        }
        // Loading only registers: writes at the top level are for the command line.
        if (!host->Pending().Empty())
            host_.AppendLog(QStringLiteral("Script %1 wrote at load; its writes were not applied. ").arg(name));
        ++loaded;
    }
    running_ = false;

    for (const scripting::ScriptAction& action : engine_->Actions()) {
        auto* item = new QAction(action.text, menu_);
        item->setObjectName(QStringLiteral("mnuScript_") + action.id);
        if (!action.shortcut.isEmpty()) item->setShortcut(QKeySequence(action.shortcut));
        item->setToolTip(action.file);
        const QString id = action.id;
        connect(item, &QAction::triggered, this, [this, id] { RunAction(id); });
        menu_->addAction(item);
        items_.push_back(item);
    }

    lastCheckError_.clear();
    if (engine_->Checks().empty()) {
        if (checker_) checker_->SetExtraFindings(nullptr);
    } else if (checker_) {
        using Found = LevelChecker::TimedFindings;
        checker_->SetTimedExtraFindings([this](const LevelMap& map, const LevelHeader& header, int level,
                                               const QDeadlineTimer& deadline) {
            Found result;
            // Asked again once the script that runs now has ended.
            if (!engine_ || running_ || !model_.Session().IsOpen()) return Found{Found::Outcome::Busy, {}};
            scripting::ScriptLevel shown;
            shown.number = level;
            std::copy(map.begin(), map.end(), shown.map.begin());
            std::copy(header.bytes.begin(), header.bytes.end(), shown.header.begin());
            running_ = true;
            for (const scripting::ScriptCheck& check : engine_->Checks()) {
                // The checks of one pass (all stored levels, or the canvas level) share its time.
                const qint64 left = deadline.remainingTime();
                std::optional<scripting::ScriptError> error;
                // A check only reads: its host's writes are dropped with it.
                const auto host = MakeHost();
                std::vector<scripting::ScriptFinding> found;
                if (left != 0) {
                    engine_->SetTimeLimit(left < 0 ? scripting::kDefaultTimeLimitMs : static_cast<int>(std::max<qint64>(left, 1)));
                    error = engine_->RunCheck(check.id, shown, *host, found);
                }
                if (left == 0 || (error && deadline.hasExpired())) {
                    result.outcome = Found::Outcome::Stopped;
                    result.findings.push_back(StoppedCheck(check.id, level));
                    host_.AppendLog(result.findings.back().message + QLatin1Char(' '));
                    // Checks run inside what made them run (a read, a write); its own
                    // status comes after, so this one is set once that is done.
                    QMetaObject::invokeMethod(
                        this,
                        [this, id = check.id] { host_.SetStatus(tr("Script check %1 stopped: see View > Activity Log").arg(id)); },
                        Qt::QueuedConnection);
                    break;
                }
                if (error) {
                    // Once per error, not once per level checked.
                    const QString text = error->Text();
                    if (text != lastCheckError_) host_.AppendLog(QStringLiteral("Script check %1 failed: %2 ").arg(check.id, text));
                    // Each time, so that it outlasts the texts of what made the check run.
                    host_.SetStatus(tr("Script check %1 failed: see View > Activity Log").arg(check.id));
                    lastCheckError_ = text;
                    continue;
                }
                for (const scripting::ScriptFinding& finding : found) {
                    Finding joined;
                    joined.rule = finding.rule;
                    joined.severity = finding.severity == QLatin1String("error") ? Severity::Error : Severity::Warning;
                    joined.level = level;
                    if (finding.column && finding.row) joined.cell = QPoint(*finding.column, *finding.row);
                    joined.message = finding.message;
                    result.findings.push_back(joined);
                }
            }
            engine_->SetTimeLimit(scripting::kDefaultTimeLimitMs);
            running_ = false;
            return result;
        });
    }
    host_.AppendLog(QStringLiteral("Loaded %1 of %2 scripts from %3. ")
                        .arg(loaded)
                        .arg(ScriptFiles(folder_).size())
                        .arg(QDir::toNativeSeparators(folder_)));
    // Why a script did not load is in the log alone: the status line says where to look.
    if (failed > 0)
        host_.SetStatus(failed == 1 ? tr("%n script failed to load: see View > Activity Log", nullptr, failed)
                                    : tr("%n scripts failed to load: see View > Activity Log", nullptr, failed));
    emit reloaded();
}

Finding ScriptActions::StoppedCheck(const QString& id, int level) const {
    Finding stopped;
    stopped.rule = QStringLiteral("script:") + id;
    stopped.severity = Severity::Warning;
    stopped.level = level;
    const double seconds = static_cast<double>(checker_->ExtraBudget().count()) / 1000.0;
    stopped.message = tr("Script check \"%1\" stopped: the script checks took longer than %2 s. They check no "
                         "more levels until Scripts > Reload Scripts.")
                          .arg(id, QLocale().toString(seconds));
    return stopped;
}

void ScriptActions::LoadFolder() {
    // The engine is loaded only once there is a script to run.
    if (engine_ || (!ScriptFiles(folder_).isEmpty() && EnsureEngine(false))) Load();
    WatchFolder();
}

void ScriptActions::Reload() {
    if (!EnsureEngine(true)) return;
    Load();
    WatchFolder();
}

void ScriptActions::OpenFolder() {
    if (!QDir().mkpath(folder_)) {
        host_.ReportError(OperationError::BadInput(
            QStringLiteral("The scripts folder %1 could not be made.").arg(QDir::toNativeSeparators(folder_))));
        return;
    }
    WatchFolder();
    if (!openFolder_(QUrl::fromLocalFile(folder_)))
        host_.ReportError(OperationError::BadInput(
            QStringLiteral("The scripts folder %1 could not be shown.").arg(QDir::toNativeSeparators(folder_))));
}

void ScriptActions::InstallExamples() {
    if (!QDir().mkpath(folder_)) {
        host_.ReportError(OperationError::BadInput(
            QStringLiteral("The scripts folder %1 could not be made.").arg(QDir::toNativeSeparators(folder_))));
        return;
    }
    const QDir target(folder_);
    QStringList copied, kept;
    for (const QString& name : QDir(kExamples).entryList(QDir::Files, QDir::Name)) {
        const QString path = target.filePath(name);
        // A script of the same name may be the user's own version: it stays.
        if (QFileInfo::exists(path)) {
            kept << name;
            continue;
        }
        if (!QFile::copy(QDir(kExamples).filePath(name), path)) {
            host_.ReportError(OperationError::BadInput(
                QStringLiteral("The example script %1 could not be copied.").arg(QDir::toNativeSeparators(path))));
            return;
        }
        // Copied from the program's resources, it is read-only.
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
        copied << name;
    }
    QString text = copied.isEmpty() ? QStringLiteral("No example script copied")
                                    : QStringLiteral("Copied %1").arg(copied.join(QStringLiteral(", ")));
    if (!kept.isEmpty()) text += QStringLiteral("; kept your %1").arg(kept.join(QStringLiteral(", ")));
    host_.AppendLog(text + QStringLiteral(". "));
    host_.SetStatus(text + QLatin1Char('.'));
    Reload();
}

void ScriptActions::RunAction(const QString& id) {
    if (!engine_ || running_) return;
    QString text = id;
    for (const scripting::ScriptAction& action : engine_->Actions())
        if (action.id == id) text = action.text;
    if (!model_.Session().IsOpen()) {
        host_.ReportError(OperationError::BadInput(QStringLiteral("Open a ROM first: \"%1\" works on its levels.").arg(text)));
        return;
    }
    const auto host = MakeHost();
    running_ = true;
    const auto error = engine_->RunAction(id, model_.Document().Source().Number(), *host);
    running_ = false;
    if (error) return Failed(QStringLiteral("\"%1\"").arg(text), *error, true);
    Apply(*host, text);
}

void ScriptActions::RunHandlers(const QString& event, int level) {
    if (!engine_ || running_ || applying_ || !engine_->HasHandlers(event) || !model_.Session().IsOpen()) return;
    const auto host = MakeHost();
    running_ = true;
    const auto error = engine_->RunHandlers(event, level, *host);
    running_ = false;
    // A handler runs at every paint: its failure goes to the log and the status line, not a box each time.
    if (error) return Failed(QStringLiteral("for %1").arg(event), *error, false);
    Apply(*host, QStringLiteral("Script (%1)").arg(event));
}

void ScriptActions::Apply(scripting::ScriptSession& session, const QString& step) {
    if (session.Pending().Empty()) return;
    const bool overEdits = session.WroteOverCanvasEdits();
    applying_ = true;
    const Result<bool> applied = model_.ApplyChangeSet(step, session.Pending().Changes());
    applying_ = false;
    if (!applied.ok()) {
        host_.ReportError(applied.error());
        return;
    }
    if (!applied.value()) return;
    if (overEdits)
        host_.SetStatus(tr("%1: written. Level %2 now holds your canvas edits too.")
                            .arg(step)
                            .arg(model_.Document().Source().Number()));
    else
        host_.SetStatus(QStringLiteral("%1: written.").arg(step));
}

void ScriptActions::Failed(const QString& what, const scripting::ScriptError& error, bool tell) {
    const QString message = QStringLiteral("Script %1 stopped: %2. Nothing was written.").arg(what, error.Text());
    host_.AppendLog(message + QLatin1Char(' '));
    if (tell)
        host_.ReportError(OperationError::BadInput(message));
    else
        host_.SetStatus(message);
}

}  // namespace mossgrove
