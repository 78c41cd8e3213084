#pragma once
// The one reader and writer of whole files the suites use, with or without a
// window, and texts of the window that several suites wait for.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace mossgrove::test {

// The whole file; a file that cannot be read comes back as a text saying so,
// never as bytes it might be expected to hold (an empty file reads as empty).
inline QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable: ") + QFile::encodeName(path) + '>';
}

// Replaces the file's contents with `bytes`, creating it; false when that fails.
[[nodiscard]] inline bool WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
}

// Texts of the window that several suites wait for.
inline const QString kLoadedStatus = QStringLiteral("Reloaded GFX from rom");
inline const QString kWrongRom = QStringLiteral("That's not the Snoopy's Magic Show rom!");

}  // namespace mossgrove::test
