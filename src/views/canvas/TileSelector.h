#pragma once
// The tile area: choosing the current metatile with the scroll bar or the
// palette, and its preview and description.

#include <QObject>

class QLabel;
class QScrollBar;

namespace mossgrove {

class MainEditor;
class PictureBox;

inline constexpr int kPaletteTiles = 56;
inline constexpr int kPaletteColumns = 7;
inline constexpr int kPaletteSpacing = 18;

class TileSelector : public QObject {
    Q_OBJECT
public:
    TileSelector(MainEditor& editor, QWidget* client);

    PictureBox* picTilePreview;
    QLabel* Label4;
    QLabel* Label1;
    QScrollBar* ManualTileNo;
    PictureBox* PicTileBox;

    // Brings the scroll bar, preview and description in line with the current tile.
    void InfoUpdater();
    // Lays the first 56 metatiles of the strip out as the clickable palette.
    void PaintPalette();

    void ManualTileNo_Change();
    void PicTileBox_MouseDown(QPoint position);

private:
    MainEditor& editor_;
};

}  // namespace mossgrove
