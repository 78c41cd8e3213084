#pragma once
// What every front door does with an open ROM session, without undo: the
// window's model and the command line call these instead of wiring the
// backup or reading and writing files on their own. Failures come back as
// Results; nothing here throws.

#include "model/core/Result.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace mossgrove {

class BackupStore;
class RomSession;

// Backs the ROM up before the session's first write, in the store `store`
// gives at that moment (none: no backup), and tells `taken` where it went.
// A backup that fails refuses the write with its reason.
void GuardWithBackup(RomSession& session, std::function<BackupStore*()> store,
                     std::function<void(const QString& backupPath)> taken);

// The whole ROM as it is on the disk now.
Result<QByteArray> ReadWholeRom(const RomSession& session);

// Writes a file the user asked for (an export, a patch) whole or not at all.
Result<void> WriteOutputFile(const QString& path, const QByteArray& bytes);

}  // namespace mossgrove
