/*
 * Opens a ROM for editing and sends every write through one checked path. Open first settles
 * journals left by interrupted writes. It opens for writing while a journal exists, then reopens
 * with the access the caller asked for. It then refuses files that are too large, unidentified or
 * too short. Each Write runs CheckBeforeWrite, then the first-write guard, then WriteAllOrNothing
 * with a journal. seenDigest_ (and, for commands and scripts, the whole file in seenBytes_)
 * records what the session last saw; MarkSeen refreshes it after the open and after each write.
 */
#include "model/core/RomSession.h"

#include "model/core/RomJournal.h"
#include "model/core/RomPlaces.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>

namespace mossgrove {

namespace {

// Read through the path, not the session's descriptor, so looking is not one of its accesses.
QByteArray DigestOf(const QString& path) {
    QFile file(path);
    // An unopenable file gives an empty digest, which ChangedOutside counts as no change.
    if (!file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // addData streams the file; a read error part way gives an empty result rather than a digest
    // of part of the file.
    if (!hash.addData(&file)) return {};
    return hash.result();
}

// The whole file by its path, with its digest; both empty when it cannot be read.
QByteArray BytesOf(const QString& path, QByteArray& digest) {
    QFile file(path);
    QByteArray bytes;
    // A file larger than kMaxRomSize is not read at all, so both results stay empty.
    if (file.open(QIODevice::ReadOnly) && file.size() <= static_cast<qint64>(kMaxRomSize)) bytes = file.readAll();
    // A read error after a partial readAll drops the bytes, so part of a file never becomes the
    // yardstick for outside changes.
    if (file.error() != QFileDevice::NoError) bytes.clear();
    // An empty file and an unreadable one both end with an empty digest.
    digest = bytes.isEmpty() ? QByteArray() : QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    return bytes;
}

QString Tr(const char* text) { return QCoreApplication::translate("RomSession", text); }

// A code of zero becomes EIO, so the error carries a nonzero errno.
RomError NotPutBack(const QString& text, int code) { return RomError(text.toStdString(), code == 0 ? EIO : code); }

}  // namespace

QString CannotOpenReason(const QString& path) {
    const QFileInfo info(path);
    // The empty path is tested first, because it would otherwise fall into "no such file". The
    // checks go from the broadest cause to the narrowest, and a file that passes them all gets the
    // generic reason.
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
    // Failed carries its own RomError text, so it gets no refusal here.
    case SessionOpen::Opened:
    case SessionOpen::Failed: break;
    }
    return {};
}

RomSession::RomSession(QObject* parent) : QObject(parent) {}

SessionOpenResult RomSession::Open(const QString& path, RomFile::Access access) {
    // RomFile::Open takes only an access mode, so the path must be set on rom_ before it is
    // called.
    rom_.RomPath = path.toStdString();
    SessionOpenResult result;
    // Putting a journal's bytes back needs the file open for writing, whatever the caller reads it for.
    const bool journal = !rom_.IsOpen() && !path.isEmpty() && !RomJournal(path, DataFolder()).Present().isEmpty();
    RomFile::Access opening = journal ? RomFile::Access::ReadWrite : access;
    OpenOutcome outcome = rom_.Open(opening);
    // The journal forced ReadWrite, but the file is read-only and the caller only wanted to read,
    // so the open is retried read-only. A Hot journal then ends as Failed with EACCES in
    // SettleJournals, not as a ReadOnly refusal.
    if (journal && outcome == OpenOutcome::ReadOnly && access == RomFile::Access::ReadOnly) {
        opening = RomFile::Access::ReadOnly;
        outcome = rom_.Open(opening);
    }
    switch (outcome) {
    case OpenOutcome::AlreadyOpen: result.outcome = SessionOpen::AlreadyOpen; return result;
    case OpenOutcome::CannotOpen: result.outcome = SessionOpen::CannotOpen; return result;
    case OpenOutcome::ReadOnly: result.outcome = SessionOpen::ReadOnly; return result;
    case OpenOutcome::Opened: break;
    }
    // On failure SettleJournals has already filled result and closed the file.
    if (journal && !SettleJournals(opening, result)) return result;
    // After settling with write access, the file is reopened as asked. For example, a read-only
    // request that found a journal ends read-only again. A failed reopen reports CannotOpen.
    if (opening != access) {
        rom_.Close();
        if (rom_.Open(access) != OpenOutcome::Opened) {
            result.outcome = SessionOpen::CannotOpen;
            return result;
        }
    }
    // Size and the identification read may throw RomError; each exit below closes the file, so a
    // refused ROM does not stay open.
    try {
        // Judged from the size alone, before a byte is read: nothing this large is the game.
        if (rom_.Size() > kMaxRomSize || !HasGameIdentification(rom_)) {
            rom_.Close();
            result.outcome = SessionOpen::NotTheGame;
            return result;
        }
        // Checked after identification, so TooShort always means an identified file.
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
    // A freshly opened file starts with the guard pending, so its first write runs the guard.
    guardPassed_ = false;
    // Takes the file as it is now as the baseline for outside changes.
    MarkSeen();
    result.outcome = SessionOpen::Opened;
    emit opened();
    return result;
}

// Busy journals are skipped, Incomplete and Foreign ones are noted and left on disk, and Hot ones
// are rolled back and noted.
bool RomSession::SettleJournals(RomFile::Access opened, SessionOpenResult& result) {
    QString journalPath;
    try {
        for (const QString& path : RomJournal(OpenPath(), DataFolder()).Present()) {
            // Kept outside the loop, so the catch can name the journal being handled when an error
            // was thrown.
            journalPath = path;
            FoundJournal found = RomJournal::Examine(path, rom_);
            switch (found.state) {
            case FoundJournal::State::Busy: break;  // its write is going on now and removes it
            case FoundJournal::State::Incomplete:
            case FoundJournal::State::Foreign: result.journals.push_back({false, path, JournalLeftAloneText(found)}); break;
            case FoundJournal::State::Hot:
                // Thrown with EACCES so that the catch below passes this message through as it is
                // instead of wrapping it.
                if (opened == RomFile::Access::ReadOnly)
                    throw NotPutBack(Tr("A write to this ROM was interrupted, and its bytes cannot be put back because "
                                        "the file cannot be written. The journal %1 keeps them: make the file "
                                        "writable and open it again.")
                                         .arg(QDir::toNativeSeparators(path)),
                                     EACCES);
                RomJournal::RollBack(rom_, found);
                result.journals.push_back({true, path, JournalRolledBackText()});
                break;
            }
        }
    } catch (const RomError& error) {
        result.outcome = SessionOpen::Failed;
        // Only an EACCES error on a read-only open passes through unchanged. Any other error from
        // Examine or RollBack is wrapped with the journal's path and keeps its errno.
        result.error = error.errorNumber() == EACCES && opened == RomFile::Access::ReadOnly
                           ? error
                           : NotPutBack(Tr("A write to this ROM was interrupted, and its bytes could not all be put "
                                           "back: %1. The journal %2 keeps them; Mossgrove puts them back when the "
                                           "ROM is opened again.")
                                            .arg(QString::fromStdString(error.what()),
                                                 QDir::toNativeSeparators(journalPath)),
                                        error.errorNumber());
        rom_.Close();
        return false;
    }
    return true;
}

QString RomSession::DataFolder() const {
    // An unset folder falls back to the application's writable data location.
    return dataFolder_.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : dataFolder_;
}

// Clears the guard state and the outside-change baseline so that a later Open starts fresh; closed
// is emitted only when a file was actually open.
void RomSession::Close() {
    const bool wasOpen = rom_.IsOpen();
    rom_.Close();
    guardPassed_ = false;
    seenDigest_.clear();
    seenBytes_.clear();
    outsideChangeUnseen_ = false;
    if (wasOpen) emit closed();
}

Result<void> RomSession::Write(const std::vector<RomRange>& ranges, const std::function<void(RomFile&)>& write,
                               std::vector<std::vector<std::uint8_t>>* before) {
    // The order matters: the seam, then the file checks, then the guard. A write refused by the
    // checks never reaches the guard.
    if (beforeWriteCheck_) beforeWriteCheck_();
    if (auto refusal = CheckBeforeWrite(ranges)) return *refusal;
    // The guard runs on the first write after an open, or again when RequireGuardBeforeNextWrite
    // asked for it. A message from the guard refuses the write as a Backup error and leaves
    // guardPassed_ false.
    if ((!guardPassed_ || guardRequired_) && firstWriteGuard_ && rom_.IsOpen()) {
        if (auto refusal = firstWriteGuard_(OpenPath())) return OperationError{OperationError::Kind::Backup, *refusal};
    }
    // Set before the write runs, so a write that then fails does not run the guard again next
    // time.
    guardPassed_ = true;
    guardRequired_ = false;
    // Sampled before writing, because MarkSeen afterwards would otherwise take the outside change
    // as seen.
    const bool passesOverOutsideChange = ChangedOutside();
    RomJournal journal(OpenPath(), DataFolder());
    try {
        // With no file open, no journal is passed, and the write's own accesses report the closed
        // file.
        WriteAllOrNothing(rom_, ranges, [&] { write(rom_); }, before, rom_.IsOpen() ? &journal : nullptr);
    } catch (const RomError& error) {
        return OperationError::FromRom(error);
    }
    // What is there now is what this session wrote, except an outside change it did not look at.
    MarkSeen();
    // For example, an outside change that was present before this write stays reported by
    // ChangedOutside, even though the new digest matches the file.
    outsideChangeUnseen_ = passesOverOutsideChange;
    for (const RomRange& range : ranges) emit written(range.first, range.size);
    emit writeFinished();
    return {};
}

Result<bool> RomSession::Apply(std::vector<RomChange>& changes, const ByteWritten& afterByte) {
    // Each change's before is read from disk first. When every after equals its before, nothing is
    // written, no guard runs, and false is returned.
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
            // Bytes are written one at a time so that afterByte can observe each one; c indexes
            // the change and i the byte within it.
            for (std::size_t c = 0; c < changes.size(); ++c)
                for (std::size_t i = 0; i < changes[c].after.size(); ++i) {
                    rom.WriteByte(changes[c].offset + static_cast<RomOffset>(i), changes[c].after[i]);
                    if (afterByte) afterByte(c, i);
                }
        },
        &before);
    if (!written.ok()) return written.error();
    // Write fills before in ranges order, one vector per change, so index i matches change i. It
    // replaces the earlier read, which came before CheckBeforeWrite may have rolled back a
    // journal.
    for (std::size_t i = 0; i < changes.size(); ++i) changes[i].before = std::move(before[i]);
    return true;
}

