#include "views/canvas/MoveCharactersTool.h"

#include "model/EditorModel.h"
#include "model/commands/MoveCharacterCommand.h"
#include "model/canvas/LevelRenderer.h"
#include "views/canvas/CanvasMarks.h"
#include "views/canvas/LevelCanvas.h"
#include "views/widgets/ViewHost.h"

#include <array>

namespace mossgrove {

namespace {

struct Character {
    const char* name;
    std::string PanelValues::*x;
    std::string PanelValues::*y;
};

// Topmost first, as the canvas draws them (ball 2 over ball 1 over Snoopy);
// the power-up has no sprite and is outlined instead.
constexpr std::array<Character, 4> kCharacters = {{
    {"Ball 2", &PanelValues::ball2X, &PanelValues::ball2Y},
    {"Ball 1", &PanelValues::ballX, &PanelValues::ballY},
    {"Snoopy", &PanelValues::snoopyX, &PanelValues::snoopyY},
    {"Power-up", &PanelValues::powerUpX, &PanelValues::powerUpY},
}};

std::optional<QPoint> PositionOf(const PanelValues& panel, const Character& character) {
    const ByteText x = ParseByteText(panel.*character.x);
    const ByteText y = ParseByteText(panel.*character.y);
    if (!x.ok() || !y.ok() || !IsOnGrid(x.value, y.value)) return std::nullopt;
    return QPoint(x.value, y.value);
}

bool Shown(const PanelValues& panel, std::size_t index) {
    return index != 0 || SecondBallShown(panel.noOfBalls);  // ball 2 only with "2 Balls"
}

QString Name(int index) { return QString::fromLatin1(kCharacters[static_cast<std::size_t>(index)].name); }

}  // namespace

void MoveCharactersTool::Press(const CellInput& input) {
    grabbed_.reset();
    const PanelValues& panel = canvas_.Model().Document().Panel();
    for (std::size_t i = 0; i < kCharacters.size(); ++i) {
        if (Shown(panel, i) && PositionOf(panel, kCharacters[i]) == input.cell) {
            grabbed_ = static_cast<int>(i);
            target_ = input.cell;
            canvas_.Host().SetStatus(Name(*grabbed_) + QStringLiteral(" picked up."));
            canvas_.UpdateMarks();
            return;
        }
    }
    canvas_.Host().SetStatus(QStringLiteral("No character at %1 x %2.").arg(input.cell.x()).arg(input.cell.y()));
}

void MoveCharactersTool::Move(const CellInput& input) {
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
    const int index = *grabbed_;
    grabbed_.reset();
    canvas_.UpdateMarks();
    const Character& character = kCharacters[static_cast<std::size_t>(index)];
    if (!GridGeometry::LevelCanvas().Contains(cell)) {
        canvas_.Host().SetStatus(Name(index) + QStringLiteral(" not moved: dropped off the grid."));
        return;
    }
    LevelDocument& document = canvas_.Model().Document();
    LevelSnapshot level = document.Level();
    level.panel.*character.x = std::to_string(cell.x());
    level.panel.*character.y = std::to_string(cell.y());
    if (level == document.Level()) return;
    document.ChangeLevel<MoveCharacterCommand>(level, Name(index));
    canvas_.Redraw();
    canvas_.Host().SetStatus(QStringLiteral("%1 moved to %2 x %3.").arg(Name(index)).arg(cell.x()).arg(cell.y()));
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
    if (const auto powerUp = PositionOf(panel, kCharacters[3])) OutlineRect(painter, grid.CellToRect(*powerUp), kCharacterColor);
    if (grabbed_ && grid.Contains(target_)) OutlineRect(painter, grid.CellToRect(target_), kCursorColor);
}

}  // namespace mossgrove
