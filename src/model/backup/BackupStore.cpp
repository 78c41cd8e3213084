/*
 * Takes, lists and ages out ROM backups, each folder keyed by the ROM's canonical path. Backup
 * checks the ROM, makes the folder, copies into a hidden temporary file, flushes it, renames it to
 * a timestamped name that never replaces another, syncs the folder, reads it back and compares it
 * with the ROM, labels the folder with rom-path.txt and prunes old copies. RemoveUnlessKept guards
 * delete whatever a failed step leaves behind. Listings parse names with one pattern and sort by
 * stamp, then counter. The fault hook and clock let tests fail any step or fix the names.
 */
#include "model/backup/BackupStore.h"

#include "model/core/RomKey.h"
#include "platform/File.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <span>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

namespace mossgrove {
namespace {

// Copying and comparing go 64 KiB at a time, so memory use stays the same whatever the ROM's size.
constexpr qint64 kChunkSize = 64 * 1024;
// A rename is retried only when another file took the target name; each retry picks a new name.
constexpr int kRenameAttempts = 5;

// The fields are zero-padded and run from year down to second, so comparing stamps as strings puts
// them in time order.
QString StampFormat() { return QStringLiteral("yyyy-MM-dd_HH-mm-ss"); }

// 2026-12-13_14-05-09.gb, and 2026-12-13_14-05-09-2.gb for a second one in that second.
const QRegularExpression& BackupNamePattern() {
    // The counter group takes 2 to 9 or 10 to 999999 with no leading zero, so "-1" and "-02" never
    // count as backups; "...-09-12.gb" parses as counter 12.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d{4}-\d{2}-\d{2}_\d{2}-\d{2}-\d{2})(?:-([2-9]|[1-9]\d{1,5}))?\.gb$)"));
    return pattern;
}

struct ParsedName {
    QString stamp;
    int counter;  // 1 for the name without a counter
    QString fileName;
};

std::optional<ParsedName> ParseBackupName(const QString& fileName) {
    const QRegularExpressionMatch match = BackupNamePattern().match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    const QString counter = match.captured(2);
    // toInt cannot overflow here because the pattern allows at most six digits.
    return ParsedName{match.captured(1), counter.isEmpty() ? 1 : counter.toInt(), fileName};
}

const QString kRomPathFile = QStringLiteral("rom-path.txt");

// The ROM file a folder's backups belong to, as its rom-path.txt names it; empty when it names none.
QString FolderOwner(const QString& folder) {
    QFile file(QDir(folder).filePath(kRomPathFile));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // At most 64 KiB is read; trimming drops the newline that Backup writes after the path.
    return QString::fromUtf8(file.read(64 * 1024)).trimmed();
}

qint64 FileSize(const QString& path) { return QFileInfo(path).size(); }

// Backup files in a folder, oldest first.
QStringList ListBackups(const QString& folderPath) {
    const QDir folder(folderPath);
    std::vector<ParsedName> found;
    // Symbolic links are skipped, as are files whose names fail the pattern.
    for (const QString& name : folder.entryList(QDir::Files | QDir::NoSymLinks)) {
        if (auto parsed = ParseBackupName(name))
            found.push_back(std::move(*parsed));
    }
    // The counter compares as a number, so "-10" sorts after "-9", which a plain sort by file name
    // would not give.
    std::sort(found.begin(), found.end(), [](const ParsedName& a, const ParsedName& b) {
        return std::tie(a.stamp, a.counter) < std::tie(b.stamp, b.counter);
    });
    QStringList paths;
    paths.reserve(static_cast<qsizetype>(found.size()));
    for (const ParsedName& parsed : found)
        paths.append(folder.filePath(parsed.fileName));
    return paths;
}

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

QString SystemMessage(int errorNumber) { return QString::fromLocal8Bit(std::strerror(errorNumber)); }
QString Message(const platform::Error& error) { return QString::fromStdString(error.message); }

// What an injected fault reports: the failure the seam stands in for, a
// failing disk when reading and a full one when writing.
QString SimulatedFailure(BackupStep step) { return SystemMessage(step == BackupStep::ReadSource ? EIO : ENOSPC); }

// Deletes a file we created unless the backup got as far as keeping it.
class RemoveUnlessKept {
public:
    RemoveUnlessKept() = default;
    RemoveUnlessKept(const RemoveUnlessKept&) = delete;
    RemoveUnlessKept& operator=(const RemoveUnlessKept&) = delete;
    // Any early return from Backup runs this and removes the file still tracked.
    ~RemoveUnlessKept() {
        if (!path_.isEmpty())
            QFile::remove(path_);
    }
    void Track(QString path) { path_ = std::move(path); }
    void Keep() { path_.clear(); }

private:
    QString path_;
};

// Makes a finished rename survive a power cut; a file system that cannot
// sync a folder (and Windows never does) still has the data, so a failure
// here fails nothing.
void SyncFolder(const QString& folder) { (void)platform::SyncFolder(folder.toStdString()); }

// Backup maps each outcome to a step: Different and BackupUnreadable to Verify, SourceUnreadable
// to ReadSource.
enum class Comparison { Same, Different, SourceUnreadable, BackupUnreadable };

Comparison CompareFiles(QFile& source, QFile& backup) {
    // The copy already read the source to its end, so it must be rewound before the comparison.
    if (!source.seek(0))
        return Comparison::SourceUnreadable;
    // Different sizes settle the answer without reading a byte.
    if (source.size() != backup.size())
        return Comparison::Different;
    while (true) {
        const QByteArray expected = source.read(kChunkSize);
        if (expected.isEmpty() && source.error() != QFileDevice::NoError)
            return Comparison::SourceUnreadable;
        const QByteArray actual = backup.read(kChunkSize);
        if (actual.isEmpty() && backup.error() != QFileDevice::NoError)
            return Comparison::BackupUnreadable;
        if (expected != actual)
            return Comparison::Different;
        // Both chunks are equal here, so an empty one means both files ended together with every
        // chunk matching.
        if (expected.isEmpty())
            return Comparison::Same;
    }
}

}  // namespace

BackupStore::BackupStore(QString dataFolder) : dataFolder_(std::move(dataFolder)) {}

// An empty result means there is no folder: Backups then lists nothing and Backup fails as if the
// ROM did not exist.
QString BackupStore::FolderFor(const QString& romPath) const {
    const QString folderName = RomKeyName(RomKeyPath(romPath));
    if (folderName.isEmpty())
        return {};
    return QDir(dataFolder_).filePath(QStringLiteral("backups/") + folderName);
}

QStringList BackupStore::Backups(const QString& romPath) const {
    const QString folder = FolderFor(romPath);
    if (folder.isEmpty())
        return {};
    const QString owner = FolderOwner(folder);
    // A folder labelled with another path holds none of this ROM's backups; one with no label is
    // taken as this ROM's.
    if (!owner.isEmpty() && owner != RomKeyPath(romPath))
        return {};
    return ListBackups(folder);
}

QString BackupStore::Oldest(const QString& romPath) const {
    const QStringList backups = Backups(romPath);
    return backups.isEmpty() ? QString() : backups.first();
}

BackupStore::Original BackupStore::OriginalOf(const QString& romPath) const {
    const QStringList backups = Backups(romPath);
    // The first backup, oldest first, whose size equals the ROM's current size is the one
    // returned.
    const qint64 romSize = FileSize(romPath);
    for (const QString& backup : backups) {
        if (FileSize(backup) == romSize)
            return {backup, QString()};
    }
    const QString rom = Native(RomKeyPath(romPath));
    if (!backups.isEmpty())
        return {QString(), QStringLiteral("None of the %1 backups of %2 has its size of %3 bytes, so none of them "
                                          "is a copy of this ROM file and nothing is compared.")
                               .arg(backups.size())
                               .arg(rom)
                               .arg(romSize)};
    // This message is given only when the old name-only folder holds backups of this ROM's size.
    if (!LegacyBackups(romPath).isEmpty())
        return {QString(), QStringLiteral("No backup of %1 yet. The backups in %2 were filed by the ROM's name only, "
                                          "so they may be another ROM's; File > Backups... lists them.")
                               .arg(rom, Native(LegacyFolderFor(romPath)))};
    // Empty path and empty problem: there are no backups of any kind.
    return {};
}

QDateTime BackupStore::TakenAt(const QString& backupPath) {
    const auto parsed = ParseBackupName(QFileInfo(backupPath).fileName());
    // The counter is dropped, so two backups from the same second report the same time.
    return parsed ? QDateTime::fromString(parsed->stamp, StampFormat()) : QDateTime();
}

QString BackupStore::LegacyFolderFor(const QString& romPath) const {
    const QString name = RomFileName(RomKeyPath(romPath));
    if (name.isEmpty())
        return {};
    return QDir(dataFolder_).filePath(QStringLiteral("backups/") + name);
}

QStringList BackupStore::LegacyBackups(const QString& romPath) const {
    const QString folder = LegacyFolderFor(romPath);
    // The old folder is read only when it exists as a folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    const qint64 romSize = FileSize(romPath);
    QStringList sameSize;
    for (const QString& backup : ListBackups(folder)) {
        if (FileSize(backup) == romSize)
            sameSize.append(backup);
    }
    return sameSize;
}

QString BackupStore::NewBackupName(const QString& folder) const {
    const QDateTime now = clock_ ? clock_() : QDateTime::currentDateTime();
    const QString stamp = now.toString(StampFormat());
    const QDir dir(folder);
    QString name = stamp + QStringLiteral(".gb");
    // Counters start at 2 to match the name pattern; if stamp.gb and stamp-2.gb both exist, the
    // name becomes stamp-3.gb.
    for (int counter = 2; QFileInfo::exists(dir.filePath(name)); ++counter)
        name = QStringLiteral("%1-%2.gb").arg(stamp).arg(counter);
    return dir.filePath(name);
}

BackupResult BackupStore::Backup(const QString& romPath) {
    const QString keyPath = RomKeyPath(romPath);
    const QString folder = FolderFor(romPath);
    auto failure = [&](BackupStep step, const QString& problem) {
        return BackupResult{
            QString(),
            QStringLiteral("Could not back up the ROM \"%1\" into the folder \"%2\": %3.")
                .arg(Native(romPath), Native(folder), problem),
            step};
    };

    QFile source(romPath);
    // A ROM with no key folder is reported as missing, just like one that does not exist.
    if (folder.isEmpty() || !QFileInfo::exists(romPath))
        return failure(BackupStep::ReadSource, QStringLiteral("the ROM does not exist"));
    if (!QFileInfo(romPath).isFile())
        return failure(BackupStep::ReadSource, QStringLiteral("the ROM is not a file"));
    // Injected faults are checked before the real operation, so a test fails the step whatever the
    // disk does.
    if (Fails(BackupStep::ReadSource))
        return failure(BackupStep::ReadSource, QStringLiteral("the ROM cannot be read (%1)").arg(SimulatedFailure(BackupStep::ReadSource)));
    if (!source.open(QIODevice::ReadOnly))
        return failure(BackupStep::ReadSource, QStringLiteral("the ROM cannot be read (%1)").arg(source.errorString()));

    if (Fails(BackupStep::CreateFolder))
        return failure(BackupStep::CreateFolder, QStringLiteral("the folder cannot be created (%1)").arg(SimulatedFailure(BackupStep::CreateFolder)));
    std::error_code folderError;
    std::filesystem::create_directories(QFileInfo(folder).filesystemFilePath(), folderError);
    // The isDir check catches a plain file that already has the folder's name, and reports it with
    // a message of its own.
    if (folderError || !QFileInfo(folder).isDir()) {
        const QString reason = folderError ? QString::fromLocal8Bit(folderError.message().c_str())
                                           : QStringLiteral("a file of that name is in the way");
        return failure(BackupStep::CreateFolder, QStringLiteral("the folder cannot be created (%1)").arg(reason));
    }
    // The folder says whose backups it holds, for the listing and for a person looking in.
    const QString owner = FolderOwner(folder);
    // Backing up into a folder labelled for another file is refused, so two ROMs' copies never
    // mix.
    if (!owner.isEmpty() && owner != keyPath)
        return failure(BackupStep::CreateFolder,
                       QStringLiteral("the folder holds the backups of another file, %1").arg(Native(owner)));

    // The temporary name is hidden and does not look like a backup, so a
    // listing never mistakes a half-written copy for one.
    QString tempPath;
    // The loop runs at least once because tempPath starts empty. The process id and counter keep
    // two sessions off the same temporary name.
    for (int counter = 1; tempPath.isEmpty() || QFileInfo::exists(tempPath); ++counter)
        tempPath = QDir(folder).filePath(
            QStringLiteral(".mossgrove-backup-%1-%2.part").arg(QCoreApplication::applicationPid()).arg(counter));
    RemoveUnlessKept tempGuard;
    // Written through the file layer, which can put the copy on the disk before it gets its name.
    platform::Result<platform::File> created = platform::File::Create(tempPath.toStdString());
    if (!created.ok())
        return failure(BackupStep::WriteTemp,
                       QStringLiteral("cannot create \"%1\" (%2)").arg(Native(tempPath), Message(created.error())));
    platform::File temp = std::move(created).value();
    // Tracking starts only once the file exists, so a failed create leaves nothing to remove.
    tempGuard.Track(tempPath);
    // The write offset is the sum of the chunk sizes written so far.
    std::uint64_t copied = 0;
    while (true) {
        const QByteArray chunk = source.read(kChunkSize);
        // An empty chunk means either the end of the file or a read error; only the error code
        // tells them apart.
        if (chunk.isEmpty()) {
            if (source.error() != QFileDevice::NoError)
                return failure(BackupStep::ReadSource,
                               QStringLiteral("the ROM cannot be read (%1)").arg(source.errorString()));
            break;
        }
        const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(chunk.constData()),
                                     static_cast<std::size_t>(chunk.size()));
        if (const platform::Result<void> put = temp.WriteAt(copied, bytes); !put.ok())
            return failure(BackupStep::WriteTemp,
                           QStringLiteral("writing \"%1\" failed (%2)").arg(Native(tempPath), Message(put.error())));
        copied += bytes.size();
    }
    // This fault is checked after the copy, so the temporary file exists and its guard's cleanup
    // is exercised.
    if (Fails(BackupStep::WriteTemp))
        return failure(BackupStep::WriteTemp,
                       QStringLiteral("writing \"%1\" failed (%2)").arg(Native(tempPath), SimulatedFailure(BackupStep::WriteTemp)));

