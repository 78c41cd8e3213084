/*
 * Makes IPS patches by comparing two files, and applies them. IpsEncoder walks the target, skips
 * bytes equal to the source, and groups nearby changes into regions. It writes each region as
 * literal or run records, and a shorter target ends the patch with the size to cut to. ApplyIps
 * starts from a copy of the source and replays the records in order. GrowTo zero-fills the copy as
 * records reach past its end, and refuses an over-limit size before resizing. Before every read of
 * a field, ApplyIps checks that enough patch bytes remain.
 */
#include "model/patch/Ips.h"

#include "model/patch/PatchError.h"

#include <QByteArrayView>

#include <algorithm>
#include <cstring>

namespace mossgrove::patch {

namespace {

constexpr QByteArrayView kMagic = "PATCH";
constexpr QByteArrayView kEndMarker = "EOF";
// A record starting here would have its offset read as the end marker.
constexpr qsizetype kEndMarkerOffset = 0x454F46;
// The largest value a 2-byte size or run length can hold.
constexpr qsizetype kMaxRecordSize = 0xFFFF;
constexpr qsizetype kRecordHeaderSize = 5;
// A run record is the 5-byte header (3 offset, 2 size) plus a 2-byte length and a 1-byte value.
constexpr qsizetype kRunRecordSize = 8;

// Writes the low byteCount bytes, highest first, and drops higher bits. For example, 0x012345 with
// 3 bytes gives 01 23 45.
void AppendBigEndian(QByteArray& out, quint32 value, int byteCount) {
    for (int shift = 8 * (byteCount - 1); shift >= 0; shift -= 8)
        out.append(static_cast<char>((value >> shift) & 0xFF));
}

// The caller must make sure pos + byteCount lies inside bytes. ApplyIps checks the remaining
// length before each call.
quint32 ReadBigEndian(const QByteArray& bytes, qsizetype pos, int byteCount) {
    quint32 value = 0;
    for (int i = 0; i < byteCount; ++i)
        value = (value << 8) | static_cast<quint8>(bytes[pos + i]);
    return value;
}

QString Hex(qsizetype value) {
    return QStringLiteral("0x%1").arg(QString::number(value, 16).toUpper());
}

class IpsEncoder {
public:
    // Holds references, so source and target must outlive the encoder. The magic is written first,
    // so Encode only appends records.
    IpsEncoder(const QByteArray& source, const QByteArray& target) : source_(source), target_(target) {
        out_.append(kMagic);
    }

    QByteArray Encode() {
        const qsizetype size = target_.size();
        qsizetype i = 0;
        while (i < size) {
            if (!Differs(i)) {
                i = NextDifference(i);
                continue;
            }
            // Changes separated by fewer unchanged bytes than a record header costs share a record.
            qsizetype lastChanged = i;
            // Example: changes at 10 and 15 share one record, because 15 - 10 = 5 is within the
            // limit. A change at 16 would end the region at 10 and start a new record.
            for (qsizetype j = i + 1; j < size && j - lastChanged <= kRecordHeaderSize; ++j)
                if (Differs(j))
                    lastChanged = j;
            EncodeRegion(i, lastChanged + 1);
            i = lastChanged + 1;
        }
        out_.append(kEndMarker);
        // A longer target needs no size: every byte past the source's end counts as changed and is
        // written out.
        if (target_.size() < source_.size())
            AppendBigEndian(out_, static_cast<quint32>(target_.size()), 3);
        return out_;
    }

private:
    // Assumes i is below the target's size. Past the source's end, every target byte is a change.
    bool Differs(qsizetype i) const { return i >= source_.size() || source_[i] != target_[i]; }

    // The first offset from `from` on where the files differ, or the target's size.
    qsizetype NextDifference(qsizetype from) const {
        const qsizetype common = std::min(source_.size(), target_.size());
        if (from >= common)
            return from;
        const char* const sourceBytes = source_.constData();
        const char* const targetBytes = target_.constData();
        // The result is the first mismatch, or common when the rest of the shared length matches.
        // The Encode loop then ends or treats the bytes past the source as changed.
        return std::mismatch(targetBytes + from, targetBytes + common, sourceBytes + from).first - targetBytes;
    }

    void EncodeRegion(qsizetype begin, qsizetype end) {
        qsizetype literalStart = -1;
        // Emits the open literal record from literalStart up to upTo; does nothing when no literal
        // is open.
        auto flushLiteral = [&](qsizetype upTo) {
            if (literalStart < 0)
                return;
            AppendBigEndian(out_, static_cast<quint32>(literalStart), 3);
            AppendBigEndian(out_, static_cast<quint32>(upTo - literalStart), 2);
            out_.append(target_.constData() + literalStart, upTo - literalStart);
            literalStart = -1;
        };

        qsizetype p = begin;
        while (p < end) {
            // The offset cannot be 0, so p - 1 is always a valid byte. The byte at p goes into the
            // new literal record.
            if (literalStart < 0 && p == kEndMarkerOffset) {
                // Start one byte earlier, rewriting the byte before with its own value.
                literalStart = p - 1;
                ++p;
                continue;
            }
            // A literal reaching the largest size is closed. The loop then looks at p again with
            // no literal open.
            if (literalStart >= 0 && p - literalStart == kMaxRecordSize) {
                flushLiteral(p);
                continue;
            }
            qsizetype run = 1;
            // The run stops at the region's end, at the largest run length, or at the first
            // different byte.
            while (p + run < end && run < kMaxRecordSize && target_[p + run] == target_[p])
                ++run;
            // A run record pays off when it is longer than the bytes it saves, counting
            // the header of the literal record that has to follow it.
            const qsizetype worthAfter = (literalStart >= 0 ? kRunRecordSize : kRunRecordSize - kRecordHeaderSize)
                                         + (p + run < end ? kRecordHeaderSize : 0);
            // Example: with no literal open and the run reaching the region's end, worthAfter is
            // 3. A run of 4 then costs 8 bytes as a run record instead of 9 as a literal. With a
            // literal open and bytes after the run, the run must exceed 13.
            if (run > worthAfter && p != kEndMarkerOffset) {
                flushLiteral(p);
                AppendBigEndian(out_, static_cast<quint32>(p), 3);
                // A size of 0 is what marks a run record.
                AppendBigEndian(out_, 0, 2);
                AppendBigEndian(out_, static_cast<quint32>(run), 2);
                out_.append(target_[p]);
                p += run;
                continue;
            }
            if (literalStart < 0)
                literalStart = p;
            ++p;
        }
        // Closes a literal that is still open at the region's end.
        flushLiteral(end);
    }

