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

// A journal found when the ROM was opened (see RomJournal.h): put back, or left alone.
struct JournalNote {
    bool rolledBack = false;  // its bytes were put back and it was removed
    QString path;             // the journal file
    QString text;             // what the user is told
};

struct SessionOpenResult {
    SessionOpen outcome = SessionOpen::CannotOpen;
    std::uint64_t size = 0;               // for TooShort
    std::optional<RomError> error;        // for Failed (also a write cut short whose bytes could not be put back)
    std::vector<JournalNote> journals;    // for Opened: what the user is told about journals found
};

// Whom a session writes for, which decides what a write does about another
// program's work on the file (see RomSession::Write).
enum class SessionUse {
    Window,   // the window asks its own question (RomWriter)
    Command,  // a command of the command line refuses
    Script,   // a script run from the command line refuses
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
    // A journal of a write cut short is looked for first: one that is complete
    // and made for this file is put back (the file is opened for writing for
    // that, whatever `access` asks) and removed; another is left where it is,
    // and while it is there every write is refused. `journals` tells which.
    // Putting back that fails, or cannot be done because the file cannot be
    // written, gives Failed and leaves the journal for the next open.
    SessionOpenResult Open(const QString& path, RomFile::Access access = RomFile::Access::ReadWrite);
    void Close();

    // Runs before the first write of each opened file; a message refuses the write.
    using FirstWriteGuard = std::function<std::optional<QString>(const QString& romPath)>;
    void SetFirstWriteGuard(FirstWriteGuard guard) { firstWriteGuard_ = std::move(guard); }
    bool HasWritten() const { return guardPassed_; }
    // While set, the next write runs the guard again even after the first
    // (a restore keeps the state it replaces); cleared by that write's guard.
    void RequireGuardBeforeNextWrite(bool required) { guardRequired_ = required; }

    // Where a journal goes when the ROM's folder cannot be written (see
    // RomJournal.h); by default the program's AppDataLocation. Set it before Open.
    void SetDataFolder(const QString& folder) { dataFolder_ = folder; }
    QString DataFolder() const;
    // Set before Open; Window unless set.
    void SetUse(SessionUse use) { use_ = use; }
    SessionUse Use() const { return use_; }
    // Test seam: runs at the start of every write, before the file is checked.
    void SetBeforeWriteCheck(std::function<void()> seam) { beforeWriteCheck_ = std::move(seam); }

    // The one way bytes get into the ROM: `write` may only write inside `ranges`;
    // it runs all or nothing (see WriteAllOrNothing) with a journal (see
    // RomJournal.h) and is flushed. Before the guard and the first byte, the
    // path must still name the open file (else it is refused: the bytes would
    // go to a file nobody sees), and for a command or a script the ranges must
    // hold what they held when it opened the ROM (else it is refused, naming
    // what another program changed). A journal left from an earlier write is
    // put back first when it is this file's, and refuses the write otherwise.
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
    // Puts back or names the journals found for the open file; false (with
    // `result` Failed, the file closed) when one could not be put back.
    bool SettleJournals(RomFile::Access access, SessionOpenResult& result);
    // Why a write must not go ahead now, if it must not.
    std::optional<OperationError> CheckBeforeWrite(const std::vector<RomRange>& ranges);

    RomFile rom_;
    FirstWriteGuard firstWriteGuard_;
    QString dataFolder_;
    SessionUse use_ = SessionUse::Window;
    std::function<void()> beforeWriteCheck_;
    // For a command or a script: the file's bytes when it was opened (or last
    // written), the yardstick for another program's changes. Never read from
    // for anything else: every read goes to the file.
    QByteArray seenBytes_;
    bool guardPassed_ = false;
    bool guardRequired_ = false;
    // The file as this session last saw it, and whether an outside change was written past.
    QByteArray seenDigest_;
    bool outsideChangeUnseen_ = false;
};

}  // namespace mossgrove
