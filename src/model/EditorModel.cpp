/*
 * Ties together the open ROM (RomSession), the level in memory with its undo stack
 * (LevelDocument), the RomWriter that turns ROM writes into undoable commands, and the rendered
 * tile graphics. Level edits go to the document. ROM writes are pushed as commands through
 * RomWriteCommand::Push, and failures come back as Results: RomError from reads is caught here or
 * through Attempt. AsOneStep wraps several pushes and document edits in one QUndoStack macro.
 * Signals such as displayRequested and patternsChanged tell the views what to redraw, and opening
 * or closing a ROM clears the history.
 */
#include "model/EditorModel.h"

#include "model/SessionVerbs.h"
#include "model/backup/BackupStore.h"
#include "model/canvas/LevelOverview.h"
#include "model/Attempt.h"
#include "model/tileart/TilesPng.h"
#include "model/tileart/MetatileUsage.h"
#include "model/level/LevelOrder.h"
#include "model/level/MapEdits.h"
#include "model/patch/PatchError.h"

#include "model/commands/ReorderLevelsCommand.h"
#include "model/commands/ReplaceMetatileCommand.h"
#include "model/commands/SaveMetatileEntryCommand.h"
#include "model/commands/SavePatternsCommand.h"
#include "model/commands/ScriptChangesCommand.h"
#include "model/commands/WriteLevelCommand.h"

#include <algorithm>