    if (const platform::Result<void> flushed = temp.Flush(); !flushed.ok())
        return failure(BackupStep::Sync, QStringLiteral("saving \"%1\" to disk failed (%2)")
                                             .arg(Native(tempPath), Message(flushed.error())));
    if (Fails(BackupStep::Sync))
        return failure(BackupStep::Sync,
                       QStringLiteral("saving \"%1\" to disk failed (%2)").arg(Native(tempPath), SimulatedFailure(BackupStep::Sync)));
    // The file is closed before it is renamed.
    temp.Close();

    // QFile::rename never replaces a file, so a session that took the same
    // name a moment ago keeps its backup and this one takes the next name.
    QString backupPath = NewBackupName(folder);
    if (Fails(BackupStep::Rename))
        return failure(BackupStep::Rename, QStringLiteral("\"%1\" could not be renamed to \"%2\" (%3)")
                                               .arg(Native(tempPath), Native(backupPath), SimulatedFailure(BackupStep::Rename)));
    QFile renamed(tempPath);
    for (int attempt = 1; !renamed.rename(backupPath); ++attempt) {
        // Giving up is right when the target does not exist, since the failure was not a name
        // clash, or on the fifth failed attempt. A clash takes a fresh name and tries again.
        if (attempt == kRenameAttempts || !QFileInfo::exists(backupPath))
            return failure(BackupStep::Rename, QStringLiteral("\"%1\" could not be renamed to \"%2\" (%3)")
                                                   .arg(Native(tempPath), Native(backupPath), renamed.errorString()));
        backupPath = NewBackupName(folder);
    }
    RemoveUnlessKept backupGuard;
    // The backup is tracked before the temporary path is released, so one guard owns the file at
    // every moment; after the rename, the temporary path no longer exists.
    backupGuard.Track(backupPath);
    tempGuard.Keep();
    SyncFolder(folder);

