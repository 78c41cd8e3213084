#pragma once
// The editor beneath the window: the open ROM, the level being edited, the
// rendered graphics, the current tile, and the operations on them. It shows no
// dialogs: operations return what went wrong, progress texts go to the
// ActivitySink, and views follow its signals.

#include "model/core/ActivitySink.h"
#include "model/core/EditorState.h"
#include "model/core/Result.h"
#include "model/core/RomSession.h"
#include "model/core/RomWriter.h"
#include "model/commands/FixChecksumsCommand.h"
#include "model/commands/RestoreBackupCommand.h"
#include "model/graphics/TileGraphics.h"
#include "model/document/LevelDocument.h"
#include "model/level/Characters.h"
#include "model/patch/CartridgeChecksums.h"
#include "model/patch/PatchMaker.h"
#include "model/tileart/PatternCodec.h"

#include <QObject>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace mossgrove {

class BackupStore;

class EditorModel : public QObject {
    Q_OBJECT
public:
    explicit EditorModel(ActivitySink& activity, QObject* parent = nullptr);
    ~EditorModel() override;

    ActivitySink& Activity() { return activity_; }
    // Read-only: the ROM changes through the verbs below, the level through the level verbs.
    const RomSession& Session() const { return session_; }
    const LevelDocument& Document() const { return document_; }
    TileGraphics& Graphics() { return graphics_; }
    const TileGraphics& Graphics() const { return graphics_; }
    const EditorState& State() const { return state_; }
    QUndoStack& UndoStack() { return document_.UndoStack(); }
    // Asked before a write or an undo when another program changed the bytes it
    // would write over (see RomWriter); without it such a write is refused.
    void SetOutsideChangeQuestion(RomWriter::OutsideChangeQuestion question);
    // Injected I/O faults of the ROM file, for the tests of failed reads and writes.
    void SetRomFaultHook(RomFaultHook hook);

    // From now on the first write to each opened ROM is preceded by a backup
    // in `store`; when it cannot be made, the write does not happen.
    void EnableBackups(std::unique_ptr<BackupStore> store);
    BackupStore* Backups() const { return backups_.get(); }

    // The start-up reset, run again by Close ROM: the strip narrowed to 255
    // cells and the bases. The level in memory stays as the canvas shows it, so
    // a write after opening a ROM again (or another ROM) writes what is shown.
    void Reset();
    // Opens the ROM at `path` for reading and writing; the undo history starts
    // anew. RomOpenRefusal words any outcome but Opened for the user.
    SessionOpenResult OpenRom(const QString& path);
    // Closes the ROM; the undo history goes with it, since its steps write to that file.
    void CloseRom();

    int CurrentTile() const { return state_.currentTile; }
    // Makes `tile` current and tells the tile area, also when it already was;
    // the brush then paints that one metatile.
    void SelectTile(int tile);
    // What the brush paints, its top-left cell under the pointer; its top-left
    // metatile is the current tile.
    const Stamp& CurrentStamp() const { return stamp_; }
    void SetStamp(const Stamp& stamp);
    // Asks the canvas to draw the whole level again.
    void RequestDisplay() { emit displayRequested(); }
    // The level Read and Write To Level act on (1..86); the level selector follows.
    void SelectLevel(int level);
    // The level on the canvas as the status line names it: the one the document
    // holds, or before any read and after Blank the selected one.
    int ShownLevel() const;

    // Edits of the level in memory. Each is one undo step when it changes
    // something; a stroke, from BeginStroke to EndStroke, is one step "Paint".
    // The document announces what changed.
    void BeginStroke();
    void EndStroke();
    // The brush: the current stamp (the current tile when it is one cell) with
    // its top-left cell on `cell`, clipped at the edges.
    void PaintAt(QPoint cell);
    // Sets cells as the brush does: inside a stroke they join it.
    void PaintCells(const CellEdits& cells);
    // From `cell` with the current stamp: the connected area holding its
    // metatile ("Fill"), or with `everyMatch` every cell holding it
    // ("Replace"); only inside `limit` when one is given.
    void FillAt(QPoint cell, bool everyMatch, const std::optional<QRect>& limit);
    // The cells of `area` set to metatile 0, as one step named `step` ("Cut", "Delete").
    void ClearCells(const QRect& area, const QString& step);
    // The map moved by (dx, dy) cells, wrapping round, with the characters in
    // play; one step "Shift Level <direction>".
    void ShiftLevel(int dx, int dy, const QString& direction);
    // `character` put on `cell` (panel fields and header bytes); one step
    // "Move <name>". False when it was there already.
    bool MoveCharacter(Character character, QPoint cell);
    // Clears the map: the canvas shows the built-in blank floor.
    void BlankLevel();
    // Map, header and panel replaced at once, as one step named `step`.
    void ReplaceLevel(const LevelSnapshot& level, const QString& step);
    // The header panel's values as the user types them: no undo step of their
    // own, a write or a character move takes them.
    void SetHeaderFields(const PanelValues& panel);

    // Reads of the ROM for the views and the command line; a failed read is
    // the error, never an exception.
    Result<std::vector<std::uint8_t>> StoredMaps() const;
    Result<PatternSet> StoredPatterns() const;
    Result<std::vector<std::uint8_t>> StoredMetatileTable() const;
    Result<QByteArray> WholeRom() const;
    // The 86 stored levels as the Level Overview shows them.
    Result<std::vector<QImage>> RenderOverview() const;
    // The metatile of entry `quadTiles`, drawn from the ROM's patterns (TileDecoder::PicTile).
    Result<QImage> DrawMetatile(const std::array<std::uint8_t, 4>& quadTiles);

