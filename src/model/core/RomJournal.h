#pragma once
// The rollback journal of a write to the ROM. Before the first byte of a write
// changes, the bytes its ranges hold go into a journal file, written in one
// piece and put on the disk together with its folder; then the ROM is written
// in place and flushed; then the journal is removed. A journal still there
// when the ROM is opened again tells of a write cut short (the process killed,
// the power gone): its bytes are put back, so the ROM is the one before that
// write, never a mix of the two.
//
// The journal is "<rom file name>-journal" beside the ROM (the ROM's canonical
// path), or, where that folder cannot be written, "journals/<rom key
// name>-journal" in the program's data folder (see RomKey.h); an opener looks
// in both.
//
// Its bytes, numbers little-endian:
//   "MGJOURNL"                                 8 bytes
//   format version (1)                         u32
//   number of ranges                           u32
//   the ROM's size                             u64
//   the ROM's identity (volume, file)          u64, u64 (platform::FileIdentity)
//   per range: offset u32, size u32, its bytes
//   SHA-256 of all the bytes above             32 bytes
// A journal that ends early, runs on or whose digest differs is incomplete;
// one whose size or identity differ from the ROM's was made for another file.
// Neither is ever applied.
//
// The writer holds a lock on its journal until it has removed it, so a
// journal whose lock another handle holds belongs to a write going on now (in
// this process or another) and is never put back; the system drops the lock
// of a process that dies.

#include "model/core/RomFile.h"
#include "model/core/RomWrite.h"
#include "platform/File.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace mossgrove {

struct JournalRange {
    RomOffset offset = 0;
    std::vector<std::uint8_t> bytes;  // what the ROM held there before the write
    bool operator==(const JournalRange&) const = default;
};

struct JournalContents {
    std::uint64_t romSize = 0;
    platform::FileIdentity identity;
    std::vector<JournalRange> ranges;
    bool operator==(const JournalContents&) const = default;
};

inline constexpr char kJournalMagic[8] = {'M', 'G', 'J', 'O', 'U', 'R', 'N', 'L'};
inline constexpr std::uint32_t kJournalVersion = 1;

// Why the bytes of a file are no journal that may be applied.
enum class JournalFault {
    Incomplete,  // ends early, runs on, or its digest differs: cut short or damaged
    NotAJournal, // does not start as a journal of this program
    NewerFormat, // a format version this program does not know
};

std::vector<std::uint8_t> EncodeJournal(const JournalContents& journal);
std::variant<JournalContents, JournalFault> DecodeJournal(std::span<const std::uint8_t> bytes);

// A journal file found for a ROM, and what it is to the ROM open now.
struct FoundJournal {
    enum class State {
        Hot,         // complete and made for this file: its bytes go back
        Incomplete,  // cut short, damaged, or not a journal this program can read
        Foreign,     // complete, but made for another file (size or identity differ)
        Busy,        // a write going on now holds it
    };
    QString path;
    State state = State::Incomplete;
    JournalContents contents;  // when Hot
    // The journal, open and locked while it is looked at and put back.
    std::shared_ptr<platform::File> handle;
};

// The journals of one ROM file, found and written by its path.
class RomJournal {
public:
    // `romPath` as the ROM was opened; `dataFolder` the program's data folder
    // (empty: no second place).
    RomJournal(const QString& romPath, const QString& dataFolder);

    QString BesidePath() const { return beside_; }
    QString FallbackPath() const { return fallback_; }

    // The journal files there are now, the one beside the ROM first.
    QStringList Present() const;
    // What the journal at `path` is to the ROM open in `rom`. Throws RomError
    // when the ROM's size or identity cannot be read.
    static FoundJournal Examine(const QString& path, const RomFile& rom);

    // Writes the journal of a write about to change `ranges` of `rom`, whose
    // bytes are now `before`, and puts it on the disk with its folder: beside
    // the ROM, or in the data folder where the ROM's folder is denied. On
    // failure nothing of it is left and a RomError says so.
    void Keep(const RomFile& rom, const std::vector<RomRange>& ranges,
              const std::vector<std::vector<std::uint8_t>>& before);
    // Removes the journal Keep wrote and flushes its folder; throws RomError.
    // Nothing when none was written.
    void Remove();
    // Like Remove, but a failure is left unsaid.
    void Discard() noexcept;
    // Where Keep wrote; empty before it or after Remove.
    const QString& Written() const { return written_; }

    // Puts a hot journal's bytes back into `rom`, one byte per access, flushes
    // the ROM, then removes the journal and flushes its folder. Throws
    // RomError; the journal stays when a byte could not be put back.
    static void RollBack(RomFile& rom, FoundJournal& found);

private:
    QString beside_;
    QString fallback_;
    QString written_;
    platform::File handle_;  // the journal written, locked until it is removed
};

// What the user is told about a journal found when the ROM was opened.
QString JournalRolledBackText();
QString JournalLeftAloneText(const FoundJournal& found);
// Why a write is refused while a journal that is not applied stays, or while
// another write holds its journal.
QString JournalInTheWayText(const FoundJournal& found);

}  // namespace mossgrove
