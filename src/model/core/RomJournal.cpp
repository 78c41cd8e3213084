/*
 * Encodes, decodes and manages the rollback journal files that guard ROM writes. EncodeJournal
 * lays out a header, the ranges and a SHA-256 trailer. DecodeJournal reads them back through
 * Reader and names the first fault that stops it. A RomJournal works out its two candidate paths
 * from the ROM path. Keep writes a journal through WriteWhole before a write, Remove or Discard
 * deletes it afterwards, and handle_ holds the journal's lock in between. On open, Present lists
 * the journals there are, Examine judges each against the open ROM, and RollBack puts a Hot
 * journal's bytes back and removes it.
 */
#include "model/core/RomJournal.h"

#include "model/core/RomKey.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace mossgrove {

namespace {

constexpr std::size_t kDigestSize = 32;
// A range header is its u32 offset and u32 size; DecodeJournal uses this to bound a range count
// before allocating.
constexpr std::size_t kRangeHeaderSize = 4 + 4;
// No journal of a ROM of at most kMaxRomSize bytes comes near this; a larger file is not read.
constexpr std::uint64_t kMaxJournalSize = 8 * kMaxRomSize;

QString Tr(const char* text) { return QCoreApplication::translate("RomJournal", text); }
QString Native(const QString& path) { return QDir::toNativeSeparators(path); }
std::string Utf8(const QString& path) { return path.toStdString(); }

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void Put64(std::vector<std::uint8_t>& out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

QByteArray Sha256(std::span<const std::uint8_t> bytes) {
    return QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                    QCryptographicHash::Sha256);
}

// Reads little-endian numbers and byte runs off the front of a span; false once it runs out.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool Take(std::size_t size, std::span<const std::uint8_t>& out) {
        // at_ never passes bytes_.size(), so the subtraction cannot wrap. Comparing against what
        // is left, rather than computing at_ + size, keeps a huge size from a damaged file from
        // overflowing.
        if (size > bytes_.size() - at_) return false;
        out = bytes_.subspan(at_, size);
        at_ += size;
        return true;
    }
    template <class T>
    bool Number(T& value) {
        std::span<const std::uint8_t> raw;
        if (!Take(sizeof(T), raw)) return false;
        value = 0;
        // Little-endian: byte i lands at bit 8*i, so bytes 01 02 00 00 give 0x0201 = 513. Casting
        // to T before shifting keeps a u64's shifts of 32 and more in 64 bits instead of int.
        for (std::size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(static_cast<T>(raw[i]) << (8 * i));
        return true;
    }
    std::size_t Left() const { return bytes_.size() - at_; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

// A code of 0 becomes EIO, so a RomError made here never carries 0.
RomError Failed(const QString& text, int code) { return RomError(text.toStdString(), code == 0 ? EIO : code); }

// The folder a file lies in, for flushing its entries.
std::string FolderOf(const QString& path) { return Utf8(QFileInfo(path).absolutePath()); }

// Creates `path` holding `bytes`, locked, on the disk with its folder; on failure nothing of it is left.
platform::Result<platform::File> WriteWhole(const QString& path, const std::vector<std::uint8_t>& bytes) {
    platform::Result<platform::File> created = platform::File::Create(Utf8(path));
    if (!created.ok()) return created.error();
    platform::File& file = created.value();
    // Best effort: a file system without locks still gets its journal.
    (void)file.TryLock();
    // Flush runs only after a complete write. If either step fails, the file is removed, so a
    // later open does not find a partial journal that it would have to treat as Incomplete and
    // refuse writes over.
    platform::Result<void> done = file.WriteAt(0, bytes);
    if (done.ok()) done = file.Flush();
    if (!done.ok()) {
        (void)platform::RemoveFile(Utf8(path));
        return done.error();
    }
    // Best effort, as the layer says: the journal's bytes are on the disk either way.
    (void)platform::SyncFolder(FolderOf(path));
    // The handle is returned still open, so the lock taken above stays held; Keep keeps it in
    // handle_.
    return created;
}

// The whole file, or nothing when it cannot be read or is far too large for a journal.
std::optional<std::vector<std::uint8_t>> ReadWhole(const platform::File& file) {
    const platform::Result<std::uint64_t> size = file.Size();
    // The cap guards the allocation on the next line. A refused file yields nothing, which Examine
    // leaves as Incomplete.
    if (!size.ok() || size.value() > kMaxJournalSize) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size.value()));
    const platform::Result<std::size_t> got = file.ReadAt(0, bytes);
    if (!got.ok()) return std::nullopt;
    // ReadAt may return fewer bytes than the size said. Trimming to them lets the decoder report
    // the journal as Incomplete.
    bytes.resize(got.value());
    return bytes;
}

