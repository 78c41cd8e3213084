#pragma once
// What the Backups window lists for a ROM: each of its backups with when it was
// taken, its size and how many bytes differ from the ROM now, its own ones
// first and then those an earlier version filed under the ROM's name only.

#include "model/backup/BackupStore.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <vector>

namespace mossgrove {

struct BackupSummary {
    QString path;
    QDateTime taken;
    qint64 size = 0;
    qint64 bytesDiffering = -1;  // -1: the backup cannot be read
    bool original = false;       // the ROM's original (BackupStore::OriginalOf)
    bool filedByNameOnly = false;
};

// Bytes at the same offset that differ; a byte only one of them has counts too.
qint64 CountDifferingBytes(QByteArrayView a, QByteArrayView b);

// `rom` is the ROM file's bytes as they are now.
std::vector<BackupSummary> SummarizeBackups(const BackupStore& store, const QString& romPath, QByteArrayView rom);

}  // namespace mossgrove
