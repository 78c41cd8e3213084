#pragma once
// Reordering the stored levels: a level moved to another number (the levels
// between shift by one) or two levels swapped. Maps and headers move together.

#include "model/core/Result.h"
#include "model/core/RomWrite.h"

#include <QString>
#include <optional>
#include <vector>

namespace mossgrove {

// Which stored level each number 1..86 holds afterwards (element 0 is level 1's).
std::vector<int> MovedOrder(int from, int to);
std::vector<int> SwappedOrder(int a, int b);

// Why `a` and `b` cannot be moved or swapped (a number outside 1..86, the
// same number twice), or nothing.
std::optional<QString> ReorderRefusal(int a, int b);

// The bytes of the map and header tables at `mapBase` and `headerBase` that
// take the stored levels in `order`: one change for the maps and one for the
// headers, from the first number that changes to the last.
Result<std::vector<RomChange>> ReorderChanges(const RomFile& rom, RomOffset mapBase, RomOffset headerBase,
                                              const std::vector<int>& order);

}  // namespace mossgrove
