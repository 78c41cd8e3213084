#include "model/EditorModel.h"

#include "model/backup/BackupStore.h"
#include "model/patch/PatchError.h"

#include <QUndoCommand>

namespace mossgrove {

namespace {

// Writes each change's bytes (`after`, or `before` when going back), one byte per access.
void WriteChangeBytes(RomFile& rom, const std::vector<RomChange>& changes, bool forward,
                      const std::function<void(std::size_t, std::size_t)>& afterByte = {}) {
    for (std::size_t c = 0; c < changes.size(); ++c) {
        const auto& bytes = forward ? changes[c].after : changes[c].before;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            rom.WriteByte(changes[c].offset + static_cast<RomOffset>(i), bytes[i]);
            if (afterByte) afterByte(c, i);
        }
    }
}

}  // namespace

// A write to the ROM as an undo step. Undo writes the earlier bytes back and
// redo writes the new ones again, each only if the file still holds what the
// step left there. The first redo, run by push(), finds the write done.
class RomStep : public QUndoCommand {
public:
    RomStep(EditorModel& model, const QString& text, std::vector<RomChange> changes, bool reloadsGraphics,
            std::optional<std::pair<LevelHeader, LevelHeader>> header)
        : QUndoCommand(text),
          model_(model),
          changes_(std::move(changes)),
          reloadsGraphics_(reloadsGraphics),
          header_(std::move(header)) {}

    void undo() override { Apply(false); }
    void redo() override {
        if (first_) {
            first_ = false;
            return;
        }
        Apply(true);
    }

private:
    void Apply(bool forward) {
        if (model_.document_.StepsSuspended()) return;
        if (!model_.ApplyRomChanges(text(), changes_, forward, Position(), reloadsGraphics_)) return;
        if (header_) {
            model_.document_.SetHeader(forward ? header_->second : header_->first);
            model_.RequestDisplay();
        }
    }

    int Position() const {
        const QUndoStack& stack = model_.document_.UndoStack();
        for (int i = 0; i < stack.count(); ++i)
            if (stack.command(i) == this) return i;
        return -1;
    }

    EditorModel& model_;
    std::vector<RomChange> changes_;
    bool reloadsGraphics_;
    std::optional<std::pair<LevelHeader, LevelHeader>> header_;
    bool first_ = true;
};

EditorModel::EditorModel(ActivitySink& activity, QObject* parent)
    : QObject(parent), activity_(activity), graphics_(session_.File(), kNarrowStripWidth) {
    connect(&document_, &LevelDocument::restored, this, &EditorModel::RequestDisplay);
    connect(&document_.UndoStack(), &QUndoStack::indexChanged, this, &EditorModel::AfterStackMove);
    // The history's steps write to one file: it ends with that file.
    connect(&session_, &RomSession::opened, &document_.UndoStack(), &QUndoStack::clear);
    connect(&session_, &RomSession::closed, &document_.UndoStack(), &QUndoStack::clear);
    session_.SetFirstWriteGuard([this](const QString& romPath) -> std::optional<QString> {
        if (!backups_) return std::nullopt;
        const BackupResult backup = backups_->Backup(romPath);
        if (!backup.ok()) return backup.error;
        emit backupTaken(backup.path);
        return std::nullopt;
    });
}

void EditorModel::EnableBackups(std::unique_ptr<BackupStore> store) { backups_ = std::move(store); }

EditorModel::~EditorModel() {
    // The commands refer to the model; let them go while it is whole.
    document_.UndoStack().clear();
}

void EditorModel::Reset() {
    graphics_.SetStripWidth(kNarrowStripWidth);
    state_.levelMapBase = kLevelMapTable;
    state_.levelHeaderBase = kLevelHeaderTable;
    document_.ResetMap();
}

void EditorModel::CloseRom() {
    session_.Close();
    document_.UndoStack().clear();
}

void EditorModel::SelectTile(int tile) {
    state_.currentTile = static_cast<std::int16_t>(tile);
    stamp_ = Stamp(static_cast<std::uint8_t>(tile));
    emit tileSelected(tile);
    emit stampChanged();
}

void EditorModel::SetStamp(const Stamp& stamp) {
    // The tile area follows the top-left metatile; moving its scroll bar picks
    // a single tile on the way, so the stamp is taken after.
    SelectTile(stamp.TopLeft());
    stamp_ = stamp;
    emit stampChanged();
}

