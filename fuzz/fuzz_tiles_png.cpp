// `import-tiles ROM FILE.png` and File > "Import Tiles...": the patterns a
// tiles PNG holds. Whatever the bytes, the reader returns patterns or an error;
// patterns it accepts survive a round trip through the export unchanged.

#include "FuzzSupport.h"

#include "model/tileart/TilesPng.h"

#include <QGuiApplication>

using namespace mossgrove;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parsed = ParseTilesPng(fuzz::Bytes(data, size));
    const auto* patterns = std::get_if<PatternSet>(&parsed);
    if (!patterns) return 0;
    const auto again = ParseTilesPng(TilesToPng(*patterns));
    const auto* reread = std::get_if<PatternSet>(&again);
    fuzz::Check(reread && *reread == *patterns, "accepted patterns export and import back unchanged");
    return 0;
}
