#pragma once
// The open ROM: opening and identifying it, and the one door every write goes
// through. A write reaches the disk whole or leaves the ROM as it was, and the
// first write after opening may be held back by a guard (the backup).

#include "model/core/Result.h"
#include "model/core/RomFile.h"
#include "model/core/RomWrite.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace mossgrove {

enum class SessionOpen {
    Opened,
    AlreadyOpen,  // one ROM is open already; it stays open
    CannotOpen,   // empty path, missing file, not a regular file, no access
    ReadOnly,     // can be read but not written (only when opening for writing)
    NotTheGame,   // larger than any cartridge, or the identification bytes do not match; the file was closed
    TooShort,     // identified, but shorter than the game's data; the file was closed
    Failed,       // reading the identification or the size failed; the file was closed
};

struct SessionOpenResult {
    SessionOpen outcome = SessionOpen::CannotOpen;
    std::uint64_t size = 0;               // for TooShort
    std::optional<RomError> error;        // for Failed
};

// Why a path gave CannotOpen, in a few words ("no such file", "this is a folder, not a file").
QString CannotOpenReason(const QString& path);

// What the window and the command line tell the user when the ROM at `path`
// (as they show it) did not open as AlreadyOpen, CannotOpen, ReadOnly,
// NotTheGame or TooShort; empty for Opened and Failed (a RomError of its own).
QString RomOpenRefusal(const SessionOpenResult& opened, const QString& path);

class RomSession : public QObject {
    Q_OBJECT
public:
    explicit RomSession(QObject* parent = nullptr);

    RomFile& File() { return rom_; }
    const RomFile& File() const { return rom_; }
    bool IsOpen() const { return rom_.IsOpen(); }
    // The file that is open; empty when none is.
    QString OpenPath() const { return QString::fromStdString(rom_.OpenPath()); }

    // Sets RomPath to `path` and opens it, checks the size and the identification.
    SessionOpenResult Open(const QString& path, RomFile::Access access = RomFile::Access::ReadWrite);
    void Close();

    // Runs before the first write of each opened file; a message refuses the write.
    using FirstWriteGuard = std::function<std::optional<QString>(const QString& romPath)>;
    void SetFirstWriteGuard(FirstWriteGuard guard) { firstWriteGuard_ = std::move(guard); }
    bool HasWritten() const { return guardPassed_; }
    // While set, the next write runs the guard again even after the first
    // (a restore keeps the state it replaces); cleared by that write's guard.
    void RequireGuardBeforeNextWrite(bool required) { guardRequired_ = required; }

    // The one way bytes get into the ROM: `write` may only write inside `ranges`;
    // it runs all or nothing (see WriteAllOrNothing) and is flushed.
    // `before`, when given, receives what the ranges held before.
    Result<void> Write(const std::vector<RomRange>& ranges, const std::function<void(RomFile&)>& write,
                                        std::vector<std::vector<std::uint8_t>>* before = nullptr);
    // Runs after each byte written: the index of its change and of the byte in it.
    using ByteWritten = std::function<void(std::size_t change, std::size_t byte)>;
    // Writes each change's `after` bytes, one byte per access, as one write
    // (all or nothing, flushed, the guard first), and fills in each change's
    // `before`. Bytes the file holds already are not written: when none
    // differs nothing is written, no guard runs, and it gives false.
    Result<bool> Apply(std::vector<RomChange>& changes, const ByteWritten& afterByte = {});
    // Writes `bytes` at `offset`, one byte per access, all or nothing.
    Result<void> WriteBytes(RomOffset offset, const std::vector<std::uint8_t>& bytes);
    // The bytes of a range as they are on disk now.
    std::vector<std::uint8_t> ReadBytes(RomOffset offset, std::size_t size) const;

    // Whether another program has changed the file since this session last
    // read it as a whole (the open, a level read; see MarkSeen) or wrote it.
    // A write that passes over such a change (an undo, which checks its own
    // bytes) leaves it unseen. A file that cannot be read by its path counts
    // as unchanged: the watcher reports a removed or replaced file.
    bool ChangedOutside() const;
    // The editor has read the file as it is now: earlier outside changes count as seen.
    void MarkSeen();

signals:
    void opened();
    void closed();
    // After a write reached the disk.
    void written(RomOffset first, std::size_t size);
    // Once after each write, when all of its ranges have been announced.
    void writeFinished();

private:
    RomFile rom_;
    FirstWriteGuard firstWriteGuard_;
    bool guardPassed_ = false;
    bool guardRequired_ = false;
    // The file as this session last saw it, and whether an outside change was written past.
    QByteArray seenDigest_;
    bool outsideChangeUnseen_ = false;
};

}  // namespace mossgrove
