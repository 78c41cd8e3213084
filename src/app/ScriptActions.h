#pragma once
// The Scripts menu (after Tools): "Open Scripts Folder", "Reload Scripts",
// "Install Example Scripts", then the items the scripts registered. The
// scripts are the *.js files of the scripts folder, loaded in name order into
// one engine, again whenever a file there changes. The engine's plugin is
// loaded only when there is a script to load or a Scripts item is used, so a
// window started without scripts never loads Qt's Qml module.
//
// A registered action's writes, and an event handler's, are applied as one
// write and one undo step; its checks join the Level Check as "script:<id>",
// sharing one time budget per pass. A script reads the level on the canvas as
// the canvas holds it, unwritten edits included, so its write keeps them.

#include "model/rules/LevelCheck.h"
#include "model/scripting/ScriptEngine.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QFileSystemWatcher;
class QMenu;
class QTimer;

namespace mossgrove {

class EditorModel;
class LevelChecker;
class ViewHost;
namespace scripting {
class ScriptSession;
}

class ScriptActions : public QObject {
    Q_OBJECT
public:
    // `folder` is the scripts folder (created on first use); `menu` the empty Scripts menu.
    ScriptActions(EditorModel& model, ViewHost& host, LevelChecker& checker, QMenu* menu, QString folder,
                  QObject* parent = nullptr);
    ~ScriptActions() override;

    QString Folder() const { return folder_; }
    // Uses another scripts folder from now on and loads its scripts.
    void SetFolder(const QString& folder);
    // How the folder is shown; QDesktopServices::openUrl unless a test answers.
    void SetFolderOpener(std::function<bool(const QUrl&)> opener) { openFolder_ = std::move(opener); }

    // Scripts > "Open Scripts Folder", "Reload Scripts", "Install Example Scripts".
    void OpenFolder();
    void Reload();
    void InstallExamples();

    // The registered actions' menu items, in the order registered.
    std::vector<QAction*> ScriptItems() const { return items_; }
    // Runs registered action `id` (as its menu item does).
    void RunAction(const QString& id);

signals:
    // After every load of the scripts folder (also when a change reloaded it).
    void reloaded();

private:
    bool EnsureEngine(bool askedFor);
    void Load();
    // Loads the folder's scripts when there are any (or an engine was loaded already), then watches it.
    void LoadFolder();
    void ScheduleReload();
    void WatchFolder();
    // A script's collected writes, applied as one step named `step`.
    void Apply(scripting::ScriptSession& host, const QString& step);
    void RunHandlers(const QString& event, int level);
    // Logs why a script stopped; `tell` shows it in a message box too.
    void Failed(const QString& what, const scripting::ScriptError& error, bool tell);
    std::unique_ptr<scripting::ScriptSession> MakeHost();
    // The one finding of a pass whose script checks ran out of time, on the level where they stopped.
    Finding StoppedCheck(const QString& id, int level) const;

    EditorModel& model_;
    ViewHost& host_;
    // Destroyed before this one in the window (it belongs to the check's actions).
    QPointer<LevelChecker> checker_;
    QMenu* menu_;
    QString folder_;
    std::function<bool(const QUrl&)> openFolder_;
    std::unique_ptr<scripting::ScriptEngine> engine_;
    QFileSystemWatcher* watcher_ = nullptr;
    QTimer* reloadTimer_ = nullptr;
    std::vector<QAction*> items_;
    // While a script runs: no other script runs (a check finds nothing meanwhile).
    bool running_ = false;
    // While a script's writes go in: the events they cause reach no handler.
    bool applying_ = false;
    // Cells changed in the stroke under way: its cellsChanged handlers run when it ends.
    bool strokeChanged_ = false;
    QString lastCheckError_;
};

}  // namespace mossgrove
