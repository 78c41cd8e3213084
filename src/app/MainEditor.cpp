/*
 * Builds the editor's main window: a fixed-size client holding coloured panels, the tile selector,
 * the canvas, the level panel and the metatile editor, a status line and a hidden log. The menus
 * come next, and the helper objects that fill and look them up by name follow in a set order.
 * Opening a ROM goes through OpenRomFile, whether from the menu, the recent list or a drop;
 * success reloads the graphics and notes the checksums. A watcher reports the file changing, being
 * replaced or being removed, and the window reloads, reopens or closes it while keeping the level
 * in memory. Errors from these paths meet in ReportError.
 */
#include "app/MainEditor.h"

#include "views/canvas/LevelCanvas.h"
#include "views/canvas/TileSelector.h"
#include "views/level/LevelPanel.h"
#include "views/metatile/MetatileEditor.h"
#include "app/AboutForm.h"
#include "app/CheckActions.h"
#include "app/ScriptActions.h"
#include "views/widgets/Controls.h"
#include "views/widgets/FieldErrorPresenter.h"
#include "app/OpenSave.h"
#include "app/UndoActions.h"
#include "app/EditActions.h"
#include "app/Mnemonics.h"
#include "app/ToolActions.h"
#include "app/ProtectActions.h"
#include "app/PlayLevel.h"
#include "app/RecentRoms.h"
#include "app/RomDrop.h"
#include "model/core/RomWatcher.h"
#include "app/TileArtActions.h"
#include "app/ViewActions.h"
#include "app/WindowIcon.h"
#include "views/widgets/PictureBox.h"
#include "views/widgets/ActivityLogWindow.h"
#include "views/widgets/ElidedLabel.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDir>
#include <QStandardPaths>
#include <QDropEvent>
#include <QIcon>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTimer>

