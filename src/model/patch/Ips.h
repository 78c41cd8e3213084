#pragma once
// IPS patches: "PATCH", records of (3-byte big-endian offset, 2-byte size, data)
// or (offset, size 0, 2-byte run length, 1 byte value), "EOF", and optionally a
// 3-byte size the result is cut to. Offsets are 24-bit, so files are at most 16 MiB.

#include <QByteArray>

namespace mossgrove::patch {

inline constexpr qsizetype kIpsMaxFileSize = 0x1000000;
// The furthest a record can reach: the last offset and the largest record.
inline constexpr qsizetype kIpsMaxResultSize = 0xFFFFFF + 0xFFFF;

// Throws PatchError when either file is over kIpsMaxFileSize.
QByteArray MakeIps(const QByteArray& source, const QByteArray& target);

// Throws PatchError for a patch that is not IPS, is cut off or is malformed, or
// that would grow the file past maxResultSize (refused before it grows).
QByteArray ApplyIps(const QByteArray& source, const QByteArray& patch, qsizetype maxResultSize = kIpsMaxResultSize);

}  // namespace mossgrove::patch