    // Files made from the open ROM, written whole or not at all. A failed read
    // of the ROM is a RomAccess error, a file that cannot be written an Input
    // error whose message says so.
    Result<void> ExportTiles(const QString& pngPath) const;
    Result<patch::CreatedPatch> CreatePatch(const QString& originalPath, const patch::PatchTarget& target) const;
    // The patterns of `edited` that differ from the ROM's, as WritePatterns takes them.
    Result<std::vector<PatternWrite>> ChangedPatterns(const PatternSet& edited) const;

    // Renders all 256 metatiles from the ROM, then asks for the palette.
    Result<void> ReloadGraphics();
    // Reads level 1..86 into the document; a failed read changes nothing.
    Result<void> ReadLevel(int level);
    // Builds the header from the panel, then writes map and header all or nothing.
    // A field the header cannot be built from is an Input error naming it (RejectedField).
    Result<void> WriteLevel(int level);
    // Tile number `quarter` (0..3) of the current metatile's entry, read from the ROM.
    Result<std::uint8_t> ReadMetatileTile(int quarter);
    // Writes the four tile numbers of the current metatile's entry, all or nothing.
    Result<void> SaveMetatileEntry(const std::array<std::uint8_t, 4>& quadTiles);
    // What a saved metatile entry changes on screen: the graphics, the canvas, the tile area.
    Result<void> ShowChangedMetatiles();
    // After an undo or redo of a saved entry: `metatile` current again, the
    // changed metatiles shown, and `entry` (what the ROM holds) in the metatile editor.
    Result<void> ShowMetatileEntry(int metatile, const std::array<std::uint8_t, 4>& entry);

    // Writes changed tile patterns, 16 bytes each, all or nothing, as one undo
    // step named `step` (ShowChangedMetatiles then shows them everywhere).
    Result<void> WritePatterns(const QString& step, const std::vector<PatternWrite>& writes);
    // Replaces metatile `from` by `to` in all stored maps: every changed map
    // byte and nothing else in one write, and the level in memory with it, in one undo step.
    Result<void> ReplaceInAllLevels(int from, int to);
    // Replaces `from` by `to` in the level in memory, as one undo step; the cells changed.
    int ReplaceInLevel(int from, int to);

    // Moves stored level `from` to number `to`, the levels between shifting by
    // one, or swaps two stored levels: maps and headers in one write, one undo
    // step. Two equal numbers or one outside 1..86 are refused, nothing written.
    Result<void> MoveLevel(int from, int to);
    Result<void> SwapLevels(int a, int b);

    // The cartridge checksums of the open ROM, from the whole file as it is on disk.
    Result<patch::ChecksumReport> ReadChecksums() const;
    // Rewrites 0x14D..0x14F when either checksum is wrong, as one write (so with
    // the backup first) that can be undone. `written` is false when both were
    // right and nothing was written; `before` is the report before the fix and
    // `bytes` what 0x14D..0x14F hold after it.
    using ChecksumFix = mossgrove::ChecksumFix;
    Result<ChecksumFix> FixChecksums();

    // Writes the bytes of `backupPath` that differ from the ROM back into it as
    // one undoable step, after a backup of the ROM as it is now (also when this
    // session has made one already). The level in memory stays as it is.
    Result<RestoreOutcome> RestoreBackup(const QString& backupPath);

    // A script's collected writes as one write (the backup first) and one undo
    // step named `step`; bytes the ROM holds already are skipped. When the
    // level on the canvas is one whose stored bytes changed, the canvas shows
    // it as now stored, in the same step. False when nothing differed: then
    // nothing is written and no step is left.
    Result<bool> ApplyChangeSet(const QString& step, std::vector<RomChange> changes);

    // Runs `edits` as one undo step named `step`: the edits of the level and
    // the ROM writes they make join it. When `edits` fails, what it did is
    // undone, no step is left and its error is returned.
    Result<void> AsOneStep(const QString& step, const std::function<Result<void>()>& edits);

    // Undo and redo of the document's steps; a step that writes to the ROM
    // first checks that the file still holds what it left there. A failed
    // step leaves the stack where it was and is reported by undoFailed, also
    // when the stack is moved directly (QUndoStack::setIndex, the history view).
    void Undo();
    void Redo();

signals:
    void tileSelected(int tile);
    void stampChanged();
    void displayRequested();
    void levelSelected(int level);
    // The strip was rendered; the palette copies its first cells.
    void paletteRequested();
    // An undo or redo could not be done; nothing was changed.
    void undoFailed(const OperationError& error);
    // The metatile editor must show `entry` for the current metatile.
    void metatileEntryShown(const std::array<std::uint8_t, 4>& entry);
    // Tile patterns were written (or put back): pictures drawn from them follow.
    void patternsChanged();
    // A backup of the open ROM was made before its first write.
    void backupTaken(const QString& path);
    // Level `level` was read into the document, or written from it.
    void levelRead(int level);
    void levelWritten(int level);

private:
    Result<void> ReorderLevels(const QString& step, int a, int b, std::vector<int> (*order)(int, int));
    void MoveThroughHistory(const std::function<void()>& move);

    ActivitySink& activity_;
    RomSession session_;
    LevelDocument document_;
    RomWriter writer_;
    TileGraphics graphics_;
    EditorState state_;
    Stamp stamp_;
    std::unique_ptr<BackupStore> backups_;
};

}  // namespace mossgrove
