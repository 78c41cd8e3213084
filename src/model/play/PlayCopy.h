#pragma once
// The ROM an emulator is started on to play the level being edited: a copy of
// the open ROM in which level 1's slot holds the level as the editor shows it,
// so the game starts straight into it. The ROM itself is only read.

#include "model/core/Result.h"
#include "model/level/HeaderMapping.h"
#include "model/document/LevelDocument.h"

#include <QByteArray>
#include <QString>
#include <variant>

namespace mossgrove {

class EditorModel;

namespace play {

// The level that takes level 1's place.
inline constexpr int kPlaySlot = 1;

// What level 1's slot holds when playing: the document's map and the header
// built from its panel, or the field error Write To Level would give.
struct PlaySlot {
    LevelMap map{};
    LevelHeader header;
};
Result<PlaySlot> BuildPlaySlot(const LevelDocument& document);

// The open ROM's bytes with the document's map and the header built from its
// panel (what is not written yet included) in level 1's slot, and both
// cartridge checksums fixed. A panel field that cannot be read gives the same
// error as Write To Level; a failed read of the ROM a RomAccess error.
Result<QByteArray> BuildPlayImage(const EditorModel& model);

// The name of the copy in `folder`: the ROM's own name with "-play" added, so
// an emulator keeps one save file per game and the copy is replaced each time.
QString PlayCopyPath(const QString& folder, const QString& romPath);

// Writes `image` to PlayCopyPath(folder, romPath) whole or not at all, making
// the folder when needed. Returns the copy's path, or an error naming it.
Result<QString> WritePlayCopy(const QByteArray& image, const QString& folder, const QString& romPath);

}  // namespace play
}  // namespace mossgrove
