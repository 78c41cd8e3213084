/*
 * Keeps the level check's results for the editor and tells listeners when to ask again. Checked is
 * the one path every query takes. It builds a key from the level's number, map and header, and
 * returns the kept result when there is one. Otherwise it runs CheckLevel and the optional extra
 * source under a deadline, and keeps the result unless the source was busy. The constructor
 * connects document and model signals to canvasChanged and session signals to storedChanged.
 * CanvasFindings and StoredFindings each start one deadline for their whole pass.
 */
#include "model/rules/LevelChecker.h"

#include "model/EditorModel.h"

namespace mossgrove {

namespace {

// The canvas gives a new level at every paint: past this many kept levels they all go.
constexpr std::size_t kMaxKept = 1024;

// The number takes one byte, so levels 0 to 255 stay distinct. A level painted back to bytes it
// had before finds its old findings under the same key.
QByteArray Key(const LevelMap& map, const LevelHeader& header, int level) {
    QByteArray key;
    key.reserve(static_cast<qsizetype>(1 + map.size() + header.bytes.size()));
    key.append(static_cast<char>(level));
    key.append(reinterpret_cast<const char*>(map.data()), static_cast<qsizetype>(map.size()));
    key.append(reinterpret_cast<const char*>(header.bytes.data()), static_cast<qsizetype>(header.bytes.size()));
    return key;
}

}  // namespace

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
    // Another ROM: the other source may read more of it than the level. Forgotten before
    // storedChanged goes out, so that whoever asks then gets the new ROM's findings.
    for (auto signal : {&RomSession::opened, &RomSession::closed})
        connect(&session, signal, this, [this] { kept_.clear(); });
    // Qt calls slots in the order they were connected, so the clearing lambda above runs before
    // storedChanged reaches any listener.
    for (auto signal : {&RomSession::opened, &RomSession::closed, &RomSession::writeFinished})
        connect(&session, signal, this, &LevelChecker::storedChanged);
    // Graphics are read again when another program changed the file.
    connect(&model_, &EditorModel::paletteRequested, this, &LevelChecker::storedChanged);
}

void LevelChecker::SetExtraFindings(ExtraFindings extra) {
    // A plain source is wrapped as a timed one that always reports Done. It is never stopped or
    // retried, and its results are always kept.
    if (!extra) return SetTimedExtraFindings(nullptr);
    SetTimedExtraFindings([extra = std::move(extra)](const LevelMap& map, const LevelHeader& header, int level,
                                                     const QDeadlineTimer&) {
        return TimedFindings{TimedFindings::Outcome::Done, extra(map, header, level)};
    });
}

void LevelChecker::SetTimedExtraFindings(TimedExtraFindings extra) {
    extra_ = std::move(extra);
    // Kept results hold the old source's findings, so they are dropped, and a new source also
    // lifts an earlier stop.
    kept_.clear();
    extraStopped_ = false;
    emit canvasChanged();
    emit storedChanged();
}

std::vector<Finding> LevelChecker::Check(const LevelMap& map, const LevelHeader& header, int level) const {
    return Checked(map, header, level, QDeadlineTimer(budget_));
}

std::vector<Finding> LevelChecker::Checked(const LevelMap& map, const LevelHeader& header, int level,
                                           const QDeadlineTimer& deadline) const {
    const QByteArray key = Key(map, header, level);
    // A kept result is returned as it is, even from an earlier pass, and the extra source is not
    // asked again for that key.
    if (const auto kept = kept_.find(key); kept != kept_.end()) return kept->second;
    std::vector<Finding> findings = CheckLevel(map, header, level);
    bool keep = true;
    if (extra_ && !extraStopped_) {
        TimedFindings more = extra_(map, header, level, deadline);
        // A Busy answer's findings are still returned now but are not kept, so the next call for
        // these bytes asks the source again.
        keep = more.outcome != TimedFindings::Outcome::Busy;
        // After Stopped, later levels in this and every later pass get only the rules' findings
        // until a source is set anew. Those results are kept like complete ones.
        if (more.outcome == TimedFindings::Outcome::Stopped) extraStopped_ = true;
        findings.insert(findings.end(), std::make_move_iterator(more.findings.begin()),
                        std::make_move_iterator(more.findings.end()));
        SortFindings(findings);
    }
    if (keep) {
        // Past kMaxKept entries the whole cache is dropped at once, and this result starts it
        // afresh.
        if (kept_.size() >= kMaxKept) kept_.clear();
        kept_.emplace(key, findings);
    }
    return findings;
}

bool LevelChecker::HasCanvasLevel() const { return model_.Document().Source().kind != LevelSource::Kind::None; }

LevelHeader LevelChecker::CanvasHeader() const {
    const LevelDocument& document = model_.Document();
    const Result<LevelHeader> built = HeaderFromPanel(document.Panel(), document.Header());
    // When a panel field cannot be read, the header last read or written is used, so the canvas is
    // still checked.
    return built.ok() ? built.value() : document.Header();
}

std::vector<Finding> LevelChecker::CanvasFindings() const {
    if (!HasCanvasLevel()) return {};
    return Checked(model_.Document().Map(), CanvasHeader(), model_.ShownLevel(), QDeadlineTimer(budget_));
}

Result<std::vector<Finding>> LevelChecker::StoredFindings() const {
    const RomSession& session = model_.Session();
    if (!session.IsOpen()) return OperationError::BadInput(QStringLiteral("No ROM is open."));
    const EditorState& state = model_.State();
    std::vector<Finding> findings;
    // One deadline covers the whole loop, so a slow source uses up the time left for the later
    // levels.
    const QDeadlineTimer deadline(budget_);
    try {
        for (int level = 1; level <= kLevelCount; ++level) {
            std::vector<Finding> found =
                Checked(ReadLevelMap(session.File(), state.levelMapBase, level),
                        ReadLevelHeader(session.File(), state.levelHeaderBase, level), level, deadline);
            findings.insert(findings.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
        }
    } catch (const RomError& error) {
        // Findings of levels already checked are dropped from this answer, though their results
        // stay kept.
        return OperationError::FromRom(error);
    }
    return findings;
}

}  // namespace mossgrove
