// `import FILE.json`: the levels a JSON file holds. Whatever the bytes, the
// reader returns levels or an error; levels it accepts survive a round trip
// through the export unchanged.

#include "FuzzSupport.h"

#include "model/exchange/LevelJson.h"

using namespace mossgrove;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parsed = exchange::LevelsFromJson(fuzz::Bytes(data, size));
    const auto* levels = std::get_if<std::vector<exchange::LevelRecord>>(&parsed);
    if (!levels) return 0;
    fuzz::Check(levels->size() <= exchange::kLastLevel, "at most one entry per level");
    const auto again = exchange::LevelsFromJson(exchange::LevelsToJson(*levels));
    const auto* reread = std::get_if<std::vector<exchange::LevelRecord>>(&again);
    fuzz::Check(reread && *reread == *levels, "an accepted file exports and imports back to the same levels");
    return 0;
}