Result<void> RomSession::WriteBytes(RomOffset offset, const std::vector<std::uint8_t>& bytes) {
    // Bytes the file already holds make this a no-op that still succeeds; the before bytes are
    // dropped.
    std::vector<RomChange> changes{{offset, {}, bytes}};
    if (auto written = Apply(changes); !written.ok()) return written.error();
    return {};
}

std::vector<std::uint8_t> RomSession::ReadBytes(RomOffset offset, std::size_t size) const {
    std::vector<std::uint8_t> bytes(size);
    // Reads go to the file, never to seenBytes_; failures arrive as RomError, as Apply's catch
    // expects.
    rom_.ReadBytes(offset, bytes);
    return bytes;
}

bool RomSession::ChangedOutside() const {
    if (!rom_.IsOpen()) return false;
    if (outsideChangeUnseen_) return true;
    const QByteArray now = DigestOf(OpenPath());
    // An empty digest on either side counts as unchanged. It comes from an unreadable file, or
    // from a session that never recorded one.
    return !now.isEmpty() && !seenDigest_.isEmpty() && now != seenDigest_;
}

void RomSession::MarkSeen() {
    // A window keeps only the digest. Commands and scripts also keep the whole file so
    // CheckBeforeWrite can name the changed bytes; BytesOf sets seenDigest_ through its
    // out-parameter.
    if (use_ == SessionUse::Window)
        seenDigest_ = rom_.IsOpen() ? DigestOf(OpenPath()) : QByteArray();
    else
        seenBytes_ = rom_.IsOpen() ? BytesOf(OpenPath(), seenDigest_) : QByteArray();
    outsideChangeUnseen_ = false;
}

