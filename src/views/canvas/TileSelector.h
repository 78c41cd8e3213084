#pragma once
// The tile area: choosing the current metatile with the scroll bar or the
// palette, and its preview and description.

#include <QObject>
#include <QPointF>

class QKeyEvent;
class QLabel;
class QPainter;
class QScrollBar;

namespace mossgrove {

class EditorModel;
class PictureBox;
class ViewHost;

class TileSelector : public QObject {
    Q_OBJECT
public:
    TileSelector(EditorModel& model, ViewHost& host, QWidget* client);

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
    void PicTileBox_MouseDown(QPointF position);

    // The palette's tooltip for the metatile at `position` (in the palette's
    // pixels): its number and, with a ROM open, where the levels use it.
    QString PaletteToolTip(QPointF position) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The arrow keys move the current tile over the palette.
    bool PaletteKey(const QKeyEvent& event);
    void PaintHighlight(QPainter& painter) const;

    EditorModel& model_;
};

}  // namespace mossgrove