// Removes a journal, then lets go of its lock (Windows keeps the name until the handle closes).
platform::Result<void> RemoveJournal(const QString& path, platform::File& handle) {
    // The name goes before the handle closes, so the lock is held for as long as the journal can
    // be found.
    platform::Result<void> removed = platform::RemoveFile(Utf8(path));
    handle.Close();
    // Gone already is as good as removed.
    if (!removed.ok() && removed.error().kind == platform::Error::Kind::Missing) removed = {};
    // The folder is synced only after a removal, or after finding the file already gone.
    if (removed.ok()) (void)platform::SyncFolder(FolderOf(path));
    return removed;
}

}  // namespace

std::vector<std::uint8_t> EncodeJournal(const JournalContents& journal) {
    // The order written here must match DecodeJournal's reads field by field.
    std::vector<std::uint8_t> out(std::begin(kJournalMagic), std::end(kJournalMagic));
    Put32(out, kJournalVersion);
    Put32(out, static_cast<std::uint32_t>(journal.ranges.size()));
    Put64(out, journal.romSize);
    Put64(out, journal.identity.volume);
    Put64(out, journal.identity.file);
    for (const JournalRange& range : journal.ranges) {
        Put32(out, range.offset);
        Put32(out, static_cast<std::uint32_t>(range.bytes.size()));
        out.insert(out.end(), range.bytes.begin(), range.bytes.end());
    }
    // The digest covers every byte before it, magic included. One 3-byte range gives 40 header
    // bytes, plus 4 + 4 + 3, plus 32: an 83-byte journal.
    const QByteArray digest = Sha256(out);
    out.insert(out.end(), digest.begin(), digest.end());
    return out;
}

std::variant<JournalContents, JournalFault> DecodeJournal(std::span<const std::uint8_t> bytes) {
    Reader reader(bytes);
    std::span<const std::uint8_t> magic;
    // An empty file matches the magic over zero bytes, so it counts as Incomplete.
    if (!reader.Take(sizeof kJournalMagic, magic))
        // Shorter than the name: a journal cut short, unless what is there is not its start.
        return std::equal(bytes.begin(), bytes.end(), std::begin(kJournalMagic)) ? JournalFault::Incomplete
                                                                                 : JournalFault::NotAJournal;
    if (!std::equal(magic.begin(), magic.end(), std::begin(kJournalMagic))) return JournalFault::NotAJournal;
    std::uint32_t version = 0;
    if (!reader.Number(version)) return JournalFault::Incomplete;
    // Only a newer version is told apart. An older or zero version is NotAJournal, since version 1
    // is the only one written.
    if (version > kJournalVersion) return JournalFault::NewerFormat;
    if (version != kJournalVersion) return JournalFault::NotAJournal;
    JournalContents journal;
    std::uint32_t count = 0;
    if (!reader.Number(count) || !reader.Number(journal.romSize) || !reader.Number(journal.identity.volume) ||
        !reader.Number(journal.identity.file))
        return JournalFault::Incomplete;
    // Each range takes at least its own header: a count beyond what is left is damage, not a reason to allocate.
    if (count > reader.Left() / kRangeHeaderSize) return JournalFault::Incomplete;
    journal.ranges.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        JournalRange range;
        std::uint32_t size = 0;
        std::span<const std::uint8_t> data;
        // Take refuses a size beyond what is left, so a damaged size cannot read past the end.
        if (!reader.Number(range.offset) || !reader.Number(size) || !reader.Take(size, data))
            return JournalFault::Incomplete;
        range.bytes.assign(data.begin(), data.end());
        journal.ranges.push_back(std::move(range));
    }
    std::span<const std::uint8_t> digest;
    // Bytes after the digest make the journal run on. Because 32 bytes were taken, the first() on
    // the next line is always in range.
    if (!reader.Take(kDigestSize, digest) || reader.Left() != 0) return JournalFault::Incomplete;
    const QByteArray expected = Sha256(bytes.first(bytes.size() - kDigestSize));
    if (QByteArrayView(digest.data(), static_cast<qsizetype>(digest.size())) != expected) return JournalFault::Incomplete;
    return journal;
}