    QFile backup(backupPath);
    if (!backup.open(QIODevice::ReadOnly))
        return failure(BackupStep::Verify, QStringLiteral("the backup \"%1\" cannot be read back (%2)")
                                               .arg(Native(backupPath), backup.errorString()));
    // An injected Verify fault reads as a mismatch, so a test exercises the same removal path.
    const Comparison comparison = Fails(BackupStep::Verify) ? Comparison::Different : CompareFiles(source, backup);
    switch (comparison) {
    case Comparison::Same:
        break;
    case Comparison::Different:
        return failure(BackupStep::Verify,
                       QStringLiteral("the backup \"%1\" does not match the ROM").arg(Native(backupPath)));
    case Comparison::SourceUnreadable:
        return failure(BackupStep::ReadSource,
                       QStringLiteral("the ROM cannot be read (%1)").arg(source.errorString()));
    case Comparison::BackupUnreadable:
        return failure(BackupStep::Verify, QStringLiteral("the backup \"%1\" cannot be read back (%2)")
                                               .arg(Native(backupPath), backup.errorString()));
    }
    backup.close();
    // Kept only after a match; any failed check returns first and the guard deletes the backup.
    backupGuard.Keep();
    // A label only: the folder's name is its key, so a label that cannot be written loses nothing.
    if (owner.isEmpty()) {
        QSaveFile ownerFile(QDir(folder).filePath(kRomPathFile));
        // QSaveFile replaces the label whole or not at all; a failure here is ignored.
        if (ownerFile.open(QIODevice::WriteOnly) && ownerFile.write(keyPath.toUtf8() + '\n') > 0)
            ownerFile.commit();
    }

    // Pruning runs only after the new backup has been verified and kept.
    ApplyRetention(romPath, backupPath);
    return BackupResult{backupPath, QString(), std::nullopt};
}

void BackupStore::ApplyRetention(const QString& romPath, const QString& newBackup) const {
    // Index 0 is the ROM before Mossgrove first changed it: always kept, and so
    // is the original of the file as it is now, when that is a later one. The
    // backup just made is kept too, even when a clock set back names it older.
    const QStringList backups = Backups(romPath);
    const QString original = OriginalOf(romPath).path;
    // Index 0 is skipped, and the bound leaves the newest kSessionsKept. With 25 backups, indices
    // 1 to 4 are candidates; with 21 or fewer, nothing is removed.
    for (qsizetype i = 1; i < backups.size() - kSessionsKept; ++i) {
        if (backups[i] != newBackup && backups[i] != original)
            QFile::remove(backups[i]);
    }
}

BackupResult SessionBackup::EnsureTaken(BackupStore& store) {
    if (IsTaken())
        return BackupResult{backupPath_, QString(), std::nullopt};
    BackupResult result = store.Backup(romPath_);
    if (result.ok())
        backupPath_ = result.path;
    return result;
}

}  // namespace mossgrove
