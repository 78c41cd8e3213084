#pragma once
// Where metatiles are used and the art they are made of: File > "Export
// Tiles..." and "Import Tiles...", Edit > "Replace Metatile..." and "Tile
// Art...", View > "Find Metatile..." (each at the end of its menu), and the
// windows they open.

#include <QObject>
#include <QPointer>

class QAction;
class QMenu;

namespace mossgrove {

class EditorModel;
class FindMetatileWindow;
class ReplaceMetatileDialog;
class TileArtWindow;
class ViewHost;

class TileArtActions : public QObject {
    Q_OBJECT
public:
    // Export, Import and Replace are enabled only while a ROM is open.
    TileArtActions(EditorModel& model, ViewHost& host, QMenu* fileMenu, QMenu* editMenu, QMenu* viewMenu,
                   QWidget* window);

    QAction* ExportTilesAction() const { return exportTiles_; }
    QAction* ImportTilesAction() const { return importTiles_; }
    QAction* ReplaceAction() const { return replaceAction_; }

    // The windows, once shown; null before.
    FindMetatileWindow* FindWindow() const;
    ReplaceMetatileDialog* ReplaceDialog() const;
    TileArtWindow* ArtWindow() const;

    void ShowFindMetatile();
    void ShowReplaceMetatile();
    void ShowTileArt();
    void ExportTiles();
    void ImportTiles();

signals:
    // From the Find window: the level to read and the cell chosen in it.
    void cellChosen(int level, int cell);

private:
    EditorModel& model_;
    ViewHost& host_;
    QWidget* window_;
    QAction* exportTiles_ = nullptr;
    QAction* importTiles_ = nullptr;
    QAction* replaceAction_ = nullptr;
    QPointer<FindMetatileWindow> find_;
    QPointer<ReplaceMetatileDialog> replace_;
    QPointer<TileArtWindow> art_;
};

}  // namespace mossgrove
