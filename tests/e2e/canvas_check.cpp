// Compares the level canvas in a screenshot of the real window with the canvas
// worked out from the ROM file's bytes apart from the editor's drawing code: the
// level's map cells decoded from their metatile entries and patterns, then Snoopy
// and the balls from its header.
//
//   e2e_canvas_check ROM LEVEL SCREEN.xwd X Y [OUTDIR]
//
// X, Y: the screen position of the canvas's top-left pixel. Prints the number
// of mismatching pixels and the cells they lie in; with OUTDIR, writes
// expected.png and actual.png there. Exit status 0 when every pixel matches,
// 1 when some differ, 2 when the input cannot be used.

#include "../support/LevelPicture.h"
#include "model/canvas/LevelRenderer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QtEndian>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

using namespace mossgrove;

QImage ExpectedCanvas(const std::string& romPath, int level) {
    QFile file(QString::fromStdString(romPath));
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot open " + romPath);
    const QByteArray rom = file.readAll();
    if (rom.size() < 0x9810) throw std::runtime_error(romPath + " is too short to hold the game's data");
    // "Draw Sprites" is ticked from start-up on; the level was just read.
    return test::HandDrawnLevel(rom, level);
}

// An X window dump (xwd) of a TrueColor screen: a big-endian header of 25
// 32-bit fields, the window name, a colour table, then the pixel rows.
QImage ReadXwd(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
    const QByteArray data = file.readAll();
    if (data.size() < 100) throw std::runtime_error("not an xwd file: " + path.toStdString());
    const auto field = [&](int index) { return qFromBigEndian<quint32>(data.constData() + 4 * index); };
    const quint32 headerSize = field(0), version = field(1), format = field(2);
    const quint32 width = field(4), height = field(5), byteOrder = field(7);
    const quint32 bitsPerPixel = field(11), bytesPerLine = field(12);
    const quint32 masks[3] = {field(14), field(15), field(16)};
    const quint32 colours = field(19);
    constexpr quint32 kZPixmap = 2;
    if (version != 7 || format != kZPixmap || (bitsPerPixel != 24 && bitsPerPixel != 32))
        throw std::runtime_error("unsupported xwd layout (need a ZPixmap dump with 24- or 32-bit pixels)");
    const quint32 bytesPerPixel = bitsPerPixel / 8;
    const qint64 pixels = qint64(headerSize) + 12 * qint64(colours);
    if (bytesPerLine < bytesPerPixel * width || data.size() < pixels + qint64(bytesPerLine) * height)
        throw std::runtime_error("xwd file is cut short");

    const auto channel = [](quint32 value, quint32 mask) {
        if (mask == 0) return 0;
        while (!(mask & 1)) {
            mask >>= 1;
            value >>= 1;
        }
        return int((value & mask) * 255 / mask);
    };
    QImage image(int(width), int(height), QImage::Format_RGB32);
    for (quint32 y = 0; y < height; ++y) {
        const char* line = data.constData() + pixels + qint64(bytesPerLine) * y;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        for (quint32 x = 0; x < width; ++x) {
            const auto* bytes = reinterpret_cast<const uchar*>(line + bytesPerPixel * x);
            quint32 value = 0;
            for (quint32 i = 0; i < bytesPerPixel; ++i)
                value |= quint32(bytes[byteOrder == 0 ? i : bytesPerPixel - 1 - i]) << (8 * i);
            out[x] = qRgb(channel(value, masks[0]), channel(value, masks[1]), channel(value, masks[2]));
        }
    }
    return image;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: e2e_canvas_check ROM LEVEL SCREEN.xwd X Y [OUTDIR]\n");
        return 2;
    }
    const int level = std::atoi(argv[2]);
    const QPoint origin(std::atoi(argv[4]), std::atoi(argv[5]));
    if (level < 1 || level > kLevelCount) {
        std::fprintf(stderr, "level must be 1..%d\n", kLevelCount);
        return 2;
    }
    QImage expected, screen;
    try {
        expected = ExpectedCanvas(argv[1], level);
        screen = ReadXwd(QString::fromLocal8Bit(argv[3]));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 2;
    }
    const QRect area(origin, expected.size());
    if (!screen.rect().contains(area)) {
        std::fprintf(stderr, "the canvas at %d,%d lies outside the %dx%d screen\n", origin.x(), origin.y(),
                     screen.width(), screen.height());
        return 2;
    }
    const QImage actual = screen.copy(area);

    int mismatches = 0;
    std::set<std::pair<int, int>> cells;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if (expected.pixel(x, y) != actual.pixel(x, y)) {
                ++mismatches;
                cells.emplace(x / kCellSize, y / kCellSize);
            }
    std::printf("mismatching pixels: %d of %d\n", mismatches, expected.width() * expected.height());
    for (const auto& [column, row] : cells) std::printf("  differs in cell column %d, row %d\n", column, row);

    if (argc > 6) {
        const QDir out(QString::fromLocal8Bit(argv[6]));
        expected.save(out.filePath(QStringLiteral("expected.png")));
        actual.save(out.filePath(QStringLiteral("actual.png")));
    }
    return mismatches == 0 ? 0 : 1;
}
