#include "model/rules/LevelChecker.h"

#include "model/EditorModel.h"

namespace mossgrove {

LevelChecker::LevelChecker(const EditorModel& model, QObject* parent) : QObject(parent), model_(model) {
    const LevelDocument& document = model_.Document();
    for (auto signal : {&LevelDocument::blanked, &LevelDocument::panelChanged, &LevelDocument::levelReplaced,
                        &LevelDocument::restored, &LevelDocument::writeRestored})
        connect(&document, signal, this, &LevelChecker::canvasChanged);
    connect(&document, &LevelDocument::cellsChanged, this, &LevelChecker::canvasChanged);
    // A write stores the level under its number, and before any read the selector names it.
    connect(&model_, &EditorModel::displayRequested, this, &LevelChecker::canvasChanged);
    connect(&model_, &EditorModel::levelSelected, this, &LevelChecker::canvasChanged);

    const RomSession& session = model_.Session();
    for (auto signal : {&RomSession::opened, &RomSession::closed, &RomSession::writeFinished})
        connect(&session, signal, this, &LevelChecker::storedChanged);
    // Graphics are read again when another program changed the file.
    connect(&model_, &EditorModel::paletteRequested, this, &LevelChecker::storedChanged);
}

void LevelChecker::SetExtraFindings(ExtraFindings extra) {
    extra_ = std::move(extra);
    emit canvasChanged();
    emit storedChanged();
}

std::vector<Finding> LevelChecker::Check(const LevelMap& map, const LevelHeader& header, int level) const {
    std::vector<Finding> findings = CheckLevel(map, header, level);
    if (extra_) {
        std::vector<Finding> more = extra_(map, header, level);
        findings.insert(findings.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
        SortFindings(findings);
    }
    return findings;
}

bool LevelChecker::HasCanvasLevel() const { return model_.Document().Source().kind != LevelSource::Kind::None; }

LevelHeader LevelChecker::CanvasHeader() const {
    const LevelDocument& document = model_.Document();
    const Result<LevelHeader> built = HeaderFromPanel(document.Panel(), document.Header());
    return built.ok() ? built.value() : document.Header();
}

std::vector<Finding> LevelChecker::CanvasFindings() const {
    if (!HasCanvasLevel()) return {};
    return Check(model_.Document().Map(), CanvasHeader(), model_.ShownLevel());
}

Result<std::vector<Finding>> LevelChecker::StoredFindings() const {
    const RomSession& session = model_.Session();
    if (!session.IsOpen()) return OperationError::BadInput(QStringLiteral("No ROM is open."));
    const EditorState& state = model_.State();
    std::vector<Finding> findings;
    try {
        for (int level = 1; level <= kLevelCount; ++level) {
            std::vector<Finding> found = Check(ReadLevelMap(session.File(), state.levelMapBase, level),
                                               ReadLevelHeader(session.File(), state.levelHeaderBase, level), level);
            findings.insert(findings.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
        }
    } catch (const RomError& error) {
        return OperationError::FromRom(error);
    }
    return findings;
}

}  // namespace mossgrove
