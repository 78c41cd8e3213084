/*
 * Lets the pointer or the keyboard pick up a shown character whose panel position is the pressed
 * cell, track a target cell while it is held, and hand the drop cell to the model's MoveCharacter.
 * grabbed_ holds the character from pick-up to drop, and each path that clears it also calls
 * UpdateMarks so the target outline disappears. A drop off the grid, or one the model refuses,
 * leaves the level undrawn.
 */
#include "views/canvas/MoveCharactersTool.h"

#include "model/EditorModel.h"
#include "model/canvas/LevelRenderer.h"
#include "model/level/Characters.h"
#include "views/canvas/CanvasMarks.h"
#include "views/canvas/LevelCanvas.h"
#include "views/widgets/ViewHost.h"

namespace mossgrove {

namespace {

bool Shown(const PanelValues& panel, Character character) {
    return character != Character::Ball2 || SecondBallShown(panel.noOfBalls);  // ball 2 only with "2 Balls"
}

}  // namespace

void MoveCharactersTool::Press(const CellInput& input) {
    grabbed_.reset();
    const PanelValues& panel = canvas_.Model().Document().Panel();
    // The first shown character in kCharacters order wins, so where two share a cell only that one
    // can be picked up.
    for (const Character character : kCharacters) {
        if (Shown(panel, character) && PanelPosition(panel, character) == input.cell) {
            grabbed_ = character;
            target_ = input.cell;
            canvas_.Host().SetStatus(CharacterName(character) + QStringLiteral(" picked up."));
            canvas_.UpdateMarks();
            return;
        }
    }
    canvas_.Host().SetStatus(QStringLiteral("No character at %1 x %2.").arg(input.cell.x()).arg(input.cell.y()));
}

void MoveCharactersTool::Move(const CellInput& input) {
    // The unclamped cell lets a drag past the edge keep an off-grid target, which Drop then
    // refuses; an unchanged cell skips the repaint.
    if (!grabbed_ || input.unclamped == target_) return;
    target_ = input.unclamped;
    canvas_.UpdateMarks();
}

void MoveCharactersTool::Release(const CellInput&) {
    if (grabbed_) Drop(target_);
}

void MoveCharactersTool::KeyApply(const CellInput& input) {
    if (grabbed_)
        Drop(input.cell);
    else
        Press(input);
}

void MoveCharactersTool::Drop(QPoint cell) {
    const Character character = *grabbed_;
    // The grab ends before any check, so a refused drop still finishes the gesture.
    grabbed_.reset();
    canvas_.UpdateMarks();
    const QString name = CharacterName(character);
    if (!GridGeometry::LevelCanvas().Contains(cell)) {
        canvas_.Host().SetStatus(name + QStringLiteral(" not moved: dropped off the grid."));
        return;
    }
    // When the model refuses the move, nothing is redrawn and the status line keeps its text.
    if (!canvas_.Model().MoveCharacter(character, cell)) return;
    canvas_.Redraw();
    canvas_.Host().SetStatus(QStringLiteral("%1 moved to %2 x %3.").arg(name).arg(cell.x()).arg(cell.y()));
}

bool MoveCharactersTool::Cancel() {
    if (!grabbed_) return false;
    grabbed_.reset();
    canvas_.UpdateMarks();
    return true;
}

void MoveCharactersTool::Paint(QPainter& painter) const {
    const GridGeometry grid = GridGeometry::LevelCanvas();
    const PanelValues& panel = canvas_.Model().Document().Panel();
    // The power-up's panel cell is outlined whenever the panel gives it one, grab or not; the
    // target outline shows only while it lies on the grid.
    if (const auto powerUp = PanelPosition(panel, Character::PowerUp)) OutlineRect(painter, grid.CellToRect(*powerUp), kCharacterColor);
    if (grabbed_ && grid.Contains(target_)) OutlineRect(painter, grid.CellToRect(target_), kCursorColor);
}

}  // namespace mossgrove
