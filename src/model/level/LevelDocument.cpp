#include "model/level/LevelDocument.h"

#include <QUndoCommand>

namespace mossgrove {

namespace {

// A change of the level in memory: the state before and after. A paint stroke
// or a blank puts back only the map, so panel values typed since stay; a read
// puts back map, header and panel together. The first redo, run by push(),
// finds the change already made.
class LevelChange : public QUndoCommand {
public:
    enum class Restores { Map, Whole };

    LevelChange(LevelDocument& document, const QString& text, LevelSnapshot before, LevelSnapshot after,
                Restores restores)
        : QUndoCommand(text),
          document_(document),
          before_(std::move(before)),
          after_(std::move(after)),
          restores_(restores) {}

    void undo() override {
        if (!document_.StepsSuspended()) Put(before_);
    }
    void redo() override {
        if (first_ || document_.StepsSuspended()) {
            first_ = false;
            return;
        }
        Put(after_);
    }

private:
    void Put(const LevelSnapshot& level) {
        if (restores_ == Restores::Whole)
            document_.Restore(level);
        else
            document_.RestoreMap(level.map);
    }

    LevelDocument& document_;
    LevelSnapshot before_;
    LevelSnapshot after_;
    Restores restores_;
    bool first_ = true;
};

}  // namespace

LevelDocument::LevelDocument(QObject* parent) : QObject(parent) {}

void LevelDocument::BeginStroke() {
    if (inStroke_) return;
    inStroke_ = true;
    strokeStart_ = level_;
}

void LevelDocument::PaintCell(int index, std::uint8_t tile) { ApplyCells({{index, tile}}); }

void LevelDocument::SetCells(const CellEdits& cells, const QString& stepName) {
    const LevelSnapshot before = level_;
    ApplyCells(cells);
    if (inStroke_ || before.map == level_.map) return;
    undoStack_.push(new LevelChange(*this, stepName, before, level_, LevelChange::Restores::Map));
}

void LevelDocument::ApplyCells(const CellEdits& cells) {
    if (cells.empty()) return;
    LevelCells touched;
    for (const CellEdit& cell : cells) {
        level_.map[static_cast<std::size_t>(cell.index)] = cell.tile;
        touched.set(static_cast<std::size_t>(cell.index));
    }
    emit cellsChanged(touched);
}

void LevelDocument::EndStroke() {
    if (!inStroke_) return;
    inStroke_ = false;
    if (strokeStart_.map == level_.map) return;
    undoStack_.push(new LevelChange(*this, QStringLiteral("Paint"), strokeStart_, level_, LevelChange::Restores::Map));
}

void LevelDocument::Blank() {
    const LevelSnapshot before = level_;
    level_.map.fill(0);
    emit blanked();
    if (before.map != level_.map)
        undoStack_.push(
            new LevelChange(*this, QStringLiteral("Blank Level"), before, level_, LevelChange::Restores::Map));
}

void LevelDocument::Replace(const LevelSnapshot& level, const QString& stepName) {
    const LevelSnapshot before = level_;
    level_ = level;
    emit levelReplaced();
    if (before != level_)
        undoStack_.push(new LevelChange(*this, stepName, before, level_, LevelChange::Restores::Whole));
}

void LevelDocument::SetPanel(const PanelValues& panel) {
    if (panel == level_.panel) return;
    level_.panel = panel;
    emit panelChanged();
}

void LevelDocument::ResetMap() { level_.map.fill(0); }

void LevelDocument::Restore(const LevelSnapshot& level) {
    level_ = level;
    Restored();
}

void LevelDocument::RestoreMap(const LevelMap& map) {
    level_.map = map;
    Restored();
}

void LevelDocument::Restored() {
    // A stroke still held (the history moved under the mouse) goes on from the state put back.
    if (inStroke_) strokeStart_ = level_;
    emit levelReplaced();
    emit restored();
}

}  // namespace mossgrove
