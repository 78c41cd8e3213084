/*
 * Compares two ROM images region by region: each level's map and header, each metatile table
 * entry, and the bytes outside the three tables. Span marks a region, RangeDiffers compares the
 * bytes both images have with memcmp and counts a byte only one image has as changed, and
 * ByteDiffers applies the same rule to one byte. CompareRoms builds a whole RomChanges, while
 * ChangedCells and HeaderChanged answer for one level and report nothing changed outside
 * 1..kLevelCount.
 */
#include "model/backup/RomChanges.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace mossgrove {
namespace {

// Each size is computed in qsizetype, because the first factor is widened before the
// multiplication.
constexpr qsizetype kMetatileTableSize = qsizetype{kMetatileCount} * kMetatileEntrySize;
constexpr qsizetype kLevelMapTableSize = qsizetype{kLevelCount} * kLevelMapSize;
constexpr qsizetype kLevelHeaderTableSize = qsizetype{kLevelCount} * kLevelHeaderSize;

// A half-open region [first, end()).
struct Span {
    qsizetype first;
    qsizetype size;
    constexpr qsizetype end() const { return first + size; }
};

// The three tables in file order; the bytes between and around them are "other".
constexpr std::array<Span, 3> kTables{{
    {kMetatileTable, kMetatileTableSize},
    {kLevelMapTable, kLevelMapTableSize},
    {kLevelHeaderTable, kLevelHeaderTableSize},
}};
// The gap loop in CompareRoms depends on this order; out of order, table.first - gapStart would
// give a negative gap size.
static_assert(kTables[0].end() <= kTables[1].first && kTables[1].end() <= kTables[2].first,
              "the tables must be listed in file order without overlap");

// Example: with a 10 bytes and b 12 bytes, offset 11 differs (only b has it), but offset 12 does
// not (neither has it).
bool ByteDiffers(QByteArrayView a, QByteArrayView b, qsizetype offset) {
    const bool inA = offset < a.size();
    const bool inB = offset < b.size();
    if (inA != inB)
        return true;
    return inA && a[offset] != b[offset];
}

bool RangeDiffers(QByteArrayView a, QByteArrayView b, Span span) {
    // Example: span {100, 16} with a 108 bytes and b 200 bytes gives commonEnd 108, so memcmp
    // checks bytes 100..107, and longerEnd min(116, 200) = 116 > 108 reports b's extra bytes
    // 108..115.
    const qsizetype commonEnd = std::min({span.end(), a.size(), b.size()});
    if (commonEnd > span.first &&
        std::memcmp(a.data() + span.first, b.data() + span.first, static_cast<std::size_t>(commonEnd - span.first)) != 0)
        return true;
    // Past the shorter image: a byte that only one of them has.
    const qsizetype longerEnd = std::min(span.end(), std::max(a.size(), b.size()));
    // The max with span.first covers a span lying wholly past the shorter image; if both images
    // are 50 bytes, longerEnd 50 is not > 100 and nothing differs.
    return longerEnd > std::max(commonEnd, span.first);
}

// Levels are numbered from 1, so 0 is rejected.
bool ValidLevel(int level) { return level >= 1 && level <= kLevelCount; }

Span LevelMapSpan(int level) { return {LevelMapOffset(kLevelMapTable, level), kLevelMapSize}; }
Span LevelHeaderSpan(int level) { return {LevelHeaderOffset(kLevelHeaderTable, level), kLevelHeaderSize}; }

}  // namespace

RomChanges CompareRoms(QByteArrayView original, QByteArrayView current) {
    RomChanges changes;
    // Levels are pushed in ascending order; when the map already differs, || skips the header
    // check.
    for (int level = 1; level <= kLevelCount; ++level) {
        if (RangeDiffers(original, current, LevelMapSpan(level)) ||
            RangeDiffers(original, current, LevelHeaderSpan(level)))
            changes.levels.push_back(level);
    }
    for (int entry = 0; entry < kMetatileCount; ++entry) {
        // Entry i starts i entries into the table, so each entry is compared on its own.
        const Span span{kMetatileTable + qsizetype{kMetatileEntrySize} * entry, kMetatileEntrySize};
        if (RangeDiffers(original, current, span))
            changes.metatileEntries.push_back(entry);
    }

    // A size difference alone is enough to set otherBytes.
    changes.otherBytes = original.size() != current.size();
    qsizetype gapStart = 0;
    // Covers the gap before each table: [0, first table), then the space between consecutive
    // tables.
    for (const Span& table : kTables) {
        // Once otherBytes is true, || short-circuits and the remaining gaps are not compared.
        changes.otherBytes = changes.otherBytes || RangeDiffers(original, current, {gapStart, table.first - gapStart});
        gapStart = table.end();
    }
    // The tail after the last table runs to the end of the longer image, so bytes only one image
    // has are included.
    const qsizetype longer = std::max(original.size(), current.size());
    if (longer > gapStart)
        changes.otherBytes = changes.otherBytes || RangeDiffers(original, current, {gapStart, longer - gapStart});
    return changes;
}

// Bit i comes from ByteDiffers on the map's byte i; an invalid level returns all bits clear.
std::bitset<kLevelMapSize> ChangedCells(QByteArrayView original, QByteArrayView current, int level) {
    std::bitset<kLevelMapSize> cells;
    if (!ValidLevel(level))
        return cells;
    const Span map = LevelMapSpan(level);
    for (int cell = 0; cell < kLevelMapSize; ++cell)
        cells[static_cast<std::size_t>(cell)] = ByteDiffers(original, current, map.first + cell);
    return cells;
}

bool HeaderChanged(QByteArrayView original, QByteArrayView current, int level) {
    return ValidLevel(level) && RangeDiffers(original, current, LevelHeaderSpan(level));
}

}  // namespace mossgrove
