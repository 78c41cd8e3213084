#pragma once
// Where metatiles are used and the art they are made of: File > "Export
// Tiles..." and "Import Tiles..." (before "Exit"), Edit > "Replace
// Metatile..." and "Tile Art..." (at the end), View > "Find Metatile..." (at
// the end), and the windows they open.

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
    TileArtActions(EditorModel& model, ViewHost& host, QMenu* fileMenu, QAction* exitAction, QMenu* editMenu,
                   QMenu* viewMenu, QWidget* window);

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
    // From the Find window: the level was requested, the cell chosen in it.
    void cellChosen(int level, int cell);

private:
    EditorModel& model_;
    ViewHost& host_;
    QWidget* window_;
    QPointer<FindMetatileWindow> find_;
    QPointer<ReplaceMetatileDialog> replace_;
    QPointer<TileArtWindow> art_;
};

}  // namespace mossgrove
