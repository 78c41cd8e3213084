#pragma once
// Notices when another program changes, replaces or removes the open ROM file.
// The editor's own writes do not count: after each of them (and after the
// open) the watcher records what the file holds, and a notification only
// counts when the file then holds something else. Notifications arrive late
// and in bursts, so the file is looked at once things have settled.

#include "model/core/RomSession.h"
#include "platform/File.h"

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>

namespace mossgrove {

class RomWatcher : public QObject {
    Q_OBJECT
public:
    explicit RomWatcher(const RomSession& session, QObject* parent = nullptr);

    // What is being watched: the absolute path of the open ROM, empty when none is open.
    QString WatchedPath() const { return path_; }

    // How long to wait after a notification before looking, and how many times
    // to look again for a file that is missing (some programs save by deleting first).
    static constexpr int kSettleMs = 150;
    static constexpr int kMissingLooks = 6;

signals:
    // The open file holds other bytes than Mossgrove left there.
    void changedOutside(const QString& path);
    // The path now names another file; the session still has the old one open.
    void replaced(const QString& path);
    // The path names no file any more; the session still has the old one open.
    void removed(const QString& path);

private:
    using Identity = platform::FileIdentity;
    static std::optional<Identity> IdentityOf(const QString& path);
    static QByteArray DigestOf(const QString& path);

    void Arm();
    void Disarm();
    void Watch();
    void Look();

    const RomSession& session_;
    QFileSystemWatcher watcher_;
    QTimer settle_;
    QString path_;
    std::optional<Identity> identity_;
    QByteArray digest_;
    int missingLooks_ = 0;
};

}  // namespace mossgrove
