/*
 * Installs a first-write guard on a session that backs the ROM up first, reads the whole ROM into
 * a byte array, and writes an output file atomically. The read and the write run inside Attempt,
 * which hands their outcome back as a Result.
 */
#include "model/SessionVerbs.h"

#include "model/Attempt.h"
#include "model/backup/BackupStore.h"
#include "model/core/RomSession.h"
#include "model/patch/AtomicFile.h"

#include <utility>
#include <vector>

namespace mossgrove {

void GuardWithBackup(RomSession& session, std::function<BackupStore*()> store,
                     std::function<void(const QString& backupPath)> taken) {
    session.SetFirstWriteGuard(
        [store = std::move(store), taken = std::move(taken)](const QString& romPath) -> std::optional<QString> {
            // The store is looked up only when the first write happens, so the store in use at
            // that moment is the one that counts.
            BackupStore* backups = store();
            if (!backups) return std::nullopt;
            const BackupResult backup = backups->Backup(romPath);
            if (!backup.ok()) return backup.error;
            // Reached only after a successful backup, so `taken` never hears of a failed one.
            taken(backup.path);
            return std::nullopt;
        });
}

Result<QByteArray> ReadWholeRom(const RomSession& session) {
    return Attempt([&session] {
        // Reads from offset 0 for the file's current size, which is the whole ROM as it stands.
        const std::vector<std::uint8_t> bytes = session.ReadBytes(0, session.File().Size());
        return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    });
}

Result<void> WriteOutputFile(const QString& path, const QByteArray& bytes) {
    return Attempt([&] { patch::WriteFileAtomically(path, bytes); });
}

}  // namespace mossgrove
