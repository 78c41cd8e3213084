#pragma once
// BPS patches: "BPS1", source size, target size, metadata, the actions that build
// the target (SourceRead, TargetRead, SourceCopy, TargetCopy), then the CRC-32s of
// the source, the target and the patch itself, little-endian.

#include <QByteArray>

namespace mossgrove::patch {

// Larger than any cartridge; a patch asking for more is refused before anything is allocated.
inline constexpr quint64 kBpsMaxTargetSize = quint64{256} * 1024 * 1024;

QByteArray MakeBps(const QByteArray& source, const QByteArray& target);

// Throws PatchError for a patch made for another file, a damaged or malformed patch,
// a result over maxTargetSize (refused before it is allocated) or a result that
// fails its checksum.
QByteArray ApplyBps(const QByteArray& source, const QByteArray& patch, quint64 maxTargetSize = kBpsMaxTargetSize);

}  // namespace mossgrove::patch
