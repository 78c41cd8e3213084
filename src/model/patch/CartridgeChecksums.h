#pragma once
// The two checksums of a Game Boy cartridge header. The header checksum at 0x14D
// covers 0x134..0x14C (the boot ROM refuses a cartridge where it is wrong); the
// global checksum at 0x14E..0x14F, big-endian, is the sum of every other byte of
// the file and is not checked by the hardware.

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <array>

namespace mossgrove::patch {

inline constexpr qsizetype kHeaderChecksumOffset = 0x14D;
inline constexpr qsizetype kGlobalChecksumOffset = 0x14E;
inline constexpr qsizetype kCartridgeHeaderEnd = 0x150;

struct ChecksumReport {
    quint8 storedHeader = 0;
    quint8 computedHeader = 0;
    quint16 storedGlobal = 0;
    quint16 computedGlobal = 0;

    bool headerOk() const { return storedHeader == computedHeader; }
    bool globalOk() const { return storedGlobal == computedGlobal; }
};

// Throws PatchError for an image shorter than the header (0x150 bytes).
ChecksumReport CheckChecksums(QByteArrayView rom);

// The bytes for 0x14D, 0x14E and 0x14F that make both checksums right; the global
// sum counts the new header checksum. Throws like CheckChecksums.
std::array<quint8, 3> FixedChecksumBytes(QByteArrayView rom);

// Stores FixedChecksumBytes(rom) at 0x14D..0x14F and changes nothing else.
void FixChecksums(QByteArray& rom);

}  // namespace mossgrove::patch
