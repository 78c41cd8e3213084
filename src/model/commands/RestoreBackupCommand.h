#pragma once
// Restore: the bytes of a backup that differ from the ROM written back into it,
// as one all-or-nothing step. Undo puts the ROM's bytes of before the restore
// back; undo and redo show the metatiles and the level again.

#include "model/commands/RomWriteCommand.h"

#include <QByteArrayView>
#include <functional>
#include <variant>

namespace mossgrove {

struct RestoreOutcome {
    qint64 bytesChanged = 0;  // 0: the ROM held the backup's bytes already; nothing was written
};

class RestoreBackupCommand final : public RomWriteCommand {
public:
    using ShowRestored = std::function<Result<void>()>;
    RestoreBackupCommand(RomWriter& writer, std::vector<RomChange> changes, ShowRestored showRestored)
        : RomWriteCommand(writer, QStringLiteral("Restore Backup"), std::move(changes)),
          showRestored_(std::move(showRestored)) {}

    // The runs of bytes where `backup` differs from `rom`, as changes that write
    // the backup's bytes; runs a few bytes apart are joined into one. The two
    // must have the same size.
    static std::vector<RomChange> Differences(QByteArrayView rom, QByteArrayView backup);

    // Reads the backup and the whole open ROM and writes back what differs.
    // A backup of another size is refused: it is not a copy of this file.
    static Result<RestoreOutcome> Run(RomWriter& writer, const QString& backupPath, ShowRestored showRestored);

protected:
    void Follow(bool) override {
        if (auto shown = showRestored_(); !shown.ok()) Writer().ReportFailure(shown.error());
    }

private:
    ShowRestored showRestored_;
};

}  // namespace mossgrove
