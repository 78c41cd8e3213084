#include "model/level/LevelDocument.h"

#include <QUndoCommand>

namespace mossgrove {

namespace {

// A change of the level in memory: the state before and after. The first
// redo, run by push(), finds the change already made.
class LevelChange : public QUndoCommand {
public:
    enum class Shows { Level, BlankFloor };

    LevelChange(LevelDocument& document, const QString& text, LevelSnapshot before, LevelSnapshot after, Shows shows)
        : QUndoCommand(text), document_(document), before_(std::move(before)), after_(std::move(after)), shows_(shows) {}

    void undo() override {
        if (!document_.StepsSuspended()) document_.Restore(before_);
    }
    void redo() override {
        if (first_ || document_.StepsSuspended()) {
            first_ = false;
            return;
        }
        if (shows_ == Shows::BlankFloor)
            document_.RestoreBlank(after_);
        else
            document_.Restore(after_);
    }

private:
    LevelDocument& document_;
    LevelSnapshot before_;
    LevelSnapshot after_;
    Shows shows_;
    bool first_ = true;
};

}  // namespace

LevelDocument::LevelDocument(QObject* parent) : QObject(parent) {}

void LevelDocument::BeginStroke() {
    if (inStroke_) return;
    inStroke_ = true;
    strokeStart_ = level_;
}

void LevelDocument::PaintCell(int index, std::uint8_t tile) {
    level_.map[index] = tile;
    emit cellPainted(index);
}

void LevelDocument::EndStroke() {
    if (!inStroke_) return;
    inStroke_ = false;
    if (strokeStart_.map == level_.map) return;
    undoStack_.push(new LevelChange(*this, QStringLiteral("Paint"), strokeStart_, level_, LevelChange::Shows::Level));
}

void LevelDocument::Blank() {
    const LevelSnapshot before = level_;
    level_.map.fill(0);
    emit blanked();
    if (before.map != level_.map)
        undoStack_.push(
            new LevelChange(*this, QStringLiteral("Blank Level"), before, level_, LevelChange::Shows::BlankFloor));
}

void LevelDocument::Replace(const LevelSnapshot& level, const QString& stepName) {
    const LevelSnapshot before = level_;
    level_ = level;
    emit levelReplaced();
    if (before != level_)
        undoStack_.push(new LevelChange(*this, stepName, before, level_, LevelChange::Shows::Level));
}

void LevelDocument::ResetMap() { level_.map.fill(0); }

void LevelDocument::Restore(const LevelSnapshot& level) {
    level_ = level;
    emit levelReplaced();
    emit restored();
}

void LevelDocument::RestoreBlank(const LevelSnapshot& level) {
    level_ = level;
    emit levelReplaced();
    emit blanked();
}

}  // namespace mossgrove
