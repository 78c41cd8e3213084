// `import-tiles ROM FILE.png` and File > "Import Tiles...": the patterns a
// tiles PNG holds. Whatever the bytes, the reader returns patterns or an error;
// patterns it accepts survive a round trip through the export unchanged.

#include "FuzzSupport.h"

#include "model/tileart/TilesPng.h"

#include <QGuiApplication>

using namespace mossgrove;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parsed = ParseTilesPng(fuzz::Bytes(data, size));
    if (!parsed.ok()) return 0;
    const auto again = ParseTilesPng(TilesToPng(parsed.value()));
    fuzz::Check(again.ok() && again.value() == parsed.value(), "accepted patterns export and import back unchanged");
    return 0;
}