namespace mossgrove {

namespace {
const QColor kWindowBack(192, 192, 192);
}

MainEditor::MainEditor(UserDialogs& dialogs, QWidget* parent)
    : QMainWindow(parent), dialogs_(dialogs), model_(new EditorModel(*this, this)) {
    setObjectName(QStringLiteral("MainEditor"));
    setWindowTitle(QStringLiteral("Mossgrove v1.0"));
    setWindowIcon(WindowIcon());
    // There is no maximise button and the size is fixed; only SetClientHeight changes it.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    controls::SetColors(client_, kWindowBack);
    // The controls are laid out in small fixed boxes; a compact face keeps captions inside them.
    QFont compact = client_->font();
    compact.setPixelSize(10);
    client_->setFont(compact);
    setCentralWidget(client_);

    // Panels first, so they lie behind the controls.
    new ColorPanel(client_, QRect(0, 0, 161, 145), QColor(255, 128, 128), QColor(255, 192, 192));
    new ColorPanel(client_, QRect(280, 0, 129, 145), QColor(128, 128, 255), QColor(192, 192, 255));
    new ColorPanel(client_, QRect(0, 144, 281, 145), QColor(128, 255, 128), QColor(192, 255, 192));
    // This panel is kept so Advanced View can hide it with the metatile editor.
    metatilePanel_ = new ColorPanel(client_, QRect(128, 288, 169, 129), QColor(128, 128, 255), QColor(192, 192, 255));

    tiles_ = new TileSelector(*model_, *this, client_);
    canvas_ = new LevelCanvas(*model_, *this, client_);
    // The presenter asks the level panel for a field's widget only when it needs one, so it can be
    // made before level_ exists.
    fieldErrors_ = new FieldErrorPresenter(*this, [this](PanelField field) { return level_->FieldWidget(field); }, this);
    level_ = new LevelPanel(*model_, *this, *fieldErrors_, client_);
    metatiles_ = new MetatileEditor(*model_, *this, client_);

    // A status longer than the line is cut with an ellipsis; its tooltip then holds all of it.
    statusMan_ = new ElidedLabel(client_);
    statusMan_->setObjectName(QStringLiteral("StatusMan"));
    statusMan_->setGeometry(0, kAdvancedStatusY, kClientWidth, kStatusHeight);
    statusMan_->SetText(QStringLiteral("Status text"));
    controls::SetColors(statusMan_, kWindowBack, Qt::black);
    // status_ holds the text without the note, and starts as what the label shows.
    status_ = statusMan_->text();
    statusMan_->setFrameStyle(QFrame::Box | QFrame::Plain);

    debugger_ = new QPlainTextEdit(client_);
    debugger_->setObjectName(QStringLiteral("Debugger"));
    debugger_->setGeometry(0, 288, 129, 129);
    debugger_->setReadOnly(true);
    debugger_->setAccessibleName(QStringLiteral("Activity log"));
    debugger_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    controls::SetColors(debugger_, QColor(255, 192, 192), QColor(192, 0, 0));
    debugger_->setPlainText(QStringLiteral("DBG: "));
    // The widget stays hidden; AppendLog still writes every entry to it.
    debugger_->hide();

    // A second editor (or any program) may have changed the file since this one last looked.
    model_->SetOutsideChangeQuestion([this](const QString& romPath) {
        return dialogs_.AskYesNo(this,
                                 QStringLiteral("The ROM file %1 was changed by another program since Mossgrove last "
                                                "read or wrote it. Writing now may write over that program's changes."
                                                "\n\nWrite anyway?")
                                     .arg(QDir::toNativeSeparators(romPath)),
                                 QStringLiteral("ROM Changed"));
    });
    // The menus must exist before the helpers below, which find them and their items by object
    // name through Menu and Action; play_ is also made there.
    BuildMenus();
    protect_ = new ProtectActions(*model_, *this, Menu(QStringLiteral("menuFile")), Action(QStringLiteral("mnuquit")),
                                  Menu(QStringLiteral("menuEdit")), this);
    // The window is sized for the advanced layout before Form_Load, whose toggle then shrinks it.
    SetClientHeight(kClientHeight);
    Form_Load();

    setAcceptDrops(true);
    // The watcher follows the session's file; its three signals lead to the Follow handlers at the
    // end of this file.
    watcher_ = new RomWatcher(model_->Session(), this);
    connect(watcher_, &RomWatcher::changedOutside, this, &MainEditor::FollowChangedRom);
    connect(watcher_, &RomWatcher::replaced, this, &MainEditor::FollowReplacedRom);
    connect(watcher_, &RomWatcher::removed, this, &MainEditor::FollowRemovedRom);
    // ViewActions receives the Advanced View item made in BuildMenus.
    view_ = new ViewActions(*model_, *this, client_, canvas_->PicEditor, Menu(QStringLiteral("menuView")), mnuDbgView_);
    connect(protect_, &ProtectActions::compareRequested, view_, &ViewActions::CompareWithBackup);
    tileArt_ = new TileArtActions(*model_, *this, Menu(QStringLiteral("menuFile")), Menu(QStringLiteral("menuEdit")),
                                  Menu(QStringLiteral("menuView")), this);
    connect(view_, &ViewActions::levelChosen, this, &MainEditor::ReadChosenLevel);
    connect(view_, &ViewActions::writeFailed, this, &MainEditor::ReportError);
    // Find's double-click reads the level, then points at the cell.
    connect(tileArt_, &TileArtActions::cellChosen, canvas_, [this](int level, int cell) {
        ReadChosenLevel(level);
        canvas_->PlaceCursor({cell % kLevelColumns, cell / kLevelColumns});
    });
    // play_'s View items come after ViewActions' own and before the level check's.
    play_->AddViewItems(Menu(QStringLiteral("menuView")));
    // The count the check reports goes after the status text through SetStatusNote.
    check_ = new CheckActions(*model_, *canvas_, *view_, *play_, Menu(QStringLiteral("menuView")),
                              [this](const QString& count) { SetStatusNote(count); }, this);
    // A finding of a stored level: that level is read, then the cursor goes to the cell.
    connect(check_, &CheckActions::levelChosen, this, [this](int level, std::optional<QPoint> cell) {
        ReadChosenLevel(level);
        // The cursor is placed only when the document's source is that level after the read; with
        // a closed ROM ReadChosenLevel reads nothing.
        if (cell && model_->Document().Source() == LevelSource::Of(level)) canvas_->PlaceCursor(*cell);
    });
    // Last in the View menu: the log, where what the status line has no room for is kept.
    Menu(QStringLiteral("menuView"))->addSeparator();
    Menu(QStringLiteral("menuView"))
        ->addAction(tr("Activity Log"), this, &MainEditor::ShowActivityLog)
        ->setObjectName(QStringLiteral("mnuActivityLog"));
    // The scripts folder lies beside the backups' folder, in the application's data folder.
    scripts_ = new ScriptActions(*model_, *this, check_->Checker(), Menu(QStringLiteral("menuScripts")),
                                 QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                                     .filePath(QStringLiteral("scripts")),
                                 this);
    // Last, once every menu holds its items.
    AddMnemonics(menuBar());
}

MainEditor::~MainEditor() = default;

void MainEditor::BuildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
    file->setObjectName(QStringLiteral("menuFile"));
    QAction* open = file->addAction(QStringLiteral("Open ROM..."), this, &MainEditor::OpenRom);
    open->setObjectName(QStringLiteral("mnuOpenROM"));
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    QAction* close = file->addAction(QStringLiteral("Close ROM"), this, &MainEditor::mnuCloseROM_Click);
    close->setObjectName(QStringLiteral("mnuCloseROM"));
    // Close ROM is enabled only while a ROM is open.
    controls::FollowOpenRom(model_->Session(), close, [close](bool open) { close->setEnabled(open); });
    file->addSeparator();
    QAction* quit = file->addAction(QStringLiteral("Exit"), this, &QWidget::close);
    quit->setObjectName(QStringLiteral("mnuquit"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    file->addSeparator();
    // The recent list goes after Exit and a separator; choosing an entry opens that path.
    recent_ = new RecentRoms(file, *this, [this](const QString& path) { OpenRomFile(path); }, this);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("Edit"));
    edit->setObjectName(QStringLiteral("menuEdit"));
    mnuReloadGFX_ = edit->addAction(QStringLiteral("Reload GFX"), this, &MainEditor::LoadTileGraphics);
    mnuReloadGFX_->setObjectName(QStringLiteral("mnuReloadGFX"));
    controls::FollowOpenRom(model_->Session(), mnuReloadGFX_, [this](bool open) { mnuReloadGFX_->setEnabled(open); });
    // The item is checked at build time; Form_Load's trigger then turns it off.
    mnuDbgView_ = edit->addAction(QStringLiteral("Advanced View"));
    mnuDbgView_->setObjectName(QStringLiteral("mnuDbgView"));
    mnuDbgView_->setCheckable(true);
    mnuDbgView_->setChecked(true);
    connect(mnuDbgView_, &QAction::toggled, this, [this](bool advanced) {
        // Advanced shows the whole client; compact cuts the window off just below the status line,
        // which moves up to kCompactStatusY.
        SetClientHeight(advanced ? kClientHeight : kCompactStatusY + kStatusHeight);
        statusMan_->move(0, advanced ? kAdvancedStatusY : kCompactStatusY);
        // Below the status line the compact window only clips: hidden, the metatile
        // editor takes no Tab, no click and no screen reader's attention.
        metatilePanel_->setVisible(advanced);
        metatiles_->SetShown(advanced);
    });
    // Both helpers insert before Reload GFX, so the undo items come first, then the clipboard
    // items, then Reload GFX.
    new UndoActions(*model_, *this, edit, mnuReloadGFX_, this);
    new EditActions(*model_, *this, *canvas_, edit, mnuReloadGFX_, this);

    // The editor's own additions: zoom, overlays and overview windows; the canvas's tools.
    QMenu* view = menuBar()->addMenu(QStringLiteral("View"));
    view->setObjectName(QStringLiteral("menuView"));
    QMenu* tools = menuBar()->addMenu(QStringLiteral("Tools"));
    tools->setObjectName(QStringLiteral("menuTools"));
    new ToolActions(*canvas_, tools, this);
    // Filled by ScriptActions once the level check exists.
    menuBar()->addMenu(QStringLiteral("Scripts"))->setObjectName(QStringLiteral("menuScripts"));

    // Made here so its items can join File and Edit; its View items are added later in the
    // constructor.
    play_ = new PlayLevel(*model_, *this, *fieldErrors_, this);
    play_->AddMenuItems(file, edit);

    QMenu* help = menuBar()->addMenu(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("menuHelp"));
    QAction* helpItem = help->addAction(QStringLiteral("Help"));
    helpItem->setObjectName(QStringLiteral("mnuHelp"));
    helpItem->setShortcut(QKeySequence(Qt::Key_F1));
    helpItem->setEnabled(false);
    help->addSeparator();
    QAction* about = help->addAction(QStringLiteral("About"), this, &MainEditor::mnuAbout_Click);
    about->setObjectName(QStringLiteral("mnuAbout"));
}

// Both lookups search all children by object name and give null when none has it.
QAction* MainEditor::Action(const QString& name) const { return findChild<QAction*>(name); }

QMenu* MainEditor::Menu(const QString& name) const { return findChild<QMenu*>(name); }

void MainEditor::SetClientHeight(int height) {
    client_->setFixedSize(kClientWidth, height);
    // The window adds the menu bar's height to the client's, so the client keeps its exact size.
    setFixedSize(kClientWidth, height + menuBar()->sizeHint().height());
}

bool MainEditor::AdvancedView() const { return mnuDbgView_->isChecked(); }

void MainEditor::SetStatus(const QString& text) {
    status_ = text;
    statusMan_->SetText(StatusLine());
    // Listeners get the text without the note.
    emit statusChanged(text);
}

QString MainEditor::Status() const { return status_; }

void MainEditor::SetStatusNote(const QString& note) {
    // An unchanged note does nothing, so repeated Follow passes do not rewrite the label.
    if (note == statusNote_) return;
    statusNote_ = note;
    statusMan_->SetText(StatusLine());
}

QString MainEditor::StatusLine() const {
    if (statusNote_.isEmpty()) return status_;
    // Example: status "ROM loaded." and note N show as "ROM loaded. — N"; either one alone shows
    // by itself.
    return status_.isEmpty() ? statusNote_ : status_ + QStringLiteral(" \u2014 ") + statusNote_;
}

void MainEditor::AppendLog(const QString& text) {
    // Each entry ends with CRLF and goes to the hidden widget, to log_ and to the log window if
    // one exists, so a window made later starts from log_.
    const QString entry = text + QStringLiteral("\r\n");
    debugger_->moveCursor(QTextCursor::End);
    debugger_->insertPlainText(entry);
    log_ += entry;
    if (logWindow_) logWindow_->Append(entry);
}

QString MainEditor::ActivityLog() const { return log_; }

void MainEditor::ShowActivityLog() {
    if (!logWindow_) {
        logWindow_ = new ActivityLogWindow(this);
        // The window is filled once from log_; later entries reach it through AppendLog.
        logWindow_->SetLog(log_);
    }
    logWindow_->show();
    logWindow_->raise();
    logWindow_->activateWindow();
}

ActivityLogWindow* MainEditor::ActivityLogView() const { return logWindow_; }

void MainEditor::ReportError(const OperationError& error) {
    const RomFile& rom = model_->Session().File();
    switch (error.kind) {
    case OperationError::Kind::RomAccess:
        SetStatus(QStringLiteral("ROM file error."));
        dialogs_.ShowMessage(this,
                             QStringLiteral("Mossgrove could not access the ROM file %1.\n\n%2")
                                 .arg(QString::fromStdString(rom.IsOpen() ? rom.OpenPath() : rom.RomPath), error.message),
                             QStringLiteral("Error"), MessageIcon::Error);
        return;
    case OperationError::Kind::Backup:
        SetStatus(QStringLiteral("Backup failed: nothing written."));
        dialogs_.ShowMessage(this, error.message, QStringLiteral("Error"), MessageIcon::Error);
        return;
    case OperationError::Kind::Refused:
        SetStatus(QStringLiteral("Nothing changed."));
        dialogs_.ShowMessage(this, error.message, QStringLiteral("Error"), MessageIcon::Error);
        return;
    case OperationError::Kind::Declined:
        // The user's own answer: nothing to explain.
        SetStatus(QStringLiteral("Nothing written."));
        // It is only logged, with no message box.
        AppendLog(error.message + QStringLiteral(" "));
        return;
    case OperationError::Kind::Input:
        // The caller's status says what was not done; the box says why.
        dialogs_.ShowMessage(this, error.message, QStringLiteral("Error"), MessageIcon::Error);
        return;
    }
}

void MainEditor::Form_Load() {
    // Reset runs on every call, including after Close ROM; the steps below run only the first
    // time.
    model_->Reset();
    if (startupDone_) return;
    startupDone_ = true;
    // trigger() on a checkable action toggles it: checked when built, it is unchecked here, so the
    // window starts in the compact layout with the metatile editor hidden.
    mnuDbgView_Click();
    canvas_->DrawSprites->setChecked(true);  // runs DisplayLevel, like a click
    SetStatus(QStringLiteral("Tadaaaaa! ...what?"));
}

void MainEditor::ReadChosenLevel(int level) {
    // As the user would: the selector moves there and Read Level runs, only while it can.
    if (!model_->Session().IsOpen()) return;
    model_->SelectLevel(level);
    // A failed read is reported by its kind, like any other error.
    if (auto read = model_->ReadLevel(level); !read.ok()) ReportError(read.error());
}

void MainEditor::mnuDbgView_Click() { mnuDbgView_->trigger(); }

void MainEditor::OpenRom() {
    if (!fileChooser_) {
        // The chooser is made on first use and kept, so the folder last browsed carries over
        // between opens.
        fileChooser_ = std::make_unique<OpenSave>(dialogs_);
        fileChooser_->SetFilter(QStringLiteral("Game Boy ROMs (*.gb *.gbc)|*.gb;*.gbc|All Files (*.*)|*.*"));
        // The folder stored by an earlier run seeds the first dialog.
        if (const QString folder = RecentRoms::LastFolder(); !folder.isEmpty()) fileChooser_->InitDir = folder;
    }
    fileChooser_->DialogTitle = QStringLiteral("Open ROM...");
    const QString startFolder = fileChooser_->InitDir;
    fileChooser_->ShowOpen();
    // The folder is stored only when the dialog moved to another one.
    if (fileChooser_->InitDir != startFolder) RecentRoms::SetLastFolder(fileChooser_->InitDir);
    OpenRomFile(fileChooser_->FileName);
}

void MainEditor::OpenRomFile(const QString& path, bool sayWhyNot) {
    const SessionOpenResult opened = model_->OpenRom(path);
    switch (opened.outcome) {
    // A ROM already open gets an information box, not an error.
    case SessionOpen::AlreadyOpen:
        dialogs_.ShowMessage(this, RomOpenRefusal(opened, path), QStringLiteral("Error"), MessageIcon::Information);
        return;
    case SessionOpen::CannotOpen:
        // A file that cannot be opened stays silent unless the caller asks for the reason.
        if (sayWhyNot) dialogs_.ShowMessage(this, RomOpenRefusal(opened, path), QStringLiteral("Error"), MessageIcon::Error);
        return;
    case SessionOpen::ReadOnly:
    case SessionOpen::NotTheGame:
    case SessionOpen::TooShort:
        dialogs_.ShowMessage(this, RomOpenRefusal(opened, path), QStringLiteral("Error"), MessageIcon::Error);
        return;
    case SessionOpen::Failed:
        // A read failure is reported as an error reaching the ROM file.
        ReportError(OperationError::FromRom(*opened.error));
        return;
    case SessionOpen::Opened:
        break;
    }

    SetStatus(QStringLiteral("ROM loaded."));
    AppendLog(QStringLiteral("Opened rom ") + path + QStringLiteral(". "));
    // A write cut short was put back, or a journal could not be: the user hears of it before editing.
    for (const JournalNote& note : opened.journals) {
        dialogs_.ShowMessage(this, note.text, note.rolledBack ? tr("Interrupted write") : tr("Journal not applied"),
                             note.rolledBack ? MessageIcon::Information : MessageIcon::Error);
        AppendLog(note.text + QStringLiteral(" "));
    }
    // Only a successful open reaches the recent list.
    recent_->Add(path);
    // Checksums are noted only when the graphics load; a graphics failure has already been
    // reported.
    if (LoadTileGraphics()) protect_->NoteChecksumsAfterOpen();
}

void MainEditor::CloseRom() { model_->CloseRom(); }

void MainEditor::mnuCloseROM_Click() {
    CloseRom();
    // Form_Load after closing resets the model; the startup steps do not run again.
    Form_Load();
}

bool MainEditor::LoadTileGraphics() {
    if (auto result = model_->ReloadGraphics(); !result.ok()) {
        ReportError(result.error());
        return false;
    }
    return true;
}

void MainEditor::mnuAbout_Click() {
    // Made without a parent, so it is a top-level window of its own beside the editor.
    if (!about_) about_ = new AboutForm();
    about_->show();
    about_->raise();
    about_->activateWindow();
}

void MainEditor::closeEvent(QCloseEvent* event) {
    // Declining keeps the window open and the ROM as it is.
    if (!dialogs_.AskYesNo(this, QStringLiteral("Are you sure you want to quit?"), QStringLiteral("Exit"))) {
        event->ignore();
        return;
    }
    // The ROM is closed before the window goes.
    CloseRom();
    event->accept();
}

void MainEditor::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags that carry a ROM path are accepted; others are left unaccepted.
    if (!DroppedRomPath(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void MainEditor::dropEvent(QDropEvent* event) {
    const QString path = DroppedRomPath(event->mimeData());
    if (path.isEmpty()) return;
    event->acceptProposedAction();
    // Opened once the drop is over, so no message box holds up the program the file came from.
    QTimer::singleShot(0, this, [this, path] { OpenRomFile(path); });
}

// The level in memory stays as it is in all three: the user decides whether to read it again.
void MainEditor::FollowChangedRom() {
    // If the graphics fail to reload, the error has been reported and no success status is set.
    if (!LoadTileGraphics()) return;
    model_->RequestDisplay();
    const QString text = QStringLiteral("ROM file changed by another program: graphics reloaded, level kept.");
    SetStatus(text);
    AppendLog(text + QStringLiteral(" "));
}

// The open descriptor still reaches the old file, which nobody sees any more;
// writing there would lose the work, so the file now at the path is opened instead.
void MainEditor::FollowReplacedRom(QString path) {
    // The ROM is closed first so the path is opened afresh; if the new file is refused, the
    // session stays closed and OpenRomFile has already said why.
    model_->CloseRom();
    OpenRomFile(path);
    QString text;
    // This is checked after the open, since a refused file leaves the session closed.
    if (model_->Session().IsOpen()) {
        text = QStringLiteral("ROM file replaced by another program: editing the new file, level kept.");
    } else {
        text = QStringLiteral("ROM file replaced by one Mossgrove cannot edit: closed, level kept.");
    }
    SetStatus(text);
    AppendLog(text + QStringLiteral(" "));
}

void MainEditor::FollowRemovedRom(const QString&) {
    // The session is closed because its file is no longer at that path.
    model_->CloseRom();
    const QString text = QStringLiteral("ROM file deleted or moved by another program: closed, level kept.");
    SetStatus(text);
    AppendLog(text + QStringLiteral(" "));
}

}  // namespace mossgrove
