// `import FILE.json`: the levels a JSON file holds. Whatever the bytes, the
// reader returns levels or an error; levels it accepts survive a round trip
// through the export unchanged.

#include "FuzzSupport.h"

#include "model/exchange/LevelJson.h"

using namespace mossgrove;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parsed = exchange::LevelsFromJson(fuzz::Bytes(data, size));
    if (!parsed.ok()) return 0;
    const std::vector<exchange::LevelRecord>& levels = parsed.value();
    fuzz::Check(levels.size() <= exchange::kLastLevel, "at most one entry per level");
    const auto again = exchange::LevelsFromJson(exchange::LevelsToJson(levels));
    fuzz::Check(again.ok() && again.value() == levels, "an accepted file exports and imports back to the same levels");
    return 0;
}
