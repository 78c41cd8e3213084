#pragma once
// Small file helpers shared by the suites, with or without a window.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace mossgrove::test {

// The whole file, or nothing when it cannot be read.
inline QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Texts of the window that several suites wait for.
inline const QString kLoadedStatus = QStringLiteral("Reloaded GFX from rom");
inline const QString kWrongRom = QStringLiteral("That's not the Snoopy's Magic Show rom!");

}  // namespace mossgrove::test
