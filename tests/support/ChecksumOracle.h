#pragma once
// The cartridge header's two checksums counted byte by byte, as the boot ROM and
// the header's description put them, apart from the editor's own code: the
// suites judge the checksum report and the fix against these.

#include <QByteArray>
#include <QtGlobal>

#include <array>

namespace mossgrove::test {

struct HandChecksums {
    quint8 storedHeader = 0;
    quint8 computedHeader = 0;   // 0 - (each byte of 0x134..0x14C) - 1, in 8 bits
    quint16 storedGlobal = 0;    // 0x14E high, 0x14F low
    quint16 computedGlobal = 0;  // every byte but 0x14E and 0x14F, in 16 bits
};

inline HandChecksums HandComputed(const QByteArray& rom) {
    HandChecksums sums;
    int header = 0;
    for (int i = 0x134; i <= 0x14C; ++i) header = (header - static_cast<quint8>(rom[i]) - 1) & 0xFF;
    unsigned sum = 0;
    for (qsizetype i = 0; i < rom.size(); ++i)
        if (i != 0x14E && i != 0x14F) sum += static_cast<quint8>(rom[i]);
    sums.storedHeader = static_cast<quint8>(rom[0x14D]);
    sums.computedHeader = static_cast<quint8>(header);
    sums.storedGlobal = static_cast<quint16>(static_cast<quint8>(rom[0x14E]) << 8 | static_cast<quint8>(rom[0x14F]));
    sums.computedGlobal = static_cast<quint16>(sum & 0xFFFF);
    return sums;
}

// The bytes for 0x14D, 0x14E and 0x14F that make both checksums right: the header
// checksum first, then the global sum counted with that byte in place.
inline std::array<quint8, 3> HandFixedBytes(QByteArray rom) {
    rom[0x14D] = static_cast<char>(HandComputed(rom).computedHeader);
    const quint16 global = HandComputed(rom).computedGlobal;
    return {static_cast<quint8>(rom[0x14D]), static_cast<quint8>(global >> 8), static_cast<quint8>(global & 0xFF)};
}

// `rom` with those three bytes in place.
inline QByteArray HandFixed(QByteArray rom) {
    const std::array<quint8, 3> bytes = HandFixedBytes(rom);
    for (int i = 0; i < 3; ++i) rom[0x14D + i] = static_cast<char>(bytes[std::size_t(i)]);
    return rom;
}

}  // namespace mossgrove::test
