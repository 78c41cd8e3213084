#pragma once
// A ROM file's own name under the program's data folder: its file name, kept
// readable, and a key from its canonical path, so two ROM files of one name in
// two folders each get a name of their own. Backups file a folder under it,
// and a write's journal a file when the ROM's own folder cannot be written.

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QString>

namespace mossgrove {

// The ROM file a path names, the same for every way of naming it (relative,
// through a link); a file that does not exist yet is named by its absolute path.
inline QString RomKeyPath(const QString& romPath) {
    if (romPath.isEmpty()) return {};
    const QFileInfo info(romPath);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// The file name of a key path; names that would climb out of a folder give none.
inline QString RomFileName(const QString& keyPath) {
    const QString name = QFileInfo(keyPath).fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return {};
    return name;
}

// "<rom file name>-<16 hex digits of the key path's SHA-256>"; empty for a path without a file name.
inline QString RomKeyName(const QString& keyPath) {
    const QString name = RomFileName(keyPath);
    if (name.isEmpty()) return {};
    const QByteArray hash = QCryptographicHash::hash(keyPath.toUtf8(), QCryptographicHash::Sha256).toHex();
    return name + QLatin1Char('-') + QString::fromLatin1(hash.left(16));
}

}  // namespace mossgrove
