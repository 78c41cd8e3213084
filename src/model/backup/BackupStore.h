#pragma once
// Copies of a ROM taken before the editor first writes to it, kept under the
// program's data folder as <data>/backups/<rom file name>-<key>/<local date-time>.gb,
// where the key is a hash of the ROM's canonical path: two ROM files of the
// same name in two folders each have a folder of their own. Each folder also
// holds rom-path.txt, naming the ROM file its backups belong to.
//
// The oldest copy is the ROM as it was before Mossgrove first changed it and is
// never deleted; of the others, the newest kSessionsKept stay.
//
// Earlier versions filed backups under the file name alone
// (<data>/backups/<rom file name>/). Those folders are still read, but since
// any ROM of that name may have filled them, their backups are only offered
// (LegacyBackups), never taken as a ROM's original, and never deleted.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace mossgrove {

// The steps of taking a backup, in order; the fault hook can fail any of them.
enum class BackupStep {
    ReadSource,    // open and read the ROM
    CreateFolder,  // <data>/backups/<rom file name>
    WriteTemp,     // create the temporary file and copy the bytes into it
    Sync,          // put the temporary file on the disk
    Rename,        // give the temporary file its final name
    Verify,        // read the backup back and compare it with the ROM
};

struct BackupResult {
    QString path;   // the new backup; empty when it failed
    QString error;  // what went wrong and where, for the user; empty on success
    std::optional<BackupStep> failedStep;

    bool ok() const { return error.isEmpty(); }
};

class BackupStore {
public:
    // Test seams. A fault hook returning true makes that step fail as if the
    // disk were full; the clock names the backups.
    using FaultHook = std::function<bool(BackupStep step)>;
    using Clock = std::function<QDateTime()>;

    static constexpr int kSessionsKept = 20;

    explicit BackupStore(QString dataFolder);

    // Copies the whole file at romPath into a new backup, then applies the
    // retention rule. On failure nothing of this backup is left on disk and the
    // ROM is not touched.
    BackupResult Backup(const QString& romPath);

    // The backups of the ROM file at romPath, oldest first. Files in its
    // folder whose names are not ours are ignored; a folder whose
    // rom-path.txt names another file holds none of this ROM's.
    QStringList Backups(const QString& romPath) const;
    // The first backup of that ROM, or an empty string when there is none.
    QString Oldest(const QString& romPath) const;
    // <data>/backups/<rom file name>-<key of its canonical path>
    QString FolderFor(const QString& romPath) const;

    // The backup that stands for the ROM as it was before Mossgrove first
    // changed it: the oldest of this ROM's own backups that has the ROM's
    // size now. `problem` says why there is none, for the user.
    struct Original {
        QString path;
        QString problem;
    };
    Original OriginalOf(const QString& romPath) const;

    // <data>/backups/<rom file name>, where earlier versions filed backups.
    QString LegacyFolderFor(const QString& romPath) const;
    // The backups there that may be this ROM's: those of its size, oldest first.
    QStringList LegacyBackups(const QString& romPath) const;

    // When a backup was taken, from its name; invalid for a name that is not a backup's.
    static QDateTime TakenAt(const QString& backupPath);

    void setFaultHook(FaultHook hook) { faultHook_ = std::move(hook); }
    void setClock(Clock clock) { clock_ = std::move(clock); }

private:
    bool Fails(BackupStep step) const { return faultHook_ && faultHook_(step); }
    QString NewBackupName(const QString& folder) const;
    void ApplyRetention(const QString& romPath, const QString& newBackup) const;

    QString dataFolder_;
    FaultHook faultHook_;
    Clock clock_;
};

// A session takes at most one backup of a ROM: the first write after opening it.
// Keep one of these per opened ROM and call EnsureTaken before every write; only
// the first successful call copies. A failed backup is not remembered, so the
// next write tries again (and the editor writes nothing until one succeeds).
class SessionBackup {
public:
    explicit SessionBackup(QString romPath) : romPath_(std::move(romPath)) {}

    BackupResult EnsureTaken(BackupStore& store);
    bool IsTaken() const { return !backupPath_.isEmpty(); }
    const QString& BackupPath() const { return backupPath_; }
    const QString& RomPath() const { return romPath_; }

private:
    QString romPath_;
    QString backupPath_;
};

}  // namespace mossgrove
