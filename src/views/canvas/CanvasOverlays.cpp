/*
 * Draws the grid, changed-cell outlines, problem outlines and hex tile numbers over the canvas, in
 * that order, through the PictureBox's overlay hook. Each layer has its own flag. Changed cells
 * come from OriginalChanges for the level last displayed and are fetched again on each changes
 * signal and each display request. Document signals only repaint, because tile numbers read the
 * map at paint time.
 */
#include "views/canvas/CanvasOverlays.h"

#include "model/EditorModel.h"
#include "model/canvas/GridGeometry.h"
#include "model/changes/OriginalChanges.h"
#include "model/graphics/TileGraphics.h"
#include "views/canvas/CanvasMarks.h"
#include "views/widgets/PictureBox.h"

#include <QPainter>
#include <QRegion>

namespace mossgrove {

CanvasOverlays::CanvasOverlays(EditorModel& model, OriginalChanges& changes, PictureBox* canvas)
    : QObject(canvas), model_(model), changes_(changes), canvas_(canvas) {
    // Paint runs on every repaint of the canvas, after the picture itself.
    canvas_->SetOverlay([this](QPainter& painter) { Paint(painter); });
    connect(&changes_, &OriginalChanges::changed, this, &CanvasOverlays::FollowChanges);
    connect(&model_, &EditorModel::displayRequested, this, [this] {
        // Recorded at each display, so the changed-cell outline compares the level actually shown,
        // not one chosen later.
        shownLevel_ = model_.Document().Source().Number();
        FollowChanges();
    });
    // The numbers follow the map in the editor, stroke by stroke.
    const LevelDocument& document = model_.Document();
    for (auto signal : {&LevelDocument::blanked, &LevelDocument::levelReplaced, &LevelDocument::restored})
        connect(&document, signal, this, &CanvasOverlays::Update);
    connect(&document, &LevelDocument::cellsChanged, this, &CanvasOverlays::Update);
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
    // The comparison is watched only while changes are shown, but the cells are fetched in both
    // cases.
    changes_.Watch(this, shown);
    FollowChanges();
}

void CanvasOverlays::SetShowProblems(bool shown) {
    showProblems_ = shown;
    Update();
}

void CanvasOverlays::SetProblemCells(const std::bitset<kLevelMapSize>& errors,
                                     const std::bitset<kLevelMapSize>& warnings) {
    errorCells_ = errors;
    // A cell with both an error and a warning counts only as an error, so it gets the red outline.
    warningCells_ = warnings & ~errors;
    // Stored even while hidden, so turning problems on later shows the latest cells.
    if (showProblems_) Update();
}

void CanvasOverlays::FollowChanges() {
    changedCells_ = changes_.CellsChanged(shownLevel_);
    Update();
}

void CanvasOverlays::Update() { canvas_->update(); }

void CanvasOverlays::Paint(QPainter& painter) const {
    const GridGeometry grid = GridGeometry::LevelCanvas();
    const QRect picture = grid.PictureRect();
    if (grid_) {
        // One region, so a crossing is tinted once like the rest of the line.
        QRegion lines;
        // Columns()+1 vertical lines, so both outer edges are drawn; the extra pixel of length
        // reaches the last horizontal line.
        for (int column = 0; column <= grid.Columns(); ++column)
            lines += QRect(grid.CellToRect({column, 0}).left(), 0, 1, picture.height() + 1);
        for (int row = 0; row <= grid.Rows(); ++row)
            lines += QRect(0, grid.CellToRect({0, row}).top(), picture.width() + 1, 1);
        // A QRegion iterates as non-overlapping rectangles, so a translucent crossing is not
        // filled twice.
        for (const QRect& part : lines) painter.fillRect(part, kGridColor);
    }
    if (showChanges_) {
        for (int index = 0; index < grid.CellCount(); ++index)
            if (changedCells_[static_cast<std::size_t>(index)])
                OutlineRect(painter, grid.CellToRect(grid.CellOf(index)), kChangedCellColor);
    }
    if (showProblems_) {
        // Just inside the cell, so a changed cell's outline still shows round it.
        for (int index = 0; index < grid.CellCount(); ++index) {
            const auto cell = static_cast<std::size_t>(index);
            if (!errorCells_[cell] && !warningCells_[cell]) continue;
            // Shrunk by one pixel on each side, drawn after the changed-cell outline.
            OutlineRect(painter, grid.CellToRect(grid.CellOf(index)).adjusted(1, 1, -1, -1),
                        errorCells_[cell] ? kProblemErrorColor : kProblemWarningColor);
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
        for (int index = 0; index < grid.CellCount(); ++index) {
            // An 11x7 box in the cell's top-left corner, filled dark under the text.
            const QRect box(grid.CellToRect(grid.CellOf(index)).topLeft(), QSize(kTileNumberWidth, kTileNumberHeight));
            painter.fillRect(box, kTileNumberBack);
            // Two upper-case hex digits, zero-padded: metatile 10 shows as "0A" and 255 as "FF".
            painter.drawText(box, Qt::AlignCenter,
                             QStringLiteral("%1").arg(map[static_cast<std::size_t>(index)], 2, 16, QLatin1Char('0')).toUpper());
        }
    }
}

}  // namespace mossgrove
