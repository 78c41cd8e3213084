#include "views/canvas/LevelCanvas.h"

#include "views/canvas/TileSelector.h"
#include "views/level/LevelPanel.h"
#include "views/widgets/Controls.h"
#include "app/MainEditor.h"
#include "views/widgets/PictureBox.h"

#include <algorithm>

namespace mossgrove {

namespace {
const QColor kLevelButtonBack(255, 192, 192);
}

LevelCanvas::LevelCanvas(MainEditor& editor, QWidget* client) : QObject(&editor), editor_(editor) {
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
}

void LevelCanvas::DisplayLevel() {
    editor_.SetStatus(QStringLiteral("Displaying Level %1 ...").arg(editor_.Level().HScroll1->value()));
    editor_.AppendLog(QStringLiteral("Displaying level. "));
    const EditorState& state = editor_.State();
    QImage& canvas = PicEditor->Image();
    for (int row = 0; row < kLevelRows; ++row)
        for (int column = 0; column < kLevelColumns; ++column)
            editor_.Graphics().CopyStripCell(state.levelMap[CellIndex(column, row)], canvas,
                                             QPoint(kCellSize * column, kCellSize * row));
    if (DrawSprites->isChecked()) {
        const LevelHeader& header = state.levelHeader;
        const auto drawSprite = [&](int cell, int column, int row) {
            if (IsOnGrid(column, row))
                editor_.Graphics().CopyBuiltinCell(cell, canvas, QPoint(kCellSize * column, kCellSize * row));
        };
        drawSprite(kBuiltinSnoopy, header[SnoopyX], header[SnoopyY]);
        drawSprite(kBuiltinBall, header[Ball1X], header[Ball1Y]);
        if (editor_.Level().TwoBallsSelected()) drawSprite(kBuiltinBall, header[Ball2X], header[Ball2Y]);
    }
    PicEditor->update();
    editor_.SetStatus(QStringLiteral("Finished."));
    editor_.AppendLog(QStringLiteral("Done. "));
}

void LevelCanvas::BlankLevel() {
    editor_.State().levelMap.fill(0);
    for (int row = 0; row < kLevelRows; ++row)
        for (int column = 0; column < kLevelColumns; ++column)
            editor_.Graphics().CopyBuiltinCell(kBuiltinBlankFloor, PicEditor->Image(),
                                               QPoint(kCellSize * column, kCellSize * row));
    PicEditor->update();
}

void LevelCanvas::CMDrefresh_Click() {
    editor_.AppendLog(QStringLiteral("Refresh initiated. "));
    DisplayLevel();
}

void LevelCanvas::CMDBlankLevel_Click() {
    editor_.AppendLog(QStringLiteral("Level clear initiated. "));
    BlankLevel();
}

QPoint LevelCanvas::CellAt(QPoint position) const {
    const int size = editor_.State().cellSize;
    // Floor division: the pointer may be left of or above the canvas while a button is held.
    const auto cell = [size](int pixel) { return pixel >= 0 ? pixel / size : -1; };
    return QPoint(std::clamp(cell(position.x()), 0, kLevelColumns - 1), std::clamp(cell(position.y()), 0, kLevelRows - 1));
}

void LevelCanvas::PicEditor_MouseDown(Qt::MouseButton button, QPoint position) {
    EditorState& state = editor_.State();
    if (button == Qt::LeftButton) {
        state.painting = true;
        PicEditor_MouseMove(position);
    } else if (button == Qt::RightButton) {
        state.painting = false;
        const QPoint cell = CellAt(position);
        const int tile = state.levelMap[CellIndex(cell.x(), cell.y())];
        editor_.SetStatus(QStringLiteral("Tile: %1").arg(tile));
        state.currentTile = static_cast<std::int16_t>(tile);
        editor_.Tiles().InfoUpdater();
    }
}

void LevelCanvas::PicEditor_MouseMove(QPoint position) {
    EditorState& state = editor_.State();
    if (!state.painting) return;
    const QPoint cell = CellAt(position);
    editor_.SetStatus(QStringLiteral("%1 x %2").arg(cell.x()).arg(cell.y()));
    editor_.Graphics().CopyStripCell(state.currentTile, PicEditor->Image(),
                                     QPoint(kCellSize * cell.x(), kCellSize * cell.y()));
    PicEditor->repaint();
    state.levelMap[CellIndex(cell.x(), cell.y())] = static_cast<std::uint8_t>(state.currentTile);
}

void LevelCanvas::PicEditor_MouseUp() {
    editor_.State().painting = false;
    editor_.SetStatus(QString());
    if (DrawSprites->isChecked()) DisplayLevel();
}

}  // namespace mossgrove
