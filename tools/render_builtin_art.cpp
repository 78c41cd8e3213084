// Writes the built-in art strip to a PNG, enlarged with nearest-neighbour
// scaling, so the artwork can be checked by eye after editing its table.
// Usage: render_builtin_art OUT.png [SCALE]   (SCALE 1..64, default 8)

#include "model/graphics/BuiltinArt.h"
#include "model/graphics/TileDecoder.h"

#include <QImage>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char* argv[]) {
    using namespace mossgrove;
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s OUT.png [SCALE]\n", argv[0]);
        return 2;
    }
    int scale = 8;
    if (argc == 3) {
        char* end = nullptr;
        const long parsed = std::strtol(argv[2], &end, 10);
        if (*end != '\0' || parsed < 1 || parsed > 64) {
            std::fprintf(stderr, "SCALE must be a whole number from 1 to 64, not '%s'\n", argv[2]);
            return 2;
        }
        scale = static_cast<int>(parsed);
    }

    QImage strip(kBuiltinWidth, kBuiltinHeight, QImage::Format_RGB32);
    for (int y = 0; y < kBuiltinHeight; ++y) {
        for (int x = 0; x < kBuiltinWidth; ++x) {
            strip.setPixel(x, y, PaletteColor(BuiltinPixel(x, y)));
        }
    }
    // scaled() defaults to Qt::FastTransformation: nearest neighbour, no smoothing.
    const QImage big = strip.scaled(kBuiltinWidth * scale, kBuiltinHeight * scale);
    const QString out = QString::fromLocal8Bit(argv[1]);
    if (!big.save(out, "PNG")) {
        std::fprintf(stderr, "could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
