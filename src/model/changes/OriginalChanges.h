#pragma once
// What the open ROM has gained since Mossgrove first changed it: the ROM file
// as it is on disk against its original, the oldest backup of this very file
// with its size (see BackupStore::OriginalOf). Without backups, or before the
// first backup of this ROM, there is no original and nothing differs.
//
// The file on disk is compared, not the level in the editor: the original is
// a copy of the file, so only what reached the file can differ from it; a cell
// that is painted but not written has changed nothing yet.

#include "model/backup/RomChanges.h"

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>
#include <bitset>

namespace mossgrove {

class EditorModel;

class OriginalChanges : public QObject {
    Q_OBJECT
public:
    explicit OriginalChanges(EditorModel& model, QObject* parent = nullptr);

    // Compares only while something shows the result (each showing part says
    // so under its own name); unwatched it reads nothing, so the editor's own
    // file accesses stay as they are.
    void Watch(const void* watcher, bool watching);
    bool Active() const { return !watchers_.isEmpty(); }

    // Compares again. Runs by itself after every write (an undo writes too),
    // and when a ROM is opened or closed.
    void Refresh();

    // Compares with `backupPath` instead of the original from now on, until
    // another ROM is opened or this one closed; an empty path goes back to the original.
    void SetBasis(const QString& backupPath);
    // Whether the comparison is with the original, not with a chosen backup.
    bool WithOriginal() const { return basis_.isEmpty(); }

    bool HasOriginal() const { return !originalPath_.isEmpty() && !current_.isEmpty(); }
    // The backup compared with; empty when there is none.
    QString OriginalPath() const { return originalPath_; }
    // Why there is no original beyond there being no backup yet; empty otherwise.
    QString NoOriginalReason() const { return noOriginalReason_; }
    const RomChanges& Changes() const { return changes_; }
    // The cells of `level` whose map byte differs from the original.
    std::bitset<kLevelMapSize> CellsChanged(int level) const;
    // Why the last comparison could not be made; empty when it was.
    QString Error() const { return error_; }

signals:
    void changed();

private:
    void Clear();

    EditorModel& model_;
    QSet<const void*> watchers_;
    QString originalPath_;
    QByteArray original_;
    QByteArray current_;
    RomChanges changes_;
    QString error_;
    QString noOriginalReason_;
    QString basis_;
};

}  // namespace mossgrove
