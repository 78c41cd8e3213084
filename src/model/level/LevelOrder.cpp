/*
 * Builds level reorderings as permutations: MovedOrder and SwappedOrder give, for each number, the
 * stored level it should hold, starting from the identity order. Neither builder checks its
 * arguments, so ReorderRefusal must accept them first. ReorderChanges reads the map and header
 * records from the ROM in the new order and returns them as two writes spanning only the numbers
 * that differ.
 */
#include "model/level/LevelOrder.h"

#include "model/level/LevelRecords.h"

#include <numeric>

namespace mossgrove {

namespace {

// Each number holds itself: element k is k + 1.
std::vector<int> Identity() {
    std::vector<int> order(kLevelCount);
    std::iota(order.begin(), order.end(), 1);
    return order;
}

// The bytes of `size`-byte records for numbers first..last in `order`, read from the table at `base`.
std::vector<std::uint8_t> Reordered(const RomFile& rom, RomOffset base, int size, const std::vector<int>& order,
                                    int first, int last) {
    std::vector<std::uint8_t> bytes;
    for (int number = first; number <= last; ++number) {
        std::vector<std::uint8_t> record(static_cast<std::size_t>(size));
        // order[number - 1] names the stored level, whose record sits (level - 1) * size bytes
        // past base.
        rom.ReadBytes(base + static_cast<RomOffset>((order[std::size_t(number - 1)] - 1) * size), record);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return bytes;
}

}  // namespace

std::vector<int> MovedOrder(int from, int to) {
    std::vector<int> order = Identity();
    const auto at = [&order](int number) { return order.begin() + (number - 1); };
    // On 1..6, moving 2 to 5 gives 1,3,4,5,2,6 and moving 5 to 2 gives 1,5,2,3,4,6; equal numbers
    // leave the identity.
    if (from < to)
        std::rotate(at(from), at(from) + 1, at(to) + 1);
    else if (to < from)
        std::rotate(at(to), at(from), at(from) + 1);
    return order;
}

std::vector<int> SwappedOrder(int a, int b) {
    std::vector<int> order = Identity();
    std::swap(order[std::size_t(a - 1)], order[std::size_t(b - 1)]);
    return order;
}

std::optional<QString> ReorderRefusal(int a, int b) {
    for (const int level : {a, b})
        if (level < 1 || level > kLevelCount)
            return QStringLiteral("There is no level %1: levels are 1 to %2.").arg(level).arg(kLevelCount);
    if (a == b) return QStringLiteral("Level %1 is already there.").arg(a);
    return std::nullopt;
}

Result<std::vector<RomChange>> ReorderChanges(const RomFile& rom, RomOffset mapBase, RomOffset headerBase,
                                              const std::vector<int>& order) {
    // first and last bound the numbers whose stored level changes: swapping 3 and 7 gives 3 and 7,
    // so five records of each table are rewritten.
    int first = 0, last = 0;
    for (int number = 1; number <= kLevelCount; ++number)
        if (order[std::size_t(number - 1)] != number) {
            if (first == 0) first = number;
            last = number;
        }
    // An identity order needs no writes.
    if (first == 0) return std::vector<RomChange>{};
    try {
        return std::vector<RomChange>{
            {LevelMapOffset(mapBase, first), {}, Reordered(rom, mapBase, kLevelMapSize, order, first, last)},
            {LevelHeaderOffset(headerBase, first), {}, Reordered(rom, headerBase, kLevelHeaderSize, order, first, last)},
        };
    } catch (const RomError& error) {
        // A failed read gives an error and no changes at all.
        return OperationError::FromRom(error);
    }
}

}  // namespace mossgrove
