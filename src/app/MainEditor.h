#pragma once
// The editor's one working window. It owns the model and composes the views on
// it; it keeps the menus, the status line, the log and which controls are
// enabled, and runs the start-up and the ROM open and close.

#include "model/EditorModel.h"
#include "views/widgets/UserDialogs.h"
#include "views/widgets/ViewHost.h"

#include <QMainWindow>
#include <QPointer>
#include <memory>

class QAction;
class QMenu;
class QLabel;
class QPlainTextEdit;

namespace mossgrove {

class AboutForm;
class ActivityLogWindow;
class ElidedLabel;
class CheckActions;
class FieldErrorPresenter;
class LevelCanvas;
class LevelPanel;
class MetatileEditor;
class OpenSave;
class ProtectActions;
class PlayLevel;
class RecentRoms;
class RomWatcher;
class ScriptActions;
class TileArtActions;
class TileSelector;
class ViewActions;

inline constexpr int kClientWidth = 409;
inline constexpr int kClientHeight = 433;
inline constexpr int kCompactStatusY = 288;
inline constexpr int kAdvancedStatusY = 416;
inline constexpr int kStatusHeight = 17;

class MainEditor : public QMainWindow, public ViewHost {
    Q_OBJECT
public:
    explicit MainEditor(UserDialogs& dialogs, QWidget* parent = nullptr);
    ~MainEditor() override;

    EditorModel& Model() { return *model_; }
    const EditorState& State() const { return model_->State(); }
    // Whether the start-up sequence has run (Close ROM then only resets the level).
    bool StartupDone() const { return startupDone_; }
    const RomFile& Rom() const { return model_->Session().File(); }
    TileGraphics& Graphics() { return model_->Graphics(); }
    UserDialogs& Dialogs() override { return dialogs_; }
    QWidget* DialogParent() override { return this; }
    QWidget* Client() const { return client_; }

    LevelCanvas& Canvas() { return *canvas_; }
    TileSelector& Tiles() { return *tiles_; }
    LevelPanel& Level() { return *level_; }
    MetatileEditor& Metatiles() { return *metatiles_; }
    // The "View" menu: zoom, canvas overlays, the Changes and Level Overview windows.
    ViewActions& View() { return *view_; }
    // Metatile usage and the tile art: Find, Replace, the Tile Art window, tiles PNG.
    TileArtActions& TileArt() { return *tileArt_; }
    // The level check: its window, Show Problems, the count on the status line.
    CheckActions& Check() { return *check_; }
    // The Scripts menu and the scripts folder's scripts.
    ScriptActions& Scripts() { return *scripts_; }

    // Status line and activity log. Status() is the last text set, without the note.
    void SetStatus(const QString& text) override;
    QString Status() const override;
    // Words the status line shows after every text from now on (the level
    // check's count); empty shows the text alone.
    void SetStatusNote(const QString& note);
    // What the status line shows: the text and the note.
    QString StatusLine() const;
    void AppendLog(const QString& text) override;
    QString ActivityLog() const;
    // View > "Activity Log": the log in a window of its own; null until first shown.
    void ShowActivityLog();
    ActivityLogWindow* ActivityLogView() const;

    // Tells the user that an operation failed; the status line says so too.
    void ReportError(const OperationError& error) override;

    // Start-up sequence; runs when the window is created and again on Close ROM.
    void Form_Load();
    // File > "Open ROM...": asks the file chooser, then opens what it holds.
    void OpenRom();
    // Opens `path` with every check and message of "Open ROM..." (also for a
    // ROM named on the command line, a recent ROM or a dropped file). A path
    // that cannot be opened passes silently, as after a cancelled chooser,
    // unless `sayWhyNot`: the ROM named on the command line gets a message.
    void OpenRomFile(const QString& path, bool sayWhyNot = false);
    void CloseRom();
    void mnuCloseROM_Click();
    // Renders all metatiles and the tile palette. false when a read failed (already reported).
    bool LoadTileGraphics();
    void mnuDbgView_Click();
    // A level chosen in another window (overview, changes, Find): moves the
    // selector there and reads it, as "Read Level #" does, while a ROM is open.
    void ReadChosenLevel(int level);
    void mnuAbout_Click();

    bool AdvancedView() const;
    OpenSave* FileChooser() const { return fileChooser_.get(); }
    RecentRoms& Recent() { return *recent_; }
    PlayLevel& Player() { return *play_; }
    QAction* Action(const QString& name) const;
    // "menuFile", "menuEdit", "menuView", "menuTools", "menuScripts", "menuHelp".
    QMenu* Menu(const QString& name) const;

signals:
    // Every text the status line is given, including those replaced before the next paint.
    void statusChanged(const QString& text);

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildMenus();
    void SetClientHeight(int height);
    // Another program changed, replaced or removed the open ROM file.
    void FollowChangedRom();
    void FollowReplacedRom(QString path);
    void FollowRemovedRom(const QString& path);

    UserDialogs& dialogs_;
    EditorModel* model_ = nullptr;
    std::unique_ptr<OpenSave> fileChooser_;

    QWidget* client_ = nullptr;
    ElidedLabel* statusMan_ = nullptr;
    QString status_;
    QString statusNote_;
    QPlainTextEdit* debugger_ = nullptr;
    QAction* mnuReloadGFX_ = nullptr;
    QAction* mnuDbgView_ = nullptr;
    QPointer<AboutForm> about_;
    QPointer<ActivityLogWindow> logWindow_;
    ProtectActions* protect_ = nullptr;
    QString log_ = QStringLiteral("DBG: ");
    bool startupDone_ = false;

    LevelCanvas* canvas_ = nullptr;
    TileSelector* tiles_ = nullptr;
    LevelPanel* level_ = nullptr;
    FieldErrorPresenter* fieldErrors_ = nullptr;
    MetatileEditor* metatiles_ = nullptr;
    QWidget* metatilePanel_ = nullptr;

    RecentRoms* recent_ = nullptr;
    PlayLevel* play_ = nullptr;
    RomWatcher* watcher_ = nullptr;
    ViewActions* view_ = nullptr;
    TileArtActions* tileArt_ = nullptr;
    CheckActions* check_ = nullptr;
    ScriptActions* scripts_ = nullptr;
};

}  // namespace mossgrove
