#pragma once
// Levels as JSON: {"levels": [{"level": n, "map": [8 rows of 9], "header": [14]}]}.
// The export adds "headerFields" (the header by name) and a top-level "note"
// for people reading the file; the import reads only level, map and header.

#include "model/exchange/Exchange.h"

#include <QByteArray>

#include <vector>

namespace mossgrove::exchange {

// JSON for a person to read and edit: levels in the order given, each entry's
// keys in the order level, map, header, headerFields, each map row (9 numbers)
// and each header on one line; "note" comes first.
QByteArray LevelsToJson(const std::vector<LevelRecord>& levels);

// Every value is checked: "levels" must be an array of objects, each with
// "level" an integer 1..86 that no other entry has, "map" exactly 8 arrays
// of exactly 9 values and "header" exactly 14 values, every value an integer
// 0..255 (1.0 counts as 1; 1.5, "3", true and null are refused). Other keys
// are ignored. Levels come back in file order. Errors name the place: the
// entry or level, the map row and column (counted from 0, as cell positions
// are), or the header field by name and index.
Result<std::vector<LevelRecord>> LevelsFromJson(const QByteArray& json);

}  // namespace mossgrove::exchange
