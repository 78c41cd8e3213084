#include "views/canvas/LevelCanvas.h"

#include "model/EditorModel.h"
#include "model/canvas/LevelRenderer.h"
#include "model/canvas/PointerMapping.h"
#include "views/widgets/Controls.h"
#include "views/widgets/PictureBox.h"
#include "views/widgets/ViewHost.h"

namespace mossgrove {

namespace {
const QColor kLevelButtonBack(255, 192, 192);
}

LevelCanvas::LevelCanvas(EditorModel& model, ViewHost& host, QWidget* client)
    : QObject(client), model_(model), host_(host) {
    PicEditor = new PictureBox(client, QStringLiteral("PicEditor"), QRect(8, 8, 145, 129), QColor(255, 128, 128));
    CMDBlankLevel = controls::Button(client, QStringLiteral("CMDBlankLevel"), QRect(160, 0, 121, 25),
                                     QStringLiteral("Blank Level"), kLevelButtonBack);
    CMDrefresh = controls::Button(client, QStringLiteral("CMDrefresh"), QRect(160, 96, 121, 25),
                                  QStringLiteral("Refresh Display"), kLevelButtonBack);
    DrawSprites = controls::CheckBox(client, QStringLiteral("DrawSprites"), QRect(160, 120, 121, 25),
                                     QStringLiteral("Draw Sprites"), kLevelButtonBack);

    connect(CMDBlankLevel, &QPushButton::clicked, this, &LevelCanvas::CMDBlankLevel_Click);
    connect(CMDrefresh, &QPushButton::clicked, this, &LevelCanvas::CMDrefresh_Click);
    // A change of the box's state, by the user or from code, counts as a click.
    connect(DrawSprites, &QCheckBox::toggled, this, &LevelCanvas::DisplayLevel);
    connect(PicEditor, &PictureBox::mousePressed, this, &LevelCanvas::PicEditor_MouseDown);
    connect(PicEditor, &PictureBox::mouseMoved, this, &LevelCanvas::PicEditor_MouseMove);
    connect(PicEditor, &PictureBox::mouseReleased, this, &LevelCanvas::PicEditor_MouseUp);

    connect(&model_, &EditorModel::displayRequested, this, &LevelCanvas::DisplayLevel);
    connect(&model_.Document(), &LevelDocument::cellPainted, this, &LevelCanvas::ShowPaintedCell);
    connect(&model_.Document(), &LevelDocument::blanked, this, &LevelCanvas::ShowBlankFloor);
}

void LevelCanvas::DisplayLevel() {
    host_.SetStatus(QStringLiteral("Displaying Level %1 ...").arg(model_.State().selectedLevel));
    host_.AppendLog(QStringLiteral("Displaying level. "));
    const LevelDocument& document = model_.Document();
    RenderLevel(model_.Graphics(), document.Map(), document.Header(),
                {DrawSprites->isChecked(), SecondBallShown(document.Panel().noOfBalls)}, PicEditor->Image());
    PicEditor->update();
    host_.SetStatus(QStringLiteral("Finished."));
    host_.AppendLog(QStringLiteral("Done. "));
}

void LevelCanvas::BlankLevel() { model_.Document().Blank(); }

void LevelCanvas::ShowBlankFloor() {
    RenderBlankFloor(model_.Graphics(), PicEditor->Image());
    PicEditor->update();
}

void LevelCanvas::ShowPaintedCell(int index) {
    const QPoint at(kCellSize * (index % kLevelColumns), kCellSize * (index / kLevelColumns));
    model_.Graphics().CopyStripCell(model_.Document().Map()[index], PicEditor->Image(), at);
    PicEditor->repaint();  // shown at once, while the button is still held
}

void LevelCanvas::CMDrefresh_Click() {
    host_.AppendLog(QStringLiteral("Refresh initiated. "));
    DisplayLevel();
}

void LevelCanvas::CMDBlankLevel_Click() {
    host_.AppendLog(QStringLiteral("Level clear initiated. "));
    BlankLevel();
}

void LevelCanvas::PicEditor_MouseDown(Qt::MouseButton button, QPointF position) {
    EditorState& state = model_.State();
    if (button == Qt::LeftButton) {
        state.painting = true;
        model_.Document().BeginStroke();
        PicEditor_MouseMove(position);
    } else if (button == Qt::RightButton) {
        state.painting = false;
        model_.Document().EndStroke();
        const QPoint cell = CanvasCellAt(position, state.cellSize);
        const int tile = model_.Document().Map()[CellIndex(cell.x(), cell.y())];
        host_.SetStatus(QStringLiteral("Tile: %1").arg(tile));
        model_.SelectTile(tile);
    }
}

void LevelCanvas::PicEditor_MouseMove(QPointF position) {
    const EditorState& state = model_.State();
    if (!state.painting) return;
    const QPoint cell = CanvasCellAt(position, state.cellSize);
    host_.SetStatus(QStringLiteral("%1 x %2").arg(cell.x()).arg(cell.y()));
    model_.Document().PaintCell(CellIndex(cell.x(), cell.y()), static_cast<std::uint8_t>(state.currentTile));
}

void LevelCanvas::PicEditor_MouseUp() {
    model_.State().painting = false;
    model_.Document().EndStroke();
    host_.SetStatus(QString());
    if (DrawSprites->isChecked()) DisplayLevel();
}

}  // namespace mossgrove