// The beside path uses the plain file name in the key path's folder. The fallback uses the key
// name, so two ROMs of one name in different folders get separate fallback journals. A path stays
// empty when there is no name or no data folder, and later calls skip an empty path.
RomJournal::RomJournal(const QString& romPath, const QString& dataFolder) {
    const QString key = RomKeyPath(romPath);
    if (const QString name = RomFileName(key); !name.isEmpty())
        beside_ = QFileInfo(key).absoluteDir().filePath(name + QStringLiteral("-journal"));
    if (const QString name = RomKeyName(key); !name.isEmpty() && !dataFolder.isEmpty())
        fallback_ = QDir(dataFolder).filePath(QStringLiteral("journals/") + name + QStringLiteral("-journal"));
}

QStringList RomJournal::Present() const {
    QStringList present;
    // Only regular files count, so a folder with a journal's name is not reported.
    for (const QString& path : {beside_, fallback_})
        if (!path.isEmpty() && platform::IsRegularFile(Utf8(path))) present << path;
    return present;
}

// Every unreadable or undecodable outcome, including NotAJournal and NewerFormat, leaves the
// default Incomplete state. Except for Busy and a failed open, the handle stays open and locked in
// the result, so RollBack removes the journal under its lock.
FoundJournal RomJournal::Examine(const QString& path, const RomFile& rom) {
    FoundJournal found;
    found.path = path;
    platform::Result<platform::File> opened = platform::File::Open(Utf8(path), platform::File::Access::ReadOnly);
    if (!opened.ok()) return found;
    found.handle = std::make_shared<platform::File>(std::move(opened).value());
    // A lock that cannot be had on this file system at all does not stop the look.
    if (const platform::Result<bool> locked = found.handle->TryLock(); locked.ok() && !locked.value()) {
        found.state = FoundJournal::State::Busy;
        found.handle.reset();
        return found;
    }
    const std::optional<std::vector<std::uint8_t>> bytes = ReadWhole(*found.handle);
    if (!bytes) return found;
    auto decoded = DecodeJournal(*bytes);
    if (!std::holds_alternative<JournalContents>(decoded)) return found;
    JournalContents& contents = std::get<JournalContents>(decoded);
    const std::uint64_t size = rom.Size();
    // Size and identity are checked before range bounds, so a journal for another file is Foreign
    // even when its ranges would not fit this one.
    if (contents.romSize != size || contents.identity != rom.Identity()) {
        found.state = FoundJournal::State::Foreign;
        return found;
    }
    // Made by this program for this file, so every range lies inside it; one that does not is damage.
    for (const JournalRange& range : contents.ranges)
        if (range.offset + std::uint64_t{range.bytes.size()} > size) return found;
    found.state = FoundJournal::State::Hot;
    found.contents = std::move(contents);
    return found;
}

