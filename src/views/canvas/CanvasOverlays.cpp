#include "views/canvas/CanvasOverlays.h"

#include "model/EditorModel.h"
#include "model/changes/OriginalChanges.h"
#include "model/graphics/TileGraphics.h"
#include "views/widgets/PictureBox.h"

#include <QPainter>
#include <QRegion>

namespace mossgrove {

CanvasOverlays::CanvasOverlays(EditorModel& model, OriginalChanges& changes, PictureBox* canvas)
    : QObject(canvas), model_(model), changes_(changes), canvas_(canvas) {
    canvas_->SetOverlay([this](QPainter& painter) { Paint(painter); });
    connect(&changes_, &OriginalChanges::changed, this, &CanvasOverlays::FollowChanges);
    connect(&model_, &EditorModel::displayRequested, this, [this] {
        shownLevel_ = model_.Document().Source().Number();
        FollowChanges();
    });
    // The numbers follow the map in the editor, stroke by stroke.
    const LevelDocument& document = model_.Document();
    for (auto signal : {&LevelDocument::blanked, &LevelDocument::levelReplaced, &LevelDocument::restored})
        connect(&document, signal, this, &CanvasOverlays::Update);
    connect(&document, &LevelDocument::cellPainted, this, &CanvasOverlays::Update);
}

void CanvasOverlays::SetGrid(bool shown) {
    grid_ = shown;
    Update();
}

void CanvasOverlays::SetTileNumbers(bool shown) {
    tileNumbers_ = shown;
    Update();
}

void CanvasOverlays::SetShowChanges(bool shown) {
    showChanges_ = shown;
    changes_.Watch(this, shown);
    FollowChanges();
}

void CanvasOverlays::FollowChanges() {
    changedCells_ = changes_.CellsChanged(shownLevel_);
    Update();
}

void CanvasOverlays::Update() { canvas_->update(); }

void CanvasOverlays::Paint(QPainter& painter) const {
    const int width = kLevelColumns * kCellSize;
    const int height = kLevelRows * kCellSize;
    if (grid_) {
        // One region, so a crossing is tinted once like the rest of the line.
        QRegion lines;
        for (int column = 0; column <= kLevelColumns; ++column) lines += QRect(column * kCellSize, 0, 1, height + 1);
        for (int row = 0; row <= kLevelRows; ++row) lines += QRect(0, row * kCellSize, width + 1, 1);
        for (const QRect& part : lines) painter.fillRect(part, kGridColor);
    }
    if (showChanges_) {
        for (int index = 0; index < kLevelMapSize; ++index) {
            if (!changedCells_[index]) continue;
            const QRect cell(kCellSize * (index % kLevelColumns), kCellSize * (index / kLevelColumns), kCellSize,
                             kCellSize);
            painter.fillRect(QRect(cell.left(), cell.top(), kCellSize, 1), kChangedCellColor);
            painter.fillRect(QRect(cell.left(), cell.bottom(), kCellSize, 1), kChangedCellColor);
            painter.fillRect(QRect(cell.left(), cell.top(), 1, kCellSize), kChangedCellColor);
            painter.fillRect(QRect(cell.right(), cell.top(), 1, kCellSize), kChangedCellColor);
        }
    }
    if (tileNumbers_) {
        QFont font(QStringLiteral("Sans Serif"));
        font.setPixelSize(kTileNumberHeight);
        // Crisp pixels at every zoom, like the game's own.
        font.setStyleStrategy(QFont::NoAntialias);
        painter.setFont(font);
        painter.setPen(kTileNumberText);
        const LevelMap& map = model_.Document().Map();
        for (int index = 0; index < kLevelMapSize; ++index) {
            const QRect box(kCellSize * (index % kLevelColumns), kCellSize * (index / kLevelColumns), kTileNumberWidth,
                            kTileNumberHeight);
            painter.fillRect(box, kTileNumberBack);
            painter.drawText(box, Qt::AlignCenter,
                             QStringLiteral("%1").arg(map[index], 2, 16, QLatin1Char('0')).toUpper());
        }
    }
}

}  // namespace mossgrove
