#pragma once
// Files we create (patches, backups, exports) reach the disk whole or not at all.

#include <QByteArray>
#include <QString>

namespace mossgrove::patch {

// Writes under a temporary name, flushes and renames it over `path`. Throws
// PatchError naming the path and the reason; then no file is left behind and an
// existing file at `path` keeps its old contents.
void WriteFileAtomically(const QString& path, const QByteArray& bytes);

}  // namespace mossgrove::patch