    const QByteArray& source_;
    const QByteArray& target_;
    QByteArray out_;
};

// Refuses before resizing, so an over-limit record never allocates. Any gap between the old end
// and the new one is filled with zeros.
void GrowTo(QByteArray& bytes, qsizetype size, qsizetype maxSize) {
    const qsizetype oldSize = bytes.size();
    if (size <= oldSize)
        return;
    if (size > maxSize)
        throw PatchError(QStringLiteral("The IPS patch would make a file of at least %1 bytes, larger than any cartridge.")
                             .arg(size));
    bytes.resize(size);
    std::memset(bytes.data() + oldSize, 0, static_cast<size_t>(size - oldSize));
}

}  // namespace

QByteArray MakeIps(const QByteArray& source, const QByteArray& target) {
    // Offsets are 3 bytes, so both files are checked against the 24-bit limit before encoding.
    if (source.size() > kIpsMaxFileSize)
        throw PatchError(QStringLiteral("An IPS patch cannot describe files over 16 MiB, and the original file has %1 bytes.")
                             .arg(source.size()));
    if (target.size() > kIpsMaxFileSize)
        throw PatchError(QStringLiteral("An IPS patch cannot describe files over 16 MiB, and the changed file has %1 bytes.")
                             .arg(target.size()));
    return IpsEncoder(source, target).Encode();
}

QByteArray ApplyIps(const QByteArray& source, const QByteArray& patch, qsizetype maxResultSize) {
    if (!patch.startsWith(kMagic))
        throw PatchError(QStringLiteral("This is not an IPS patch: it does not start with \"PATCH\"."));
    QByteArray out = source;
    qsizetype pos = kMagic.size();
    for (;;) {
        const qsizetype left = patch.size() - pos;
        if (left < 3)
            throw PatchError(QStringLiteral("The IPS patch is cut off: it ends without its \"EOF\" marker."));
        // The end marker is tested before a record header, so a record at offset 0x454F46 would be
        // read as the end. This is why the encoder never starts a record there.
        if (QByteArrayView(patch).sliced(pos, 3) == kEndMarker) {
            pos += 3;
            if (patch.size() == pos)
                return out;
            // Exactly three bytes, a truncation size, may follow the marker.
            if (patch.size() - pos != 3)
                throw PatchError(QStringLiteral("The IPS patch is damaged: %1 unexpected bytes follow its \"EOF\" marker.")
                                     .arg(patch.size() - pos));
            const qsizetype truncatedSize = ReadBigEndian(patch, pos, 3);
            // The truncation size may only shrink the result, never grow it.
            if (truncatedSize > out.size())
                throw PatchError(QStringLiteral("The IPS patch is damaged: it cuts the file to %1 bytes, but the file has only %2.")
                                     .arg(truncatedSize)
                                     .arg(out.size()));
            out.truncate(truncatedSize);
            return out;
        }
        if (left < kRecordHeaderSize)
            throw PatchError(QStringLiteral("The IPS patch is cut off in the record at patch offset %1.").arg(Hex(pos)));
        const qsizetype recordPos = pos;
        const qsizetype offset = ReadBigEndian(patch, pos, 3);
        const qsizetype size = ReadBigEndian(patch, pos + 3, 2);
        pos += kRecordHeaderSize;
        if (size == 0) {
            if (patch.size() - pos < 3)
                throw PatchError(QStringLiteral("The IPS patch is cut off in the record at patch offset %1.").arg(Hex(recordPos)));
            const qsizetype runLength = ReadBigEndian(patch, pos, 2);
            const char value = patch[pos + 2];
            pos += 3;
            // offset + runLength is at most 0xFFFFFF + 0xFFFF, so the sum cannot overflow
            // qsizetype before GrowTo checks it.
            GrowTo(out, offset + runLength, maxResultSize);
            std::memset(out.data() + offset, value, static_cast<size_t>(runLength));
        } else {
            if (patch.size() - pos < size)
                throw PatchError(QStringLiteral("The IPS patch is cut off in the record at patch offset %1.").arg(Hex(recordPos)));
            GrowTo(out, offset + size, maxResultSize);
            std::memcpy(out.data() + offset, patch.constData() + pos, static_cast<size_t>(size));
            pos += size;
        }
    }
}

}  // namespace mossgrove::patch
