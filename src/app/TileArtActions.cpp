/*
 * Adds the tile-art commands to the window's File, Edit and View menus and opens the windows
 * behind them. The Find Metatile and Tile Art windows are made on first use and kept through
 * QPointer, so later clicks raise the same window, while Replace Metatile gets a fresh dialog each
 * time. Export asks for a PNG path beside the open ROM and has the model write the tiles there.
 * Import reads and parses a PNG, asks the model which patterns differ from the ROM, writes only
 * those as one "Import Tiles" step, then shows the affected metatiles. Export, Import and Replace
 * follow the session's opened and closed signals.
 */
#include "app/TileArtActions.h"

#include "model/EditorModel.h"
#include "model/tileart/TilesPng.h"
#include "views/tileart/FindMetatileWindow.h"
#include "views/tileart/ReplaceMetatileDialog.h"
#include "views/tileart/TileArtWindow.h"
#include "views/widgets/ViewHost.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

namespace mossgrove {

namespace {
const QString kPngFilter = QStringLiteral("PNG images (*.png)");
const QString kAllFilter = QStringLiteral("All Files (*)");

// Paths in log lines, status text and messages use the platform's separators.
QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

// Shows the window, brings it in front of the others and gives it focus, whether it was just made
// or already open.
template <typename Window>
void Raise(Window* window) {
    window->show();
    window->raise();
    window->activateWindow();
}
}  // namespace

TileArtActions::TileArtActions(EditorModel& model, ViewHost& host, QMenu* fileMenu, QMenu* editMenu,
                               QMenu* viewMenu, QWidget* window)
    : QObject(window), model_(model), host_(host), window_(window) {
    setObjectName(QStringLiteral("tileArtActions"));
    // With the other file commands, before "Exit".
    QAction* exit = nullptr;
    for (QAction* action : fileMenu->actions())
        if (action->objectName() == QStringLiteral("mnuquit")) exit = action;
    exportTiles_ = new QAction(QStringLiteral("Export Tiles..."), this);
    importTiles_ = new QAction(QStringLiteral("Import Tiles..."), this);
    fileMenu->insertActions(exit, {exportTiles_, importTiles_});
    connect(exportTiles_, &QAction::triggered, this, &TileArtActions::ExportTiles);
    connect(importTiles_, &QAction::triggered, this, &TileArtActions::ImportTiles);

    editMenu->addSeparator();
    replaceAction_ =
        editMenu->addAction(QStringLiteral("Replace Metatile..."), this, &TileArtActions::ShowReplaceMetatile);
    editMenu->addAction(QStringLiteral("Tile Art..."), this, &TileArtActions::ShowTileArt)
        ->setObjectName(QStringLiteral("mnuTileArt"));

    viewMenu->addAction(QStringLiteral("Find Metatile..."), this, &TileArtActions::ShowFindMetatile)
        ->setObjectName(QStringLiteral("mnuFindMetatile"));

    // Reads IsOpen at call time, so each opened or closed signal sets all three items to the
    // session's current state.
    const auto follow = [this] {
        const bool open = model_.Session().IsOpen();
        for (QAction* action : {exportTiles_, importTiles_, replaceAction_}) action->setEnabled(open);
    };
    connect(&model_.Session(), &RomSession::opened, this, follow);
    connect(&model_.Session(), &RomSession::closed, this, follow);
    // Run once now so the items match a session that is already open, or not, when this object is
    // built.
    follow();
}

FindMetatileWindow* TileArtActions::FindWindow() const { return find_; }
ReplaceMetatileDialog* TileArtActions::ReplaceDialog() const { return replace_; }
TileArtWindow* TileArtActions::ArtWindow() const { return art_; }

void TileArtActions::ShowFindMetatile() {
    // QPointer turns null once the window is destroyed, so a new one is made and its cellChosen is
    // forwarded again.
    if (!find_) {
        find_ = new FindMetatileWindow(model_, window_);
        connect(find_, &FindMetatileWindow::cellChosen, this, &TileArtActions::cellChosen);
    }
    Raise(find_.data());
}

void TileArtActions::ShowReplaceMetatile() {
    if (!model_.Session().IsOpen()) return;
    // A new dialog each time, starting from the current metatile; modal to the
    // window but not blocking, so the counts can be read before anything is written.
    if (replace_) replace_->deleteLater();
    replace_ = new ReplaceMetatileDialog(model_, host_, window_);
    // Closing deletes the dialog, which sets replace_ back to null.
    replace_->setAttribute(Qt::WA_DeleteOnClose);
    replace_->open();
}

void TileArtActions::ShowTileArt() {
    if (!art_) art_ = new TileArtWindow(model_, host_, window_);
    Raise(art_.data());
}

void TileArtActions::ExportTiles() {
    if (!model_.Session().IsOpen()) return;
    const QString romPath = model_.Session().OpenPath();
    FileRequest request;
    request.title = QStringLiteral("Export Tiles...");
    request.filters = kPngFilter;
    request.selectedFilter = kPngFilter;
    request.startDirectory = QFileInfo(romPath).absolutePath();
    // The preset name is the ROM's name without its last suffix plus "-tiles.png":
    // "/games/moss.v2.gba" gives "/games/moss.v2-tiles.png".
    request.presetName = QDir(request.startDirectory).filePath(QFileInfo(romPath).completeBaseName() + QStringLiteral("-tiles.png"));
    request.defaultSuffix = QStringLiteral("png");
    const std::optional<FileChoice> chosen = host_.Dialogs().ChooseSaveFile(host_.DialogParent(), request);
    // A cancelled dialog or a path of only spaces does nothing.
    if (!chosen || chosen->path.trimmed().isEmpty()) return;
    const QString path = chosen->path.trimmed();
    if (const auto exported = model_.ExportTiles(path); !exported.ok()) {
        // ROM access failures go through the host's error reporting; any other failure sets a
        // status and shows its message in a box.
        if (exported.error().kind == OperationError::Kind::RomAccess) {
            host_.ReportError(exported.error());
        } else {
            host_.SetStatus(QStringLiteral("Tiles not exported."));
            host_.Dialogs().ShowMessage(host_.DialogParent(), exported.error().message, QStringLiteral("Error"),
                                        MessageIcon::Error);
        }
        return;
    }
    host_.AppendLog(QStringLiteral("Tiles exported: %1. ").arg(Native(path)));
    host_.SetStatus(QStringLiteral("Tiles exported: %1").arg(Native(path)));
}

void TileArtActions::ImportTiles() {
    if (!model_.Session().IsOpen()) return;
    FileRequest request;
    request.title = QStringLiteral("Import Tiles...");
    request.filters = kPngFilter + QStringLiteral(";;") + kAllFilter;
    request.selectedFilter = kPngFilter;
    request.startDirectory = QFileInfo(model_.Session().OpenPath()).absolutePath();
    const std::optional<FileChoice> chosen = host_.Dialogs().ChooseOpenFile(host_.DialogParent(), request);
    if (!chosen || chosen->path.trimmed().isEmpty()) return;
    const QString path = chosen->path.trimmed();
    // Used only for problems with the chosen file, before anything reaches the ROM; it returns
    // void, so each `return refuse(...)` also ends the import.
    const auto refuse = [this, &path](const QString& problem) {
        host_.SetStatus(QStringLiteral("Tiles not imported: nothing written."));
        host_.Dialogs().ShowMessage(host_.DialogParent(),
                                    QStringLiteral("%1: %2. Nothing was written.").arg(Native(path), problem),
                                    QStringLiteral("Error"), MessageIcon::Error);
    };

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return refuse(QStringLiteral("cannot read: ") + file.errorString());
    const QByteArray bytes = file.readAll();
    // readAll signals no failure itself, so the file's error is checked afterwards.
    if (file.error() != QFileDevice::NoError) return refuse(QStringLiteral("cannot read: ") + file.errorString());
    const auto parsed = ParseTilesPng(bytes);
    if (!parsed.ok()) return refuse(parsed.error().message);

    // Only patterns that differ from the ROM come back, so an identical PNG writes nothing.
    const auto changed = model_.ChangedPatterns(parsed.value());
    if (!changed.ok()) {
        host_.ReportError(changed.error());
        return;
    }
    const std::vector<PatternWrite>& writes = changed.value();
    if (writes.empty()) {
        host_.SetStatus(QStringLiteral("No pattern differs from the ROM: nothing written."));
        return;
    }
    if (auto result = model_.WritePatterns(QStringLiteral("Import Tiles"), writes); !result.ok()) {
        host_.ReportError(result.error());
        return;
    }
    // The noun follows the count: 1 gives "1 pattern changed", 3 gives "3 patterns changed".
    const QString text = QStringLiteral("Tiles imported from %1: %2 %3 changed.")
                             .arg(Native(path))
                             .arg(writes.size())
                             .arg(writes.size() == 1 ? QStringLiteral("pattern") : QStringLiteral("patterns"));
    host_.AppendLog(text + QStringLiteral(" "));
    // The patterns are already written and logged here; if showing the changed metatiles fails,
    // the status keeps its earlier text instead of the success text.
    if (auto result = model_.ShowChangedMetatiles(); !result.ok()) {
        host_.ReportError(result.error());
        return;
    }
    host_.SetStatus(text);
}

}  // namespace mossgrove
