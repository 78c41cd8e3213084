/*
 * Builds one summary per backup for a listing: first this ROM's own backups, then the same-size
 * ones in the old name-only folder. Each summary records the path, the time parsed from the name,
 * the size, whether it is the original, whether it was filed by name only, and how many bytes
 * differ from the given ROM contents.
 */
#include "model/backup/BackupSummary.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace mossgrove {

qint64 CountDifferingBytes(QByteArrayView a, QByteArrayView b) {
    const qsizetype common = std::min(a.size(), b.size());
    // Extra length counts as differing bytes. With 10 and 12 bytes and one mismatch among the
    // common 10, the count is 2 + 1 = 3.
    qint64 differing = std::max(a.size(), b.size()) - common;
    for (qsizetype i = 0; i < common; ++i) differing += a[i] != b[i];
    return differing;
}

std::vector<BackupSummary> SummarizeBackups(const BackupStore& store, const QString& romPath, QByteArrayView rom) {
    const QString original = store.OriginalOf(romPath).path;
    std::vector<BackupSummary> summaries;
    const auto add = [&](const QString& path, bool filedByNameOnly) {
        BackupSummary summary;
        summary.path = path;
        summary.taken = BackupStore::TakenAt(path);
        summary.size = QFileInfo(path).size();
        summary.original = path == original;
        summary.filedByNameOnly = filedByNameOnly;
        QFile file(path);
        // A backup that cannot be opened keeps its default difference count.
        if (file.open(QIODevice::ReadOnly)) summary.bytesDiffering = CountDifferingBytes(file.readAll(), rom);
        summaries.push_back(std::move(summary));
    };
    for (const QString& path : store.Backups(romPath)) add(path, false);
    for (const QString& path : store.LegacyBackups(romPath)) add(path, true);
    return summaries;
}

}  // namespace mossgrove
