/*
 * Creates and applies BPS patches. MakeBps writes the magic and sizes, then walks the target and
 * at each position picks the longest worthwhile action: reading the source at the same offset,
 * copying from elsewhere in the source found through a hash index, repeating a run by an
 * overlapping copy of output already written, or else gathering literal bytes. It ends with three
 * CRC-32 values. ApplyBps checks the magic, the length, the patch checksum and the source size and
 * checksum before building anything, bounds-checks every action as it replays it, then checks the
 * result's size and checksum.
 */
#include "model/patch/Bps.h"

#include "model/patch/Crc32.h"
#include "model/patch/PatchError.h"

#include <QByteArrayView>

#include <algorithm>
#include <cstring>
#include <vector>

namespace mossgrove::patch {

namespace {

constexpr QByteArrayView kMagic = "BPS1";
constexpr qsizetype kFooterSize = 12;  // source, target and patch CRC-32

// The low two bits of each action number; the rest is the length minus one.
enum BpsAction : quint64 { SourceRead = 0, TargetRead = 1, SourceCopy = 2, TargetCopy = 3 };

// Shorter matches cost more to describe than to send as data.
constexpr qsizetype kMinSourceRead = 4;
// A copy also has to encode an offset, so it needs a longer match than a same-offset source read
// does.
constexpr qsizetype kMinCopy = 8;
// Positions fewer than four bytes from the end of the source are not indexed.
constexpr qsizetype kHashedBytes = 4;
// Caps the table at 2^20 entries however large the source is.
constexpr int kMaxHashBits = 20;

void AppendLittleEndian32(QByteArray& out, quint32 value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.append(static_cast<char>((value >> shift) & 0xFF));
}

// The byte at pos is the lowest; bytes are shifted in from pos + 3 down to pos.
quint32 ReadLittleEndian32(const QByteArray& bytes, qsizetype pos) {
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<quint8>(bytes[pos + i]);
    return value;
}

// Eight uppercase hex digits with leading zeros, for messages.
QString Crc(quint32 value) {
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

// Positions in the source by a hash of the bytes starting there; the last one wins.
class SourceIndex {
public:
    explicit SourceIndex(const QByteArray& source) {
        // The table grows to the first power of two at least the source's size, from 2^10 up to
        // 2^20; a 4096-byte source gets 12 bits.
        while (bits_ < kMaxHashBits && (qsizetype{1} << bits_) < source.size())
            ++bits_;
        table_.assign(std::size_t{1} << bits_, kNone);
        // Later positions overwrite earlier ones that share a hash.
        for (qsizetype i = 0; i + kHashedBytes <= source.size(); ++i)
            table_[Hash(source.constData() + i)] = static_cast<quint32>(i);
    }

    // A source position whose first bytes may equal those at `bytes`, or -1.
    qsizetype Candidate(const char* bytes) const {
        // A hash hit only suggests a position; MatchLength measures the real agreement, which may
        // be zero.
        const quint32 found = table_[Hash(bytes)];
        return found == kNone ? -1 : qsizetype{found};
    }

private:
    static constexpr quint32 kNone = 0xFFFFFFFFu;

    std::size_t Hash(const char* bytes) const {
        quint32 word = 0;
        std::memcpy(&word, bytes, sizeof word);
        // Reads four bytes in native order and keeps the top bits_ bits of their product with a
        // fixed multiplier, so the index is always below the table size.
        return (word * 2654435761u) >> (32 - bits_);
    }

    int bits_ = 10;
    std::vector<quint32> table_;
};

class BpsEncoder {
public:
    BpsEncoder(const QByteArray& source, const QByteArray& target)
        : source_(source), target_(target), index_(source) {}

    QByteArray Encode() {
        out_.append(kMagic);
        Number(static_cast<quint64>(source_.size()));
        Number(static_cast<quint64>(target_.size()));
        Number(0);  // no metadata

        const qsizetype size = target_.size();
        qsizetype i = 0;
        while (i < size) {
            // Each kind of match counts only when it is long enough to pay for itself.
            qsizetype sameOffset = MatchLength(source_, i, i);
            if (sameOffset < kMinSourceRead)
                sameOffset = 0;
            qsizetype run = RunLength(i);
            if (run < kMinCopy)
                run = 0;
            qsizetype copyFrom = -1;
            qsizetype copyLength = 0;
            // Tries the point where the previous source copy ended, which needs only a small
            // offset, and the index's candidate; the longer match wins, the first on a tie.
            for (const qsizetype from : {sourceRelative_, CandidateInSource(i)}) {
                const qsizetype length = from >= 0 ? MatchLength(source_, from, i) : 0;
                if (length >= kMinCopy && length > copyLength) {
                    copyFrom = from;
                    copyLength = length;
                }
            }

            // Ties favour a same-offset source read, which needs no offset, and then a source copy
            // over a run.
            if (sameOffset > 0 && sameOffset >= copyLength && sameOffset >= run) {
                FlushLiteral(i);
                Action(SourceRead, sameOffset);
                i += sameOffset;
            } else if (copyLength > 0 && copyLength >= run) {
                FlushLiteral(i);
                Action(SourceCopy, copyLength);
                // The offset is relative to where the last source copy ended; that point then
                // moves to this copy's end.
                Offset(copyFrom - sourceRelative_);
                sourceRelative_ = copyFrom + copyLength;
                i += copyLength;
            } else if (run > 0) {
                // The run's first byte goes out as data unless the byte before already has its value;
                // the rest is a copy that overlaps itself and so repeats that byte.
                qsizetype repeat = run;
                if (i == 0 || target_[i - 1] != target_[i]) {
                    if (literalStart_ < 0)
                        literalStart_ = i;
                    ++i;
                    --repeat;
                }
                FlushLiteral(i);
                Action(TargetCopy, repeat);
                // The copy reads from the byte just before i. For A followed by nine B with the
                // run at i = 1, the first B joins the literal, then a copy of 8 from position 1
                // fills positions 2..9.
                Offset((i - 1) - targetRelative_);
                targetRelative_ = i - 1 + repeat;
                i += repeat;
            } else {
                if (literalStart_ < 0)
                    literalStart_ = i;
                ++i;
            }
        }
        // Emits any literal bytes still pending at the end of the target.
        FlushLiteral(size);

        AppendLittleEndian32(out_, Crc32(source_));
        AppendLittleEndian32(out_, Crc32(target_));
        // The patch checksum covers every byte before it, including the two checksums just
        // appended.
        AppendLittleEndian32(out_, Crc32(out_));
        return out_;
    }

private:
    void Number(quint64 data) {
        for (;;) {
            // Seven bits per byte, lowest first, with bit 7 set on the last byte. Subtracting one
            // after each non-final byte gives every value one encoding: 127 is 0xFF and 128 is
            // 0x00 0x80.
            const quint64 low = data & 0x7F;
            data >>= 7;
            if (data == 0) {
                out_.append(static_cast<char>(0x80 | low));
                return;
            }
            out_.append(static_cast<char>(low));
            --data;
        }
    }

    void Action(BpsAction action, qsizetype length) {
        // A TargetRead of length 5 becomes (4 << 2) | 1 = 17; a length must be at least 1.
        Number((static_cast<quint64>(length - 1) << 2) | action);
    }

    void Offset(qsizetype delta) {
        const quint64 magnitude = static_cast<quint64>(delta < 0 ? -delta : delta);
        // The sign goes in the low bit: -3 becomes 7 and +3 becomes 6.
        Number((magnitude << 1) | (delta < 0 ? 1 : 0));
    }

    // Pending literal bytes run from literalStart_ up to upTo; -1 means none are pending.
    void FlushLiteral(qsizetype upTo) {
        if (literalStart_ < 0)
            return;
        Action(TargetRead, upTo - literalStart_);
        out_.append(target_.constData() + literalStart_, upTo - literalStart_);
        literalStart_ = -1;
    }

    // How many bytes from target position `at` equal those from `from` in `fromBytes`.
    qsizetype MatchLength(const QByteArray& fromBytes, qsizetype from, qsizetype at) const {
        // Bounded by the ends of both arrays; a start past either end gives 0.
        const qsizetype limit = std::min(fromBytes.size() - from, target_.size() - at);
        if (limit <= 0)
            return 0;
        const char* const first = fromBytes.constData() + from;
        return std::mismatch(first, first + limit, target_.constData() + at).first - first;
    }

    qsizetype RunLength(qsizetype at) const {
        // Counts the byte at `at` itself, so the result is at least 1.
        qsizetype length = 1;
        while (at + length < target_.size() && target_[at + length] == target_[at])
            ++length;
        return length;
    }

    qsizetype CandidateInSource(qsizetype at) const {
        // Too near the target's end, or too small a source, for four bytes to be hashed.
        if (at + kHashedBytes > target_.size() || source_.size() < kHashedBytes)
            return -1;
        return index_.Candidate(target_.constData() + at);
    }

    const QByteArray& source_;
    const QByteArray& target_;
    SourceIndex index_;
    QByteArray out_;
    // Start of the pending literal bytes, or -1.
    qsizetype literalStart_ = -1;
    // End of the last source copy and end of the last target copy's reads; the format sends
    // offsets relative to these.
    qsizetype sourceRelative_ = 0;
    qsizetype targetRelative_ = 0;
};

class PatchReader {
public:
    PatchReader(const QByteArray& patch, qsizetype begin, qsizetype end) : patch_(patch), pos_(begin), end_(end) {}

    bool AtEnd() const { return pos_ >= end_; }
    qsizetype Left() const { return end_ - pos_; }

    quint8 Byte() {
        if (pos_ >= end_)
            throw PatchError(QStringLiteral("The BPS patch is damaged: it ends in the middle of an action."));
        return static_cast<quint8>(patch_[pos_++]);
    }

    quint64 Number() {
        quint64 data = 0;
        int shift = 0;
        for (;;) {
            const quint8 x = Byte();
            // Undoes the encoder's numbers: each non-final byte adds 1 << (shift + 7) back.
            data += quint64{x & 0x7Fu} << shift;
            if (x & 0x80)
                return data;
            shift += 7;
            // A ninth continuation byte would shift past 63 bits, so it is refused.
            if (shift > 56)
                throw PatchError(QStringLiteral("The BPS patch is damaged: it holds a number too large to be a size or an offset."));
            data += quint64{1} << shift;
        }
    }

    const char* Take(qsizetype count) {
        // No bounds check here; every caller first compares count with Left().
        const char* bytes = patch_.constData() + pos_;
        pos_ += count;
        return bytes;
    }

private:
    const QByteArray& patch_;
    qsizetype pos_;
    qsizetype end_;
};

// Moves `cursor` by the signed offset in `encoded`; false when it would leave 0..limit.
bool MoveCursor(quint64& cursor, quint64 encoded, quint64 limit) {
    // The low bit is the sign and the rest the distance: a cursor of 10 with encoded 7 moves back
    // 3 to 7. Each direction is checked before subtracting or adding, so the cursor never wraps.
    const quint64 magnitude = encoded >> 1;
    if (encoded & 1) {
        if (magnitude > cursor)
            return false;
        cursor -= magnitude;
    } else {
        if (magnitude > limit - cursor)
            return false;
        cursor += magnitude;
    }
    return true;
}

PatchError Malformed(const QString& problem) {
    return PatchError(QStringLiteral("The BPS patch is damaged: %1").arg(problem));
}

}  // namespace

QByteArray MakeBps(const QByteArray& source, const QByteArray& target) {
    return BpsEncoder(source, target).Encode();
}

QByteArray ApplyBps(const QByteArray& source, const QByteArray& patch, quint64 maxTargetSize) {
    if (!patch.startsWith(kMagic))
        throw PatchError(QStringLiteral("This is not a BPS patch: it does not start with \"BPS1\"."));
    // The smallest patch is four magic bytes, three one-byte numbers and the 12-byte footer: 19
    // bytes.
    if (patch.size() < kMagic.size() + 3 + kFooterSize)
        throw PatchError(QStringLiteral("The BPS patch is cut off: it is only %1 bytes long.").arg(patch.size()));
    const qsizetype footer = patch.size() - kFooterSize;
    const quint32 storedSourceCrc = ReadLittleEndian32(patch, footer);
    const quint32 storedTargetCrc = ReadLittleEndian32(patch, footer + 4);
    const quint32 storedPatchCrc = ReadLittleEndian32(patch, footer + 8);
    // The patch's own checksum covers all but its last four bytes, as MakeBps computed it.
    if (Crc32(QByteArrayView(patch).first(patch.size() - 4)) != storedPatchCrc)
        throw PatchError(QStringLiteral("The BPS patch is damaged or cut off: its own checksum does not match."));

    // Actions are read up to the footer, not up to the end of the patch.
    PatchReader reader(patch, kMagic.size(), footer);
    const quint64 sourceSize = reader.Number();
    const quint64 targetSize = reader.Number();
    const quint64 metadataSize = reader.Number();
    if (metadataSize > static_cast<quint64>(reader.Left()))
        throw Malformed(QStringLiteral("its metadata runs past the end of the patch."));
    // Metadata is skipped unread.
    reader.Take(static_cast<qsizetype>(metadataSize));

    const quint32 sourceCrc = Crc32(source);
    if (sourceSize != static_cast<quint64>(source.size()) || sourceCrc != storedSourceCrc)
        throw PatchError(QStringLiteral("This BPS patch was made for a different file: it expects %1 bytes with CRC32 %2, "
                                        "and this file has %3 bytes with CRC32 %4.")
                             .arg(sourceSize)
                             .arg(Crc(storedSourceCrc))
                             .arg(source.size())
                             .arg(Crc(sourceCrc)));
    // Checked before the result is allocated.
    if (targetSize > maxTargetSize)
        throw PatchError(QStringLiteral("The BPS patch would make a file of %1 bytes, larger than any cartridge.").arg(targetSize));

    QByteArray out(static_cast<qsizetype>(targetSize), '\0');
    char* const write = out.data();
    const char* const read = source.constData();
    quint64 outputOffset = 0;
    quint64 sourceRelative = 0;
    quint64 targetRelative = 0;
    while (!reader.AtEnd()) {
        const quint64 command = reader.Number();
        // Lengths are stored minus one, so every action writes at least one byte; outputOffset
        // never passes targetSize, so the subtraction cannot wrap.
        const quint64 length = (command >> 2) + 1;
        if (length > targetSize - outputOffset)
            throw Malformed(QStringLiteral("an action writes past the end of the %1-byte result.").arg(targetSize));
        switch (command & 3) {
        case SourceRead:
            // A source read takes the bytes at the same offset in the original file.
            if (outputOffset + length > sourceSize)
                throw Malformed(QStringLiteral("an action reads past the end of the original file."));
            std::memcpy(write + outputOffset, read + outputOffset, length);
            break;
        case TargetRead:
            if (length > static_cast<quint64>(reader.Left()))
                throw Malformed(QStringLiteral("an action's data runs past the end of the patch."));
            std::memcpy(write + outputOffset, reader.Take(static_cast<qsizetype>(length)), length);
            break;
        case SourceCopy:
            // The cursor first moves by the offset, then needs length bytes of source after it.
            if (!MoveCursor(sourceRelative, reader.Number(), sourceSize) || length > sourceSize - sourceRelative)
                throw Malformed(QStringLiteral("an action copies from outside the original file."));
            std::memcpy(write + outputOffset, read + sourceRelative, length);
            sourceRelative += length;
            break;
        case TargetCopy:
            // Byte by byte: the copy may overlap the bytes it writes, which repeats them.
            if (!MoveCursor(targetRelative, reader.Number(), targetSize) || targetRelative >= outputOffset)
                throw Malformed(QStringLiteral("an action copies from outside the part of the result already written."));
            // Since the read position starts before the write position, each byte read was written
            // earlier in this loop or before it.
            for (quint64 i = 0; i < length; ++i)
                write[outputOffset + i] = write[targetRelative + i];
            targetRelative += length;
            break;
        }
        outputOffset += length;
    }
    // The actions stopped short of the result's stated size.
    if (outputOffset != targetSize)
        throw Malformed(QStringLiteral("its actions make %1 of the %2 bytes of the result.").arg(outputOffset).arg(targetSize));
    // The output checksum must match the target CRC stored in the footer.
    if (Crc32(out) != storedTargetCrc)
        throw PatchError(QStringLiteral("The BPS patch gives a result that fails its checksum."));
    return out;
}

}  // namespace mossgrove::patch
