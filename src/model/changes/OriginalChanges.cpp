/*
 * Keeps a comparison between the open ROM on disk and a backup: the store's original, or a path
 * set with SetBasis. Session signals drive it: opening or closing resets the basis, and each
 * finished write refreshes. Refresh clears the old result, picks the backup, rereads it only when
 * its path changed, then reads the whole ROM and compares it. Every path through Refresh ends by
 * emitting changed().
 */
#include "model/changes/OriginalChanges.h"

#include "model/EditorModel.h"
#include "model/backup/BackupStore.h"

#include <QFile>
#include <span>

namespace mossgrove {

OriginalChanges::OriginalChanges(EditorModel& model, QObject* parent) : QObject(parent), model_(model) {
    const RomSession& session = model_.Session();
    // SetBasis also calls Refresh, so a new ROM is compared at once.
    connect(&session, &RomSession::opened, this, [this] { SetBasis({}); });
    connect(&session, &RomSession::closed, this, [this] { SetBasis({}); });
    connect(&session, &RomSession::writeFinished, this, &OriginalChanges::Refresh);
}

// Watchers count by pointer identity only, and inserting the same one twice counts once; Refresh
// runs only when the set goes from empty to non-empty or back.
void OriginalChanges::Watch(const void* watcher, bool watching) {
    const bool wasActive = Active();
    if (watching)
        watchers_.insert(watcher);
    else
        watchers_.remove(watcher);
    if (Active() != wasActive) Refresh();
}

void OriginalChanges::SetBasis(const QString& backupPath) {
    basis_ = backupPath;
    Refresh();
}

void OriginalChanges::Clear() {
    noOriginalReason_.clear();
    current_.clear();
    changes_ = {};
    error_.clear();
}

void OriginalChanges::Refresh() {
    Clear();
    const RomSession& session = model_.Session();
    const BackupStore* store = model_.Backups();
    BackupStore::Original original;
    // A chosen basis wins over the store's original; when inactive or closed, the path stays
    // empty, which drops the cached backup.
    if (Active() && session.IsOpen() && !basis_.isEmpty())
        original.path = basis_;
    else if (Active() && session.IsOpen() && store)
        original = store->OriginalOf(session.OpenPath());
    noOriginalReason_ = original.problem;
    const QString oldest = original.path;
    // An unchanged path keeps the bytes already in original_, so writes do not reread the backup.
    if (oldest != originalPath_) {
        // Cleared before reading, so a failed open leaves no stale original behind.
        originalPath_.clear();
        original_.clear();
        if (!oldest.isEmpty()) {
            // A backup is never changed once written, so one read serves every comparison.
            QFile file(oldest);
            if (!file.open(QIODevice::ReadOnly)) {
                error_ = QStringLiteral("Mossgrove could not read the backup %1: %2").arg(oldest, file.errorString());
                emit changed();
                return;
            }
            original_ = file.readAll();
            originalPath_ = oldest;
        }
    }
    // No backup to compare with: listeners are told and the result stays empty.
    if (originalPath_.isEmpty()) {
        emit changed();
        return;
    }
    try {
        const RomFile& rom = session.File();
        // Left uninitialised because ReadBytes fills all rom.Size() bytes.
        QByteArray current(static_cast<qsizetype>(rom.Size()), Qt::Uninitialized);
        rom.ReadBytes(0, std::span(reinterpret_cast<std::uint8_t*>(current.data()), static_cast<std::size_t>(current.size())));
        // Assigned only after a successful read; on failure current_ stays empty, so HasOriginal
        // is false.
        current_ = std::move(current);
    } catch (const RomError& error) {
        error_ = QString::fromStdString(error.what());
        emit changed();
        return;
    }
    changes_ = CompareRoms(original_, current_);
    emit changed();
}

std::bitset<kLevelMapSize> OriginalChanges::CellsChanged(int level) const {
    // Without both images every bit is clear.
    if (!HasOriginal()) return {};
    return ChangedCells(original_, current_, level);
}

}  // namespace mossgrove
