// `import FILE.tmx`: the map and level of a Tiled map. Whatever the bytes, the
// reader returns a map or an error; a map it accepts survives a round trip
// through the export unchanged, level included.

#include "FuzzSupport.h"

#include "model/exchange/LevelTmx.h"

using namespace mossgrove;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parsed = exchange::LevelFromTmx(fuzz::Bytes(data, size));
    if (!parsed.ok()) return 0;
    const exchange::TmxLevel& level = parsed.value();
    exchange::LevelRecord record;
    record.map = level.map;
    record.level = exchange::kLastLevel;
    if (level.level && level.level->ok()) record.level = level.level->value();
    const auto again = exchange::LevelFromTmx(exchange::LevelToTmx(record, QStringLiteral("tiles.png")));
    fuzz::Check(again.ok() && again->map == record.map, "an accepted map exports and imports back to the same map");
    fuzz::Check(again->level && again->level->ok() && again->level->value() == record.level,
                "the exported level number is read back");
    return 0;
}