std::optional<OperationError> EditorModel::ReloadGraphics() {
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
    return std::nullopt;
}

std::optional<OperationError> EditorModel::ReadLevel(int level) {
    activity_.SetStatus(QStringLiteral("Reading Level %1 ...").arg(level));
    const RomOffset mapOffset = LevelMapOffset(state_.levelMapBase, level);
    activity_.AppendLog(
        QStringLiteral("Reading level from address $%1. ").arg(QString::number(mapOffset + 1, 16).toUpper()));

    // Read into locals, so a failed read leaves the level in memory as it was.
    LevelSnapshot next;
    try {
        next.map = ReadLevelMap(session_.File(), state_.levelMapBase, level);
        next.header = ReadLevelHeader(session_.File(), state_.levelHeaderBase, level);
    } catch (const RomError& error) {
        return OperationError::FromRom(error);
    }
    next.panel = PanelFromHeader(next.header, document_.Panel().ballSkip);
    document_.Replace(next, QStringLiteral("Read Level #%1").arg(level));
    activity_.AppendLog(QStringLiteral("Done. "));
    emit displayRequested();
    return std::nullopt;
}

EditorModel::WriteOutcome EditorModel::WriteLevel(int level) {
    activity_.SetStatus(QStringLiteral("Writing level %1 to rom...").arg(state_.selectedLevel));

    // Every field is read before the first byte goes out, so bad input writes nothing.
    const auto built = HeaderFromPanel(document_.Panel(), document_.Header());
    if (const auto* rejected = std::get_if<FieldError>(&built)) {
        activity_.SetStatus(QStringLiteral("Level %1 not written.").arg(level));
        return *rejected;
    }
    const LevelHeader& header = std::get<LevelHeader>(built);
    const LevelMap map = document_.Map();
    const RomOffset mapOffset = LevelMapOffset(state_.levelMapBase, level);
    const RomOffset headerOffset = LevelHeaderOffset(state_.levelHeaderBase, level);

    std::vector<RomChange> changes = {
        {mapOffset, {}, std::vector<std::uint8_t>(map.begin(), map.end())},
        {headerOffset, {}, std::vector<std::uint8_t>(header.bytes.begin(), header.bytes.end())},
    };
    // The log counts the map's bytes as they go out.
    const auto logMapByte = [this](std::size_t change, std::size_t byte) {
        if (change == 0) activity_.AppendLog(QStringLiteral("B%1 ").arg(byte + 1));
    };
    if (auto error = WriteRomChanges(QStringLiteral("Write To Level #%1").arg(level), std::move(changes), false,
                                     std::pair(document_.Header(), header), logMapByte))
        return *error;
    // The sprites follow the header as last read or written.
    document_.SetHeader(header);
    activity_.AppendLog(QStringLiteral("Done. "));
    emit displayRequested();
    return std::monostate{};
}

std::variant<std::uint8_t, OperationError> EditorModel::ReadMetatileTile(int quarter) {
    try {
        const std::uint8_t tile =
            session_.File().ReadByte(MetatileOffset(state_.currentTile) + static_cast<RomOffset>(quarter));
        state_.quadTiles[quarter] = tile;
        return tile;
    } catch (const RomError& error) {
        return OperationError::FromRom(error);
    }
}

std::optional<OperationError> EditorModel::SaveMetatileEntry(const std::array<std::uint8_t, 4>& quadTiles) {
    const RomOffset offset = MetatileOffset(state_.currentTile);
    state_.quadTiles = quadTiles;
    return WriteRomChanges(QStringLiteral("Save Selected Tile"),
                           {{offset, {}, std::vector<std::uint8_t>(quadTiles.begin(), quadTiles.end())}}, true);
}

