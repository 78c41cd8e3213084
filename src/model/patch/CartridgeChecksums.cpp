/*
 * Computes, checks and repairs the two checksums of a Game Boy cartridge header. Each public
 * function first calls RequireHeader, so the fixed offsets read below always lie inside the image.
 * CheckChecksums compares the stored values with computed ones. FixedChecksumBytes works out the
 * values that would be right, and FixChecksums writes them into the image in place.
 */
#include "model/patch/CartridgeChecksums.h"

#include "model/patch/PatchError.h"

namespace mossgrove::patch {

namespace {

constexpr qsizetype kHeaderChecksumFirst = 0x134;

void RequireHeader(QByteArrayView rom) {
    if (rom.size() < kCartridgeHeaderEnd)
        throw PatchError(QStringLiteral("The file is too short to be a Game Boy cartridge: it has %1 bytes, "
                                        "and the cartridge header ends at byte %2.")
                             .arg(rom.size())
                             .arg(kCartridgeHeaderEnd));
}

quint8 Byte(QByteArrayView rom, qsizetype offset) {
    return static_cast<quint8>(rom[offset]);
}

quint8 HeaderChecksum(QByteArrayView rom) {
    quint8 checksum = 0;
    // Each of the 25 bytes 0x134..0x14C subtracts itself plus one, wrapping at 8 bits. For
    // example, 25 zero bytes give 0 - 25 = 0xE7.
    for (qsizetype i = kHeaderChecksumFirst; i < kHeaderChecksumOffset; ++i)
        checksum = static_cast<quint8>(checksum - Byte(rom, i) - 1);
    return checksum;
}

// The sum of every byte outside 0x14D..0x14F, to which the header checksum byte is added.
quint16 SumWithoutChecksums(QByteArrayView rom) {
    quint32 sum = 0;
    // Unsigned wraparound in the 32-bit sum keeps the low 16 bits right for any file length.
    for (qsizetype i = 0; i < rom.size(); ++i)
        if (i < kHeaderChecksumOffset || i > kGlobalChecksumOffset + 1)
            sum += Byte(rom, i);
    return static_cast<quint16>(sum);
}

}  // namespace

ChecksumReport CheckChecksums(QByteArrayView rom) {
    RequireHeader(rom);
    ChecksumReport report;
    report.storedHeader = Byte(rom, kHeaderChecksumOffset);
    report.computedHeader = HeaderChecksum(rom);
    report.storedGlobal = static_cast<quint16>((Byte(rom, kGlobalChecksumOffset) << 8) | Byte(rom, kGlobalChecksumOffset + 1));
    // The stored header byte is added, not the computed one, so the global checksum is judged
    // against the file as it is.
    report.computedGlobal = static_cast<quint16>(SumWithoutChecksums(rom) + report.storedHeader);
    return report;
}

std::array<quint8, 3> FixedChecksumBytes(QByteArrayView rom) {
    RequireHeader(rom);
    const quint8 header = HeaderChecksum(rom);
    // Adds the new header checksum, so the global value is still right once both are written.
    const quint16 global = static_cast<quint16>(SumWithoutChecksums(rom) + header);
    return {header, static_cast<quint8>(global >> 8), static_cast<quint8>(global & 0xFF)};
}

void FixChecksums(QByteArray& rom) {
    const std::array<quint8, 3> bytes = FixedChecksumBytes(rom);
    // Relies on the three checksum bytes being adjacent: header at 0x14D, then the global high and
    // low bytes.
    for (int i = 0; i < 3; ++i)
        rom[kHeaderChecksumOffset + i] = static_cast<char>(bytes[i]);
}

}  // namespace mossgrove::patch
