#pragma once
// The catalogue of edits: every kind of change the editor can undo has a
// command class of its own in this folder (one per file) and an id here,
// returned by its QUndoCommand::id(). A new edit adds its file and one line.

namespace mossgrove {

enum CommandId : int {
    // Edits of the level in memory.
    ID_PaintCells = 0,
    ID_ReplaceLevel,
    ID_ReadLevel,
    ID_BlankLevel,
    // Writes to the ROM file.
    ID_WriteLevel,
    ID_SaveMetatileEntry,
    ID_FixChecksums,
};

}  // namespace mossgrove
