/*
 * Names the part of the game data a ROM offset falls in, and turns a list of changed offsets into
 * one readable phrase. RomPlaceOf tries the areas in a fixed order and the first match wins.
 * DescribeBytes groups consecutive offsets of one place and counts offsets with no place together.
 */
#include "model/core/RomPlaces.h"

#include <QCoreApplication>
#include <QStringList>

namespace mossgrove {

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("RomPlaces", text); }

constexpr RomOffset kCartridgeHeaderFirst = 0x100;
constexpr RomOffset kCartridgeHeaderEnd = 0x150;

// The subtraction runs only once offset >= first, so it cannot wrap. The map table, 72 * 86 = 6192
// bytes from 0x60AD, takes 0x60AD through 0x78DC.
bool Inside(RomOffset offset, RomOffset first, int size) {
    return offset >= first && offset - first < static_cast<RomOffset>(size);
}

}  // namespace

QString RomPlaceOf(RomOffset offset) {
    if (Inside(offset, kLevelMapTable, kLevelMapSize * kLevelCount))
        return Tr("level %1's map").arg((offset - kLevelMapTable) / kLevelMapSize + 1);
    if (Inside(offset, kLevelHeaderTable, kLevelHeaderSize * kLevelCount))
        return Tr("level %1's header").arg((offset - kLevelHeaderTable) / kLevelHeaderSize + 1);
    if (Inside(offset, kMetatileTable, kMetatileTableSize)) {
        // The game reads metatile 9 from entry 32, and entry 9 not at all.
        const int entry = static_cast<int>(offset - kMetatileTable) / kMetatileEntrySize;
        if (entry == 32) return Tr("metatiles 9 and 32");
        if (entry == 9) return Tr("the unused metatile entry 9");
        return Tr("metatile %1").arg(entry);
    }
    if (Inside(offset, kTilePatternsFirst, kTilePatternAreaSize)) {
        // Tiles 0..128 lie from 0x9000 up, tiles 129..255 below it (see PatternOffset).
        const int distance = static_cast<int>(offset) - static_cast<int>(kTilePatternBase);
        // Negative distances round toward minus infinity: -1 and -16 give -1 (tile 255), -17 gives
        // -2 (tile 254). 0x8810 gives -127, tile 129.
        const int signedIndex = distance >= 0 ? distance / kTilePatternSize
                                              : -((-distance + kTilePatternSize - 1) / kTilePatternSize);
        return Tr("tile %1's pattern").arg(signedIndex < 0 ? signedIndex + 256 : signedIndex);
    }
    if (offset >= kCartridgeHeaderFirst && offset < kCartridgeHeaderEnd) return Tr("the cartridge header");
    return {};
}

QString DescribeBytes(const std::vector<RomOffset>& offsets) {
    QStringList items;
    QString place;
    int count = 0;
    int elsewhere = 0;
    const auto flush = [&] {
        if (count == 0) return;
        items << (count == 1 ? Tr("1 byte of %1").arg(place) : Tr("%1 bytes of %2").arg(count).arg(place));
        count = 0;
    };
    for (const RomOffset offset : offsets) {
        const QString here = RomPlaceOf(offset);
        if (here.isEmpty()) {
            ++elsewhere;
            continue;
        }
        // Only adjacent offsets merge, so level 1's map, level 2's map, then level 1's map again
        // give three items.
        if (here != place) flush();
        place = here;
        ++count;
    }
    flush();
    if (elsewhere == 1) items << Tr("1 byte elsewhere in the ROM");
    if (elsewhere > 1) items << Tr("%1 bytes elsewhere in the ROM").arg(elsewhere);
    // No items give an empty string; one item is returned as it is.
    if (items.size() <= 1) return items.value(0);
    const QString last = items.takeLast();
    // For example: "2 bytes of level 1's map, 1 byte of metatile 5 and 3 bytes elsewhere in the
    // ROM".
    return Tr("%1 and %2").arg(items.join(QStringLiteral(", ")), last);
}

}  // namespace mossgrove