std::optional<OperationError> RomSession::CheckBeforeWrite(const std::vector<RomRange>& ranges) {
    if (!rom_.IsOpen()) return std::nullopt;  // the write itself says so
    const bool script = use_ == SessionUse::Script;
    // The path must still lead to the open file: else the bytes would go to one nobody sees.
    try {
        // Compares the identity found at the path with the one the open file has. This catches
        // both a deleted file (no identity) and a replaced one (a different identity).
        const platform::Result<platform::FileIdentity> atPath = platform::IdentityOf(rom_.OpenPath());
        if (!atPath.ok() || atPath.value() != rom_.Identity()) {
            const bool gone = !atPath.ok();
            QString text;
            if (use_ == SessionUse::Window)
                text = (gone ? Tr("Not written: %1 was deleted or moved by another program since Mossgrove opened it, "
                                  "so the write would go to a file nobody sees. Nothing was changed.")
                             : Tr("Not written: %1 was replaced by another file since Mossgrove opened it, so the "
                                  "write would go to the old file, which nobody sees. Nothing was changed."))
                           .arg(QDir::toNativeSeparators(OpenPath()));
            else if (gone)
                text = script ? Tr("the ROM was deleted or moved while the script ran; nothing was written")
                              : Tr("the ROM was deleted or moved while the command ran; nothing was written");
            else
                text = script ? Tr("the ROM was replaced by another file while the script ran; nothing was written")
                              : Tr("the ROM was replaced by another file while the command ran; nothing was written");
            return OperationError{OperationError::Kind::Refused, text};
        }
    } catch (const RomError& error) {
        return OperationError::FromRom(error);
    }
    // A journal left by an earlier write: this file's is put back first, another refuses the write.
    try {
        for (const QString& path : RomJournal(OpenPath(), DataFolder()).Present()) {
            FoundJournal found = RomJournal::Examine(path, rom_);
            // Unlike at open, any journal that is not Hot, Busy included, refuses the write.
            if (found.state != FoundJournal::State::Hot)
                return OperationError{OperationError::Kind::Refused, JournalInTheWayText(found)};
            // Rolled back before the guard runs and before this write's own journal is made.
            RomJournal::RollBack(rom_, found);
        }
    } catch (const RomError& error) {
        return OperationError::FromRom(error);
    }
    // A command or a script wrote its change set from the bytes it saw when it opened the ROM.
    if (use_ == SessionUse::Window || seenBytes_.isEmpty()) return std::nullopt;
    QByteArray digest;
    const QByteArray now = BytesOf(OpenPath(), digest);
    // Equal digests mean the file is as it was seen. An unreadable file gives an empty digest, so
    // every byte of the ranges that lies within seenBytes_ then counts as changed.
    if (digest == seenDigest_) return std::nullopt;
    std::vector<RomOffset> changed;
    for (const RomRange& range : ranges)
        for (std::size_t i = 0; i < range.size; ++i) {
            const qsizetype at = static_cast<qsizetype>(range.first + i);
            const bool was = at < seenBytes_.size();
            const bool is = at < now.size();
            // For example, a 4-byte range at offset 10 in a file that has shrunk from 20 to 12
            // bytes reports offsets 12 and 13, even when 10 and 11 still match.
            if (was != is || (was && seenBytes_[at] != now[at])) changed.push_back(static_cast<RomOffset>(at));
        }
    // Changes outside the written ranges do not refuse the write.
    if (changed.empty()) return std::nullopt;
    const QString what = DescribeBytes(changed);
    const QString text = script ? Tr("another program changed %1 while the script ran; nothing was written").arg(what)
                                : Tr("another program changed %1 while the command ran; nothing was written").arg(what);
    return OperationError{OperationError::Kind::Refused, text};
}

}  // namespace mossgrove
