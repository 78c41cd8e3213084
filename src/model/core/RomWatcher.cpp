#include "model/core/RomWatcher.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace mossgrove {

RomWatcher::RomWatcher(const RomSession& session, QObject* parent) : QObject(parent), session_(session), watcher_(this) {
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, &RomWatcher::Look);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { settle_.start(); });
    connect(&session_, &RomSession::opened, this, &RomWatcher::Arm);
    connect(&session_, &RomSession::closed, this, &RomWatcher::Disarm);
    // After each of our own writes: the file holds what we wrote, not an outside change.
    connect(&session_, &RomSession::writeFinished, this, [this] {
        if (!path_.isEmpty() && IdentityOf(path_) == identity_) digest_ = DigestOf(path_);
    });
}

std::optional<RomWatcher::Identity> RomWatcher::IdentityOf(const QString& path) {
    const platform::Result<Identity> identity = platform::IdentityOf(path.toStdString());
    if (!identity.ok()) return std::nullopt;
    return identity.value();
}

QByteArray RomWatcher::DigestOf(const QString& path) {
    // Read through the path, not the session's descriptor: looking must not count as one of its accesses.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) return {};
    return hash.result();
}

void RomWatcher::Arm() {
    Disarm();
    path_ = QFileInfo(session_.OpenPath()).absoluteFilePath();
    identity_ = IdentityOf(path_);
    digest_ = DigestOf(path_);
    Watch();
}

void RomWatcher::Disarm() {
    settle_.stop();
    if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
    path_.clear();
    identity_.reset();
    digest_.clear();
    missingLooks_ = 0;
}

void RomWatcher::Watch() {
    // A watch follows the file it was set on; after a replace the path must be watched afresh.
    if (watcher_.files().contains(path_)) watcher_.removePath(path_);
    watcher_.addPath(path_);
}

void RomWatcher::Look() {
    if (path_.isEmpty() || !session_.IsOpen()) return;
    // A copy: whoever hears the news may close the session, which clears path_.
    const QString path = path_;
    const std::optional<Identity> now = IdentityOf(path_);
    if (!now) {
        if (++missingLooks_ < kMissingLooks) {
            settle_.start();
            return;
        }
        missingLooks_ = 0;
        emit removed(path);
        return;
    }
    missingLooks_ = 0;
    if (now != identity_) {
        Watch();
        emit replaced(path);
        return;
    }
    if (!watcher_.files().contains(path_)) Watch();
    const QByteArray digest = DigestOf(path_);
    if (digest.isEmpty() || digest == digest_) return;
    digest_ = digest;
    emit changedOutside(path);
}

}  // namespace mossgrove
