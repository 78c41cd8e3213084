// `import FILE.tmx`: the map and level of a Tiled map. Whatever the bytes, the
// reader returns a map or an error; a map it accepts survives a round trip
// through the export unchanged, level included.

#include "FuzzSupport.h"

#include "model/exchange/LevelTmx.h"

using namespace mossgrove;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parsed = exchange::LevelFromTmx(fuzz::Bytes(data, size));
    const auto* level = std::get_if<exchange::TmxLevel>(&parsed);
    if (!level) return 0;
    exchange::LevelRecord record;
    record.map = level->map;
    record.level = exchange::kLastLevel;
    if (level->level) {
        if (const int* number = std::get_if<int>(&*level->level)) record.level = *number;
    }
    const auto again = exchange::LevelFromTmx(exchange::LevelToTmx(record, QStringLiteral("tiles.png")));
    const auto* reread = std::get_if<exchange::TmxLevel>(&again);
    fuzz::Check(reread && reread->map == record.map, "an accepted map exports and imports back to the same map");
    fuzz::Check(reread->level && std::get_if<int>(&*reread->level) && std::get<int>(*reread->level) == record.level,
                "the exported level number is read back");
    return 0;
}
