/*
 * Writes a whole byte array to a path through QSaveFile and turns each failure into a PatchError
 * that names the path and the reason.
 */
#include "model/patch/AtomicFile.h"

#include "model/patch/PatchError.h"

#include <QDir>
#include <QSaveFile>

namespace mossgrove::patch {

namespace {

PatchError WriteFailed(const QString& path, const QString& reason) {
    return PatchError(QStringLiteral("Could not write \"%1\": %2").arg(QDir::toNativeSeparators(path), reason));
}

}  // namespace

void WriteFileAtomically(const QString& path, const QByteArray& bytes) {
    // An unfinished QSaveFile removes its temporary file when it goes out of scope.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw WriteFailed(path, file.errorString());
    if (file.write(bytes) != bytes.size()) {
        // The reason is taken before cancelWriting, so the message reports the failed write.
        const QString reason = file.errorString();
        file.cancelWriting();
        throw WriteFailed(path, reason);
    }
    // Only a successful commit puts the new contents at path.
    if (!file.commit())
        throw WriteFailed(path, file.errorString());
}

}  // namespace mossgrove::patch
