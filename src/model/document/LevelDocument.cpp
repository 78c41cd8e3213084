/*
 * Holds the level being edited and turns each edit into at most one step on its own undo stack.
 * Each mutator copies the snapshot first, applies the change, emits its signal and pushes a
 * LevelStepCommand only when the compared part differs. A stroke holds that push back: BeginStroke
 * keeps the starting snapshot, PaintCell changes cells with no step, and EndStroke pushes one
 * "Paint" step measured against that start. Undo and redo come back through Restore, RestoreMap
 * and RestoreWritten, which set state without pushing anything and announce it again.
 */
#include "model/document/LevelDocument.h"


namespace mossgrove {

namespace {

// Leaves out the source, so Replace and Read push no step when only the level number would differ.
bool SameContent(const LevelSnapshot& a, const LevelSnapshot& b) {
    return a.map == b.map && a.header == b.header && a.panel == b.panel;
}

using Restores = LevelStepCommand::Restores;

}  // namespace

LevelDocument::LevelDocument(QObject* parent) : QObject(parent) {}

void LevelDocument::BeginStroke() {
    // A second BeginStroke while one is held keeps the first start, so the whole stroke stays one
    // step.
    if (inStroke_) return;
    inStroke_ = true;
    strokeStart_ = level_;
}

void LevelDocument::PaintCell(int index, std::uint8_t tile) { ApplyCells({{index, tile}}); }

void LevelDocument::SetCells(const CellEdits& cells, const QString& step) {
    const LevelSnapshot before = level_;
    ApplyCells(cells);
    // Inside a stroke no step is pushed here; the cells count toward the stroke, whose EndStroke
    // compares against strokeStart_.
    if (!inStroke_ && before.map != level_.map)
        undoStack_.push(new LevelStepCommand(*this, step, before, level_, Restores::Map));
}

void LevelDocument::ChangeLevel(const LevelSnapshot& level, const QString& step) {
    const LevelSnapshot before = level_;
    level_ = level;
    emit levelReplaced();
    // Unlike Replace, this uses the snapshot's own comparison rather than SameContent.
    if (before != level_) undoStack_.push(new LevelStepCommand(*this, step, before, level_, Restores::Whole));
}

// Every index must lie within the map. Each one is also marked in `touched`, so a single signal
// names all cells set; edits at 0 and 10 emit a set holding bits 0 and 10.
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
    // A stroke that painted cells back to what they were leaves no step, but strokeEnded is
    // emitted all the same.
    if (strokeStart_.map != level_.map)
        undoStack_.push(new LevelStepCommand(*this, QStringLiteral("Paint"), strokeStart_, level_, Restores::Map));
    emit strokeEnded();
}

void LevelDocument::Blank() {
    const LevelSnapshot before = level_;
    level_.map.fill(0);
    level_.source = LevelSource::Blanked();
    emit blanked();
    // The step depends on the map alone: blanking an already empty map changes the source but
    // pushes nothing.
    if (before.map != level_.map)
        undoStack_.push(new LevelStepCommand(*this, QStringLiteral("Blank Level"), before, level_, Restores::Map));
}

void LevelDocument::Replace(const LevelSnapshot& level, const QString& stepName) {
    const LevelSnapshot before = level_;
    level_ = level;
    emit levelReplaced();
    if (!SameContent(before, level_))
        undoStack_.push(new LevelStepCommand(*this, stepName, before, level_, Restores::Whole));
}

void LevelDocument::Read(LevelSnapshot level, int number) {
    const LevelSnapshot before = level_;
    level.source = LevelSource::Of(number);
    level_ = std::move(level);
    emit levelReplaced();
    // Reading what is there already leaves no step, even from another level's slot.
    if (!SameContent(before, level_))
        undoStack_.push(new LevelStepCommand(*this, QStringLiteral("Read Level #%1").arg(number), before, level_,
                                             Restores::Whole));
}

// No step and no signal: the values a write stored just become the document's own.
void LevelDocument::SetWritten(const LevelHeader& header, int number) {
    level_.header = header;
    level_.source = LevelSource::Of(number);
}

void LevelDocument::Renumber(int number, const QString& step) {
    const LevelSnapshot before = level_;
    level_.source = LevelSource::Of(number);
    // Only the source differs, and the Map kind carries it, since RestoreMap puts the source back
    // with the map.
    if (before.source != level_.source)
        undoStack_.push(new LevelStepCommand(*this, step, before, level_, Restores::Map));
}

void LevelDocument::SetPanel(const PanelValues& panel) {
    // Equal values emit nothing, so listeners hear of real edits only.
    if (panel == level_.panel) return;
    level_.panel = panel;
    emit panelChanged();
}

void LevelDocument::Restore(const LevelSnapshot& level) {
    // The old source is kept so Restored can tell whether to emit sourceRestored.
    const LevelSource before = level_.source;
    level_ = level;
    Restored(before);
}

void LevelDocument::RestoreMap(const LevelMap& map, const LevelSource& source) {
    const LevelSource before = level_.source;
    level_.map = map;
    level_.source = source;
    Restored(before);
}

void LevelDocument::RestoreWritten(const LevelHeader& header, const LevelSource& source) {
    const LevelSource before = level_.source;
    level_.header = header;
    level_.source = source;
    // This does not go through Restored, so levelReplaced and restored are not emitted and a held
    // stroke keeps its start.
    emit writeRestored();
    if (source != before) emit sourceRestored();
}

void LevelDocument::Restored(const LevelSource& before) {
    // A stroke still held (the history moved under the mouse) goes on from the state put back.
    if (inStroke_) strokeStart_ = level_;
    emit levelReplaced();
    emit restored();
    if (level_.source != before) emit sourceRestored();
}

}  // namespace mossgrove
