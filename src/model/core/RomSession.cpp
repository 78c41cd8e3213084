#include "model/core/RomSession.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace mossgrove {

namespace {

// Read through the path, not the session's descriptor, so looking is not one of its accesses.
QByteArray DigestOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) return {};
    return hash.result();
}

}  // namespace

QString CannotOpenReason(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty()) return QStringLiteral("no file named");
    if (!info.exists()) return QStringLiteral("no such file");
    if (info.isDir()) return QStringLiteral("this is a folder, not a file");
    if (!info.isFile()) return QStringLiteral("this is not a regular file");
    if (!info.isReadable()) return QStringLiteral("permission denied");
    return QStringLiteral("the file cannot be opened");
}

QString RomOpenRefusal(const SessionOpenResult& opened, const QString& path) {
    switch (opened.outcome) {
    case SessionOpen::AlreadyOpen: return QStringLiteral("You already have a rom open.");
    case SessionOpen::CannotOpen:
        return QStringLiteral("Mossgrove cannot open the ROM %1: %2.").arg(path, CannotOpenReason(path));
    case SessionOpen::ReadOnly:
        return QStringLiteral("The file %1 can be read but not written, so Mossgrove cannot edit it. "
                              "Check its permissions, or copy it somewhere you can write to.")
            .arg(path);
    case SessionOpen::NotTheGame: return QStringLiteral("That's not the Snoopy's Magic Show rom!");
    case SessionOpen::TooShort:
        return QStringLiteral("This ROM file is too short: it holds %1 bytes, but the game's graphics end at byte %2. "
                              "The file may be cut off or damaged.")
            .arg(opened.size)
            .arg(kMinimumRomSize);
    case SessionOpen::Opened:
    case SessionOpen::Failed: break;
    }
    return {};
}

RomSession::RomSession(QObject* parent) : QObject(parent) {}

SessionOpenResult RomSession::Open(const QString& path, RomFile::Access access) {
    rom_.RomPath = path.toStdString();
    SessionOpenResult result;
    switch (rom_.Open(access)) {
    case OpenOutcome::AlreadyOpen: result.outcome = SessionOpen::AlreadyOpen; return result;
    case OpenOutcome::CannotOpen: result.outcome = SessionOpen::CannotOpen; return result;
    case OpenOutcome::ReadOnly: result.outcome = SessionOpen::ReadOnly; return result;
    case OpenOutcome::Opened: break;
    }
    try {
        // Judged from the size alone, before a byte is read: nothing this large is the game.
        if (rom_.Size() > kMaxRomSize || !HasGameIdentification(rom_)) {
            rom_.Close();
            result.outcome = SessionOpen::NotTheGame;
            return result;
        }
        if (const std::uint64_t size = rom_.Size(); size < kMinimumRomSize) {
            rom_.Close();
            result.outcome = SessionOpen::TooShort;
            result.size = size;
            return result;
        }
    } catch (const RomError& error) {
        result.outcome = SessionOpen::Failed;
        result.error = error;
        rom_.Close();
        return result;
    }
    guardPassed_ = false;
    MarkSeen();
    result.outcome = SessionOpen::Opened;
    emit opened();
    return result;
}

void RomSession::Close() {
    const bool wasOpen = rom_.IsOpen();
    rom_.Close();
    guardPassed_ = false;
    seenDigest_.clear();
    outsideChangeUnseen_ = false;
    if (wasOpen) emit closed();
}

Result<void> RomSession::Write(const std::vector<RomRange>& ranges, const std::function<void(RomFile&)>& write,
                               std::vector<std::vector<std::uint8_t>>* before) {
    if ((!guardPassed_ || guardRequired_) && firstWriteGuard_ && rom_.IsOpen()) {
        if (auto refusal = firstWriteGuard_(OpenPath())) return OperationError{OperationError::Kind::Backup, *refusal};
    }
    guardPassed_ = true;
    guardRequired_ = false;
    const bool passesOverOutsideChange = ChangedOutside();
    try {
        WriteAllOrNothing(rom_, ranges, [&] { write(rom_); }, before);
    } catch (const RomError& error) {
        return OperationError::FromRom(error);
    }
    // What is there now is what this session wrote, except an outside change it did not look at.
    MarkSeen();
    outsideChangeUnseen_ = passesOverOutsideChange;
    for (const RomRange& range : ranges) emit written(range.first, range.size);
    emit writeFinished();
    return {};
}

Result<bool> RomSession::Apply(std::vector<RomChange>& changes, const ByteWritten& afterByte) {
    bool unchanged = true;
    try {
        for (RomChange& change : changes) {
            change.before = ReadBytes(change.offset, change.after.size());
            unchanged = unchanged && change.before == change.after;
        }
    } catch (const RomError& error) {
        return OperationError::FromRom(error);
    }
    if (unchanged) return false;
    std::vector<RomRange> ranges;
    for (const RomChange& change : changes) ranges.push_back({change.offset, change.after.size()});
    std::vector<std::vector<std::uint8_t>> before;
    const auto written = Write(
        ranges,
        [&](RomFile& rom) {
            for (std::size_t c = 0; c < changes.size(); ++c)
                for (std::size_t i = 0; i < changes[c].after.size(); ++i) {
                    rom.WriteByte(changes[c].offset + static_cast<RomOffset>(i), changes[c].after[i]);
                    if (afterByte) afterByte(c, i);
                }
        },
        &before);
    if (!written.ok()) return written.error();
    for (std::size_t i = 0; i < changes.size(); ++i) changes[i].before = std::move(before[i]);
    return true;
}

Result<void> RomSession::WriteBytes(RomOffset offset, const std::vector<std::uint8_t>& bytes) {
    std::vector<RomChange> changes{{offset, {}, bytes}};
    if (auto written = Apply(changes); !written.ok()) return written.error();
    return {};
}

std::vector<std::uint8_t> RomSession::ReadBytes(RomOffset offset, std::size_t size) const {
    std::vector<std::uint8_t> bytes(size);
    rom_.ReadBytes(offset, bytes);
    return bytes;
}

bool RomSession::ChangedOutside() const {
    if (!rom_.IsOpen()) return false;
    if (outsideChangeUnseen_) return true;
    const QByteArray now = DigestOf(OpenPath());
    return !now.isEmpty() && !seenDigest_.isEmpty() && now != seenDigest_;
}

void RomSession::MarkSeen() {
    seenDigest_ = rom_.IsOpen() ? DigestOf(OpenPath()) : QByteArray();
    outsideChangeUnseen_ = false;
}

}  // namespace mossgrove