namespace mossgrove {

namespace {
// Stored level `level` as the document holds a level: map, header and the
// panel built from it (keeping the user's ball skip). A failed read is the error.
Result<LevelSnapshot> StoredLevel(const RomSession& session, const EditorState& state, int level, BoxState ballSkip) {
    LevelSnapshot stored;
    try {
        stored.map = ReadLevelMap(session.File(), state.levelMapBase, level);
        stored.header = ReadLevelHeader(session.File(), state.levelHeaderBase, level);
    } catch (const RomError& error) {
        // A failure of either read returns before the panel is built, so a half-read snapshot
        // never reaches the caller.
        return OperationError::FromRom(error);
    }
    stored.panel = PanelFromHeader(stored.header, ballSkip);
    return stored;
}
}  // namespace

// writer_ and graphics_ take session_ and document_ while being built. This works because the
// header declares session_ and document_ before them, and reordering those fields would hand them
// unconstructed objects.
EditorModel::EditorModel(ActivitySink& activity, QObject* parent)
    : QObject(parent),
      activity_(activity),
      writer_(session_, document_.UndoStack(), [this](bool suspended) { document_.SuspendSteps(suspended); }),
      graphics_(session_.File(), kNarrowStripWidth) {
    connect(&document_, &LevelDocument::restored, this, &EditorModel::RequestDisplay);
    connect(&document_, &LevelDocument::writeRestored, this, &EditorModel::RequestDisplay);
    // Read and Write act on the level the canvas holds again, after an undo or
    // redo of a read, a write or a move of that level.
    connect(&document_, &LevelDocument::sourceRestored, this, [this] {
        // A number of 0 or less means the document holds no stored level; then the selection is
        // left as it is.
        if (const int held = document_.Source().Number(); held > 0) SelectLevel(held);
    });
    connect(&writer_, &RomWriter::undoFailed, this, &EditorModel::undoFailed);
    // The history's steps write to one file: it ends with that file.
    connect(&session_, &RomSession::opened, &document_.UndoStack(), &QUndoStack::clear);
    connect(&session_, &RomSession::closed, &document_.UndoStack(), &QUndoStack::clear);
    // The store is handed over as a lambda that reads backups_ each time it is called, so a store
    // set later by EnableBackups is seen by the calls made after that.
    GuardWithBackup(session_, [this] { return backups_.get(); },
                    [this](const QString& backupPath) { emit backupTaken(backupPath); });
}

void EditorModel::EnableBackups(std::unique_ptr<BackupStore> store) { backups_ = std::move(store); }

EditorModel::~EditorModel() {
    // The commands refer to the model; let them go while it is whole.
    document_.UndoStack().clear();
}

// Only the strip width and the two table bases go back; the current tile, the stamp, the selected
// level and the document stay as they are.
void EditorModel::Reset() {
    graphics_.SetStripWidth(kNarrowStripWidth);
    state_.levelMapBase = kLevelMapTable;
    state_.levelHeaderBase = kLevelHeaderTable;
}

void EditorModel::SetOutsideChangeQuestion(RomWriter::OutsideChangeQuestion question) {
    writer_.SetOutsideChangeQuestion(std::move(question));
}

void EditorModel::SetRomFaultHook(RomFaultHook hook) { session_.File().SetFaultHook(std::move(hook)); }

SessionOpenResult EditorModel::OpenRom(const QString& path) { return session_.Open(path); }

void EditorModel::CloseRom() {
    session_.Close();
    document_.UndoStack().clear();
}

// The stamp drops back to this one tile, and both signals go out even when the tile was already
// current, which lets callers force the tile area to redraw.
void EditorModel::SelectTile(int tile) {
    state_.currentTile = static_cast<std::int16_t>(tile);
    stamp_ = Stamp(static_cast<std::uint8_t>(tile));
    emit tileSelected(tile);
    emit stampChanged();
}

void EditorModel::SelectLevel(int level) {
    // Unlike SelectTile, this emits nothing when the level does not change.
    if (level == state_.selectedLevel) return;
    state_.selectedLevel = level;
    emit levelSelected(level);
}

int EditorModel::ShownLevel() const {
    const int held = document_.Source().Number();
    return held > 0 ? held : state_.selectedLevel;
}

void EditorModel::SetStamp(const Stamp& stamp) {
    // The tile area follows the top-left metatile; moving its scroll bar picks
    // a single tile on the way, so the stamp is taken after.
    SelectTile(stamp.TopLeft());
    // SelectTile has just set stamp_ to a one-cell stamp, so this assignment must come after it;
    // views therefore get stampChanged twice.
    stamp_ = stamp;
    emit stampChanged();
}

void EditorModel::BeginStroke() { document_.BeginStroke(); }

void EditorModel::EndStroke() { document_.EndStroke(); }

void EditorModel::PaintAt(QPoint cell) {
    // A one-cell stamp is the current tile, however that was chosen.
    const Stamp stamp = stamp_.IsSingle() ? Stamp(static_cast<std::uint8_t>(state_.currentTile)) : stamp_;
    PaintCells(stamp.PlacedAt(cell));
}

void EditorModel::PaintCells(const CellEdits& cells) { document_.SetCells(cells, QStringLiteral("Paint")); }

void EditorModel::FillAt(QPoint cell, bool everyMatch, const std::optional<QRect>& limit) {
    // Same stamp rule as PaintAt. The cells to change are worked out from the map as it is now,
    // and then set in one call.
    const Stamp stamp = stamp_.IsSingle() ? Stamp(static_cast<std::uint8_t>(state_.currentTile)) : stamp_;
    if (everyMatch)
        document_.SetCells(ReplaceAll(document_.Map(), cell, stamp, limit), QStringLiteral("Replace"));
    else
        document_.SetCells(FloodFill(document_.Map(), cell, stamp, limit), QStringLiteral("Fill"));
}

void EditorModel::ClearCells(const QRect& area, const QString& step) {
    // Closes any open stroke first, so the cleared cells become their own step instead of joining
    // the paint stroke.
    document_.EndStroke();
    document_.SetCells(FillRect(area, 0), step);
}

void EditorModel::ShiftLevel(int dx, int dy, const QString& direction) {
    // Closing the stroke first keeps the shift out of a paint step that is still open.
    document_.EndStroke();
    document_.ChangeLevel(ShiftedLevel(document_.Level(), dx, dy), QStringLiteral("Shift Level ") + direction);
}

bool EditorModel::MoveCharacter(Character character, QPoint cell) {
    LevelSnapshot level = document_.Level();
    // The header moves with the panel, so the canvas draws the character where it now is.
    PlaceCharacter(level, character, cell);
    // An unchanged snapshot means the character already stood there, so no step is made.
    if (level == document_.Level()) return false;
    document_.ChangeLevel(level, QStringLiteral("Move ") + CharacterName(character));
    return true;
}

void EditorModel::BlankLevel() { document_.Blank(); }

void EditorModel::ReplaceLevel(const LevelSnapshot& level, const QString& step) { document_.Replace(level, step); }

void EditorModel::SetHeaderFields(const PanelValues& panel) { document_.SetPanel(panel); }

// These reads go through Attempt, so a RomError comes back as a RomAccess error and a PatchError
// as an Input error.
Result<std::vector<std::uint8_t>> EditorModel::StoredMaps() const {
    return Attempt([this] { return ReadStoredMaps(session_.File(), state_.levelMapBase); });
}

Result<PatternSet> EditorModel::StoredPatterns() const {
    return Attempt([this] { return ReadPatterns(session_.File()); });
}

Result<std::vector<std::uint8_t>> EditorModel::StoredMetatileTable() const {
    return Attempt([this] { return ReadMetatileTable(session_.File()); });
}

Result<QByteArray> EditorModel::WholeRom() const { return ReadWholeRom(session_); }

Result<std::vector<QImage>> EditorModel::RenderOverview() const {
    return Attempt([this] {
        return RenderLevelOverview(session_.File(), graphics_, state_.levelMapBase, state_.levelHeaderBase);
    });
}

Result<QImage> EditorModel::DrawMetatile(const std::array<std::uint8_t, 4>& quadTiles) {
    return Attempt([this, &quadTiles] {
        // The decoder's PicTile is overwritten by each DrawMetatile, so it is taken right after
        // the draw; this is why the method is not const.
        graphics_.decoder.DrawMetatile(quadTiles);
        return graphics_.decoder.PicTile;
    });
}

Result<void> EditorModel::ExportTiles(const QString& pngPath) const {
    // The patterns are read first, so a failed read returns before any output file is touched.
    const auto patterns = StoredPatterns();
    if (!patterns.ok()) return patterns.error();
    return WriteOutputFile(pngPath, TilesToPng(patterns.value()));
}

Result<patch::CreatedPatch> EditorModel::CreatePatch(const QString& originalPath, const patch::PatchTarget& target) const {
    return Attempt([&] { return patch::CreatePatchFile(originalPath, session_.OpenPath(), target); });
}

Result<std::vector<PatternWrite>> EditorModel::ChangedPatterns(const PatternSet& edited) const {
    const auto stored = StoredPatterns();
    if (!stored.ok()) return stored.error();
    return PatternWrites(stored.value(), edited);
}

Result<void> EditorModel::ReloadGraphics() {
    // The strip is widened before rendering and stays wide even when the render fails.
    // paletteRequested and the last status go out only after a successful render.
    graphics_.SetStripWidth(kFullStripWidth);
    activity_.SetStatus(QStringLiteral("Loading Tiles From Rom..."));
    try {
        graphics_.RenderStrip(state_.quadTiles);
    } catch (const RomError& error) {
        return OperationError::FromRom(error);
    }
    activity_.SetStatus(QStringLiteral("Painting Tile Toolbox..."));
    emit paletteRequested();
    activity_.SetStatus(QStringLiteral("Reloaded GFX from rom"));
    return {};
}

Result<void> EditorModel::ReadLevel(int level) {
    activity_.SetStatus(QStringLiteral("Reading Level %1 ...").arg(level));
    const RomOffset mapOffset = LevelMapOffset(state_.levelMapBase, level);
    // The address logged is one past the map offset, in upper-case hex: offset 0x1A0 is logged as
    // "$1A1".
    activity_.AppendLog(
        QStringLiteral("Reading level from address $%1. ").arg(QString::number(mapOffset + 1, 16).toUpper()));

    // Read into locals, so a failed read leaves the level in memory as it was.
    auto next = StoredLevel(session_, state_, level, document_.Panel().ballSkip);
    if (!next.ok()) return next.error();
    // The user has looked at the file as it is now.
    session_.MarkSeen();
    document_.Read(std::move(next).value(), level);
    activity_.AppendLog(QStringLiteral("Done. "));
    emit displayRequested();
    emit levelRead(level);
    return {};
}

Result<void> EditorModel::WriteLevel(int level) {
    activity_.SetStatus(QStringLiteral("Writing level %1 to rom...").arg(level));

    // Every field is read before the first byte goes out, so bad input writes nothing.
    const auto built = HeaderFromPanel(document_.Panel(), document_.Header());
    if (!built.ok()) {
        activity_.SetStatus(QStringLiteral("Level %1 not written.").arg(level));
        return built.error();
    }
    const LevelHeader& header = built.value();
    const LevelMap map = document_.Map();
    const RomOffset mapOffset = LevelMapOffset(state_.levelMapBase, level);
    const RomOffset headerOffset = LevelHeaderOffset(state_.levelHeaderBase, level);

    // The log counts the map's bytes as they go out.
    const auto logMapByte = [this](std::size_t change, std::size_t byte) {
        // Map bytes are counted from 1 in the log: byte 0 of the map change is logged as "B1".
        // Other changes of the command are not logged.
        if (change == WriteLevelCommand::kMapChange) activity_.AppendLog(QStringLiteral("B%1 ").arg(byte + 1));
    };
    // The two Held values are the document's header and source before and after the write; the
    // command puts one or the other back on undo and redo.
    if (auto written = RomWriteCommand::Push(
            std::make_unique<WriteLevelCommand>(writer_, document_, level, mapOffset, headerOffset, map,
                                                WriteLevelCommand::Held{document_.Header(), document_.Source()},
                                                WriteLevelCommand::Held{header, LevelSource::Of(level)}),
            logMapByte);
        !written.ok())
        return written.error();
    // The sprites follow the header as last read or written.
    document_.SetWritten(header, level);
    activity_.AppendLog(QStringLiteral("Done. "));
    emit displayRequested();
    emit levelWritten(level);
    return {};
}

Result<std::uint8_t> EditorModel::ReadMetatileTile(int quarter) {
    try {
        const std::uint8_t tile =
            session_.File().ReadByte(MetatileOffset(state_.currentTile) + static_cast<RomOffset>(quarter));
        // Only a successful read is stored, so on failure quadTiles keeps its old entry.
        state_.quadTiles[quarter] = tile;
        return tile;
    } catch (const RomError& error) {
        return OperationError::FromRom(error);
    }
}

Result<void> EditorModel::SaveMetatileEntry(const std::array<std::uint8_t, 4>& quadTiles) {
    // The entry is stored before the push, so state_ holds it even when the write is refused. The
    // callback lets the command show the entry again on undo and redo.
    state_.quadTiles = quadTiles;
    return RomWriteCommand::Push(std::make_unique<SaveMetatileEntryCommand>(
        writer_, state_.currentTile, quadTiles,
        [this](int metatile, const std::array<std::uint8_t, 4>& entry) { return ShowMetatileEntry(metatile, entry); }));
}

Result<void> EditorModel::ShowMetatileEntry(int metatile, const std::array<std::uint8_t, 4>& entry) {
    // The entry becomes the one being edited again, so a second Save writes what the editor shows.
    state_.currentTile = static_cast<std::int16_t>(metatile);
    state_.quadTiles = entry;
    // metatileEntryShown goes out even when the reload failed; the reload's result is returned
    // afterwards.
    auto shown = ShowChangedMetatiles();
    emit metatileEntryShown(entry);
    return shown;
}

Result<void> EditorModel::ShowChangedMetatiles() {
    if (auto reloaded = ReloadGraphics(); !reloaded.ok()) return reloaded;
    emit displayRequested();
    // SelectTile always emits, so the tile area redraws the current metatile from the new
    // graphics.
    SelectTile(state_.currentTile);
    return {};
}

Result<RestoreOutcome> EditorModel::RestoreBackup(const QString& backupPath) {
    // Forces a fresh backup before this write even when the session already made one, and the flag
    // is cleared right after, whatever the outcome.
    session_.RequireGuardBeforeNextWrite(true);
    auto outcome = RestoreBackupCommand::Run(writer_, backupPath, [this] { return ShowChangedMetatiles(); });
    session_.RequireGuardBeforeNextWrite(false);
    // The callback passed above serves undo and redo; the first apply is shown here, and only when
    // some byte actually changed.
    if (outcome.ok() && outcome->bytesChanged > 0) {
        if (auto shown = ShowChangedMetatiles(); !shown.ok()) return shown.error();
    }
    return outcome;
}

Result<void> EditorModel::WritePatterns(const QString& step, const std::vector<PatternWrite>& writes) {
    // Undo and redo show the art again everywhere, as a save does.
    const auto showChanged = [this]() -> Result<void> {
        auto shown = ShowChangedMetatiles();
        emit patternsChanged();
        return shown;
    };
    if (auto written = RomWriteCommand::Push(std::make_unique<SavePatternsCommand>(writer_, step, writes, showChanged));
        !written.ok())
        return written;
    // The callback covers undo and redo; after the first push the views are told here.
    emit patternsChanged();
    return {};
}

Result<void> EditorModel::ReplaceInAllLevels(int from, int to) {
    const LevelMap before = document_.Map();
    const LevelMap after = ReplacedMap(before, from, to);
    const auto written =
        ReplaceMetatileCommand::Run(writer_, state_.levelMapBase, from, to, {document_, before, after, document_.Source()});
    if (!written.ok()) return written.error();
    // A false value means the command found `from` in no stored map. The level in memory may still
    // hold it, and is then replaced as a separate step.
    if (!written.value()) {
        // No stored level holds it: the level in memory may still, as a step of its own.
        ReplaceInLevel(from, to);
    } else if (after != before) {
        // The command already holds the document's before and after maps, so this only updates the
        // map under that same step and adds no new one.
        document_.RestoreMap(after, document_.Source());
    }
    return {};
}

int EditorModel::ReplaceInLevel(int from, int to) {
    LevelSnapshot next = document_.Level();
    next.map = ReplacedMap(next.map, from, to);
    int changed = 0;
    // Counts the cells that differ: a map holding `from` in 3 cells returns 3. With 0 the
    // document, the history and the canvas are left untouched.
    for (std::size_t i = 0; i < next.map.size(); ++i) changed += next.map[i] != document_.Map()[i];
    if (changed == 0) return 0;
    document_.Replace(next, QStringLiteral("Replace Metatile"));
    emit displayRequested();
    return changed;
}

Result<void> EditorModel::MoveLevel(int from, int to) {
    return ReorderLevels(QStringLiteral("Move Level #%1 to #%2").arg(from).arg(to), from, to, MovedOrder);
}

Result<void> EditorModel::SwapLevels(int a, int b) {
    return ReorderLevels(QStringLiteral("Swap Levels #%1 and #%2").arg(a).arg(b), a, b, SwappedOrder);
}

Result<void> EditorModel::ReorderLevels(const QString& step, int a, int b, std::vector<int> (*order)(int, int)) {
    // A refused pair writes nothing and reaches no command.
    if (const auto refusal = ReorderRefusal(a, b)) return OperationError{OperationError::Kind::Refused, *refusal};
    const std::vector<int> levels = order(a, b);
    auto changes = ReorderChanges(session_.File(), state_.levelMapBase, state_.levelHeaderBase, levels);
    if (!changes.ok()) return changes.error();
    auto command = std::make_unique<ReorderLevelsCommand>(writer_, step, std::move(changes.value()));
    // The level on the canvas goes with its stored bytes, so a later write
    // stores it where it now is rather than over the level moved into its place.
    const int held = document_.Source().Number();
    const auto found = std::find(levels.begin(), levels.end(), held);
    // Position i of `levels` holds the old number now stored as level i+1. For levels {1,3,2,…}
    // with level 3 on the canvas, 3 is found at index 1, so heldNow is 2.
    const int heldNow = held > 0 && found != levels.end() ? static_cast<int>(found - levels.begin()) + 1 : held;
    // When the held level keeps its number, or the document holds none, a plain push is enough: no
    // macro and no change of selection.
    if (heldNow == held) return RomWriteCommand::Push(std::move(command));
    // The write and the renumbering share one macro, so a single undo puts both back.
    auto moved = AsOneStep(step, [&]() -> Result<void> {
        if (auto written = RomWriteCommand::Push(std::move(command)); !written.ok()) return written;
        document_.Renumber(heldNow, step);
        return {};
    });
    if (!moved.ok()) return moved;
    SelectLevel(heldNow);
    emit displayRequested();
    return {};
}

Result<bool> EditorModel::ApplyChangeSet(const QString& step, std::vector<RomChange> changes) {
    // Nothing to do when the ROM holds every byte already: no backup, no step.
    const auto differs = Attempt([&] {
        for (const RomChange& change : changes)
            if (session_.ReadBytes(change.offset, change.after.size()) != change.after) return true;
        return false;
    });
    if (!differs.ok()) return differs.error();
    if (!differs.value()) return false;

    // Half-open ranges overlap when each starts before the other ends. A change of 4 bytes at
    // 0x100 touches a range starting at 0x102 of size 10, because 0x100 < 0x10C and 0x102 < 0x104.
    const auto touches = [&changes](RomOffset first, std::size_t size) {
        for (const RomChange& change : changes)
            if (change.offset < first + size && first < change.offset + change.after.size()) return true;
        return false;
    };
    const bool graphics = touches(kMetatileTable, kMetatileTableSize) || touches(kTilePatternsFirst, kTilePatternAreaSize);
    const int shown = document_.Source().Number();
    const bool shownChanged = shown > 0 && (touches(LevelMapOffset(state_.levelMapBase, shown), kLevelMapSize) ||
                                            touches(LevelHeaderOffset(state_.levelHeaderBase, shown), kLevelHeaderSize));
    // Stays empty when neither the metatile table nor the pattern area is touched, and is passed
    // empty to the command.
    ScriptChangesCommand::ShowChanged showChanged;
    if (graphics) {
        showChanged = [this]() -> Result<void> {
            auto shownAgain = ShowChangedMetatiles();
            emit patternsChanged();
            return shownAgain;
        };
    }
    auto applied = AsOneStep(step, [&]() -> Result<void> {
        auto written = RomWriteCommand::Push(
            std::make_unique<ScriptChangesCommand>(writer_, step, std::move(changes), showChanged));
        if (!written.ok() || !shownChanged) return written;
        // The canvas shows the level as the script left it, in the same step.
        auto stored = StoredLevel(session_, state_, shown, document_.Panel().ballSkip);
        if (!stored.ok()) return stored.error();
        LevelSnapshot next = std::move(stored).value();
        next.source = LevelSource::Of(shown);
        if (!(next == document_.Level())) document_.Replace(next, step);
        return {};
    });
    if (!applied.ok()) return applied.error();
    // The command's callback serves undo and redo; the first apply is shown here, once the macro
    // has closed.
    if (showChanged) {
        if (auto shownAgain = showChanged(); !shownAgain.ok()) return shownAgain.error();
    }
    emit displayRequested();
    return true;
}

Result<void> EditorModel::AsOneStep(const QString& step, const std::function<Result<void>()>& edits) {
    QUndoStack& stack = document_.UndoStack();
    stack.beginMacro(step);
    Result<void> result = edits();
    stack.endMacro();
    // The macro stands last on the stack, as one command holding the steps made.
    auto* macro = const_cast<QUndoCommand*>(stack.command(stack.count() - 1));
    // A successful macro holding no steps falls through and is dropped too, yet its ok result is
    // still returned.
    if (result.ok() && macro->childCount() > 0) return result;
    // On failure the steps already made are undone first, so the ROM and the document go back
    // before the macro is discarded.
    if (!result.ok()) macro->undo();
    // An obsolete command is taken off the stack as it is undone.
    macro->setObsolete(true);
    stack.undo();
    return result;
}

void EditorModel::Undo() { MoveThroughHistory([this] { document_.UndoStack().undo(); }); }
void EditorModel::Redo() { MoveThroughHistory([this] { document_.UndoStack().redo(); }); }

void EditorModel::MoveThroughHistory(const std::function<void()>& move) {
    // Ctrl+Z while the button is still held: the stroke so far becomes a step
    // first, and the rest of the drag a stroke of its own.
    const bool stroking = document_.InStroke();
    if (stroking) document_.EndStroke();
    move();
    if (stroking) document_.BeginStroke();
}

Result<patch::ChecksumReport> EditorModel::ReadChecksums() const {
    try {
        const std::vector<std::uint8_t> rom = session_.ReadBytes(0, session_.File().Size());
        return patch::CheckChecksums(QByteArrayView(rom.data(), static_cast<qsizetype>(rom.size())));
    } catch (const RomError& error) {
        return OperationError::FromRom(error);
    } catch (const patch::PatchError& error) {
        // Here a PatchError means the file cannot be checked and becomes a Refused error, unlike
        // Attempt, which would make it an Input error.
        return OperationError{OperationError::Kind::Refused, error.message()};
    }
}

Result<EditorModel::ChecksumFix> EditorModel::FixChecksums() {
    return FixChecksumsCommand::Run(writer_);
}

}  // namespace mossgrove