void RomJournal::Keep(const RomFile& rom, const std::vector<RomRange>& ranges,
                      const std::vector<std::vector<std::uint8_t>>& before) {
    JournalContents contents;
    contents.romSize = rom.Size();
    contents.identity = rom.Identity();
    // `before` must hold one entry per range, in the same order; it is indexed by the range's
    // position.
    for (std::size_t i = 0; i < ranges.size(); ++i) contents.ranges.push_back({ranges[i].first, before[i]});
    const std::vector<std::uint8_t> bytes = EncodeJournal(contents);

    QString path = beside_;
    std::optional<platform::Result<platform::File>> written;
    // The data folder is tried only when there is no beside path or the beside write was Denied.
    // Any other failure, such as a full disk, is reported from the beside path.
    if (!beside_.isEmpty()) written = WriteWhole(beside_, bytes);
    // A folder that cannot be written (or no folder to write in): the data folder's journals.
    const bool denied = written && !written->ok() && written->error().kind == platform::Error::Kind::Denied;
    if ((!written || denied) && !fallback_.isEmpty()) {
        path = fallback_;
        // Creates the journals folder, and any missing parents, before writing into it.
        QDir().mkpath(QFileInfo(fallback_).absolutePath());
        written = WriteWhole(fallback_, bytes);
    }
    if (!written) throw Failed(Tr("This ROM has no place for the journal of a write. Nothing was changed."), ENOENT);
    if (!written->ok())
        throw Failed(Tr("Writing the journal %1 failed: %2. Nothing was changed.")
                         .arg(Native(path), QString::fromStdString(written->error().message)),
                     written->error().code);
    // Keeping the open file holds its lock until Remove; written_ tells Remove which of the two
    // paths to delete.
    handle_ = std::move(*written).value();
    written_ = path;
}

void RomJournal::Remove() {
    // written_ is cleared only on success, so after a failed Remove a later Remove or Discard
    // tries again.
    if (written_.isEmpty()) return;
    const platform::Result<void> removed = RemoveJournal(written_, handle_);
    if (!removed.ok())
        throw Failed(Tr("Removing the journal %1 failed: %2")
                         .arg(Native(written_), QString::fromStdString(removed.error().message)),
                     removed.error().code);
    written_.clear();
}

void RomJournal::Discard() noexcept {
    try {
        Remove();
    } catch (const RomError&) {
        // Left for the next open, which finds the ROM holding its bytes already.
    }
}

// Each byte goes through WriteByte, which throws before the journal is touched. The ROM is flushed
// before the journal is removed, so the restored bytes reach the disk while the record of them
// still exists.
void RomJournal::RollBack(RomFile& rom, FoundJournal& found) {
    for (const JournalRange& range : found.contents.ranges)
        for (std::size_t i = 0; i < range.bytes.size(); ++i)
            rom.WriteByte(range.offset + static_cast<RomOffset>(i), range.bytes[i]);
    rom.Flush();
    // An unopened File gives RemoveJournal something to close when Examine left no handle.
    platform::File none;
    const platform::Result<void> removed = RemoveJournal(found.path, found.handle ? *found.handle : none);
    // The handle is dropped even when the removal failed.
    found.handle.reset();
    if (!removed.ok())
        throw Failed(Tr("Removing the journal %1 failed: %2")
                         .arg(Native(found.path), QString::fromStdString(removed.error().message)),
                     removed.error().code);
}

QString JournalRolledBackText() {
    return Tr("A write to this ROM was interrupted; its bytes were put back as they were before it.");
}

QString JournalLeftAloneText(const FoundJournal& found) {
    // Every state other than Foreign gets the incomplete-or-damaged text.
    if (found.state == FoundJournal::State::Foreign)
        return Tr("The journal %1 was not made for this ROM file, so Mossgrove did not apply it. The ROM was opened "
                  "as it is, and nothing is written to it while the journal is there: once you are sure the ROM is "
                  "right, move the journal away or delete it.")
            .arg(Native(found.path));
    return Tr("The journal %1 is incomplete or damaged, so Mossgrove did not apply it. The ROM was opened as it is, "
              "and nothing is written to it while the journal is there: once you are sure the ROM is right, move the "
              "journal away or delete it.")
        .arg(Native(found.path));
}

QString JournalInTheWayText(const FoundJournal& found) {
    // Every state other than Busy gets the text about a journal left over from an earlier write.
    if (found.state == FoundJournal::State::Busy)
        return Tr("Not written: another write to this ROM is going on now (its journal is %1). Try again once it "
                  "has finished.")
            .arg(Native(found.path));
    return Tr("Not written: the journal %1 of an earlier write is still there, and Mossgrove cannot apply it to this "
              "file. Once you are sure the ROM is right, move the journal away or delete it.")
        .arg(Native(found.path));
}

}  // namespace mossgrove
