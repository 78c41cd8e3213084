#include "model/EditorModel.h"

#include "model/backup/BackupStore.h"
#include "model/patch/PatchError.h"

#include "model/commands/SaveMetatileEntryCommand.h"
#include "model/commands/WriteLevelCommand.h"

namespace mossgrove {

EditorModel::EditorModel(ActivitySink& activity, QObject* parent)
    : QObject(parent),
      activity_(activity),
      writer_(session_, document_.UndoStack(), [this](bool suspended) { document_.SuspendSteps(suspended); }),
      graphics_(session_.File(), kNarrowStripWidth) {
    connect(&document_, &LevelDocument::restored, this, &EditorModel::RequestDisplay);
    connect(&document_, &LevelDocument::writeRestored, this, &EditorModel::RequestDisplay);
    connect(&writer_, &RomWriter::undoFailed, this, &EditorModel::undoFailed);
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
    state_.cellSize = kCellSize;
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
    emit tileSelected(tile);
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
    document_.Read(std::move(next), level);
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

    // The log counts the map's bytes as they go out.
    const auto logMapByte = [this](std::size_t change, std::size_t byte) {
        if (change == WriteLevelCommand::kMapChange) activity_.AppendLog(QStringLiteral("B%1 ").arg(byte + 1));
    };
    if (auto error = RomWriteCommand::Push(
            std::make_unique<WriteLevelCommand>(writer_, document_, level, mapOffset, headerOffset, map,
                                                WriteLevelCommand::Held{document_.Header(), document_.Source()},
                                                WriteLevelCommand::Held{header, LevelSource::Of(level)}),
            logMapByte))
        return *error;
    // The sprites follow the header as last read or written.
    document_.SetWritten(header, level);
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
    state_.quadTiles = quadTiles;
    return RomWriteCommand::Push(std::make_unique<SaveMetatileEntryCommand>(writer_, state_.currentTile, quadTiles,
                                                                            [this] { return ShowChangedMetatiles(); }));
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
    return FixChecksumsCommand::Run(writer_);
}

}  // namespace mossgrove