std::optional<OperationError> EditorModel::ShowChangedMetatiles() {
    if (auto error = ReloadGraphics()) return error;
    emit displayRequested();
    SelectTile(state_.currentTile);
    return std::nullopt;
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

std::variant<patch::ChecksumReport, OperationError> EditorModel::ReadChecksums() const {
    try {
        const std::vector<std::uint8_t> rom = session_.ReadBytes(0, session_.File().Size());
        return patch::CheckChecksums(QByteArrayView(rom.data(), static_cast<qsizetype>(rom.size())));
    } catch (const RomError& error) {
        return OperationError::FromRom(error);
    } catch (const patch::PatchError& error) {
        return OperationError{OperationError::Kind::Refused, error.message()};
    }
}

std::variant<EditorModel::ChecksumFix, OperationError> EditorModel::FixChecksums() {
    std::vector<std::uint8_t> rom;
    try {
        rom = session_.ReadBytes(0, session_.File().Size());
    } catch (const RomError& error) {
        return OperationError::FromRom(error);
    }
    const QByteArrayView image(rom.data(), static_cast<qsizetype>(rom.size()));
    ChecksumFix fix;
    try {
        fix.before = patch::CheckChecksums(image);
        fix.bytes = patch::FixedChecksumBytes(image);
    } catch (const patch::PatchError& error) {
        return OperationError{OperationError::Kind::Refused, error.message()};
    }
    if (fix.before.headerOk() && fix.before.globalOk()) return fix;
    const auto offset = static_cast<RomOffset>(patch::kHeaderChecksumOffset);
    if (auto error = WriteRomChanges(QStringLiteral("Fix Checksums"), {{offset, {}, {fix.bytes.begin(), fix.bytes.end()}}}))
        return *error;
    fix.written = true;
    return fix;
}

std::optional<OperationError> EditorModel::WriteRomChanges(
    const QString& step, std::vector<RomChange> changes, bool reloadsGraphics,
    std::optional<std::pair<LevelHeader, LevelHeader>> header,
    const std::function<void(std::size_t change, std::size_t byte)>& afterByte) {
    std::vector<RomRange> ranges;
    for (const RomChange& change : changes) ranges.push_back({change.offset, change.after.size()});
    std::vector<std::vector<std::uint8_t>> before;
    if (auto error = session_.Write(
            ranges, [&](RomFile& rom) { WriteChangeBytes(rom, changes, true, afterByte); }, &before))
        return error;
    for (std::size_t i = 0; i < changes.size(); ++i) changes[i].before = std::move(before[i]);
    document_.UndoStack().push(new RomStep(*this, step, std::move(changes), reloadsGraphics, std::move(header)));
    return std::nullopt;
}


bool EditorModel::ApplyRomChanges(const QString& step, const std::vector<RomChange>& changes, bool forward,
                                  int position, bool reloadsGraphics) {
    const auto fail = [&](OperationError error) {
        failure_ = std::move(error);
        // Undo of step k failed: the stack must stand after it again; redo failed: before it.
        restoreIndex_ = forward ? position : position + 1;
        document_.SuspendSteps(true);
        return false;
    };
    if (!session_.IsOpen())
        return fail({OperationError::Kind::Refused, QStringLiteral("No ROM is open, so \"%1\" cannot be %2.")
                                                        .arg(step, forward ? QStringLiteral("redone") : QStringLiteral("undone"))});
    std::vector<RomRange> ranges;
    try {
        for (const RomChange& change : changes) {
            const auto& expected = forward ? change.before : change.after;
            if (session_.ReadBytes(change.offset, expected.size()) != expected)
                return fail({OperationError::Kind::Refused,
                             QStringLiteral("\"%1\" cannot be %2: the bytes it changed in %3 are no longer what "
                                            "Mossgrove left there, so another program has changed the file since. "
                                            "Nothing was changed.")
                                 .arg(step, forward ? QStringLiteral("redone") : QStringLiteral("undone"),
                                      session_.OpenPath())});
            ranges.push_back({change.offset, expected.size()});
        }
    } catch (const RomError& error) {
        return fail(OperationError::FromRom(error));
    }
    if (auto error = session_.Write(ranges, [&](RomFile& rom) { WriteChangeBytes(rom, changes, forward); }))
        return fail(*error);
    if (reloadsGraphics) {
        if (auto error = ShowChangedMetatiles()) {
            // The bytes are back; only the picture could not follow. Say so, keep the step.
            emit undoFailed(*error);
        }
    }
    return true;
}

void EditorModel::AfterStackMove() {
    if (!failure_ || unwinding_) return;
    // Put the stack back where the failed step stands, changing nothing on the way.
    unwinding_ = true;
    document_.UndoStack().setIndex(restoreIndex_);
    unwinding_ = false;
    document_.SuspendSteps(false);
    const OperationError error = *failure_;
    failure_.reset();
    emit undoFailed(error);
}

}  // namespace mossgrove
