#pragma once
// BPS patches: "BPS1", source size, target size, metadata, the actions that build
// the target (SourceRead, TargetRead, SourceCopy, TargetCopy), then the CRC-32s of
// the source, the target and the patch itself, little-endian.

#include <QByteArray>

namespace mossgrove::patch {

QByteArray MakeBps(const QByteArray& source, const QByteArray& target);

// Throws PatchError for a patch made for another file, a damaged or malformed patch,
// a result larger than any cartridge (refused before it is allocated) or a
// result that fails its checksum.
QByteArray ApplyBps(const QByteArray& source, const QByteArray& patch);

}  // namespace mossgrove::patch
