#pragma once
// The level canvas: the 9x8 map drawn from the metatile strip with the sprites
// on top, painted with the left button and picked from with the right.

#include <QObject>
#include <QPointF>

class QCheckBox;
class QPushButton;

namespace mossgrove {

class EditorModel;
class PictureBox;
class ViewHost;

class LevelCanvas : public QObject {
    Q_OBJECT
public:
    LevelCanvas(EditorModel& model, ViewHost& host, QWidget* client);

    PictureBox* PicEditor;
    QPushButton* CMDBlankLevel;
    QPushButton* CMDrefresh;
    QCheckBox* DrawSprites;

    // Repaints every cell from the strip, then the sprites when "Draw Sprites" is ticked.
    void DisplayLevel();
    // Clears the map in memory and paints the built-in blank floor; writes nothing.
    void BlankLevel();

    void CMDrefresh_Click();
    void CMDBlankLevel_Click();
    void PicEditor_MouseDown(Qt::MouseButton button, QPointF position);
    void PicEditor_MouseMove(QPointF position);
    void PicEditor_MouseUp();

private:
    void ShowPaintedCell(int index);
    void ShowBlankFloor();

    EditorModel& model_;
    ViewHost& host_;
};

}  // namespace mossgrove
