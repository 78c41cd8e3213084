/*
 * Converts between a set of tile patterns and one PNG image laid out as a grid of 8x8 patterns.
 * Writing builds an indexed image whose colour table is the four palette colours, and Qt encodes
 * it. Reading first walks the raw chunk list to refuse short or headerless files and to pick up
 * the header's colour type. It then checks the size Qt reports before decoding, and finally maps
 * each pixel to a value 0..3, either by its palette index or by its colour. Every refusal is a
 * BadInput error carrying a sentence for the user.
 */
#include "model/tileart/TilesPng.h"

#include "model/graphics/TileDecoder.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>
#include <optional>

namespace mossgrove {

namespace {

const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);
// Each grey is matched to the value at its position, lightest first, alongside the palette
// colours; the leading FF byte is the alpha, so only opaque greys match.
constexpr QRgb kGreys[4] = {0xFFFFFFFF, 0xFFAAAAAA, 0xFF555555, 0xFF000000};

// Gives the colour as #rrggbb in lowercase hex with two digits per channel, and adds the alpha
// only when the pixel is not fully opaque.
QString ColourName(QRgb colour) {
    QString name = QStringLiteral("#%1%2%3")
                       .arg(qRed(colour), 2, 16, QLatin1Char('0'))
                       .arg(qGreen(colour), 2, 16, QLatin1Char('0'))
                       .arg(qBlue(colour), 2, 16, QLatin1Char('0'));
    if (qAlpha(colour) != 255) name += QStringLiteral(" with alpha %1").arg(qAlpha(colour));
    return name;
}

// Returns the first value whose palette colour or grey equals the colour exactly, alpha included;
// any near miss gives nullopt.
std::optional<std::uint8_t> ValueOfColour(QRgb colour) {
    for (int value = 0; value < 4; ++value)
        if (colour == PaletteColor(value) || colour == kGreys[value]) return static_cast<std::uint8_t>(value);
    return std::nullopt;
}

// The colour type a PNG header gives for palette images, as opposed to grey or truecolour ones.
constexpr int kPaletteColourType = 3;

// Walks the chunks from the signature to IEND, so a cut-off file is refused
// before any pixel is decoded; `colourType` receives the header's colour type.
std::optional<QString> CheckChunks(const QByteArray& bytes, int& colourType) {
    if (!bytes.startsWith(kPngSignature)) return QStringLiteral("this is not a PNG file");
    qsizetype at = kPngSignature.size();
    bool first = true;
    while (true) {
        // Each chunk takes 12 bytes besides its data (a 4-byte length, a 4-byte type and a 4-byte
        // CRC), so fewer left means the file stops inside one.
        if (bytes.size() - at < 12) return QStringLiteral("the PNG file is cut off (it ends inside a chunk)");
        const quint32 length = qFromBigEndian<quint32>(bytes.constData() + at);
        const QByteArray type = bytes.mid(at + 4, 4);
        // The length is compared with what remains after those 12 bytes, which the check above
        // keeps non-negative, so a huge length from a damaged file cannot move `at` past the end.
        if (length > quint32(bytes.size() - at - 12))
            return QStringLiteral("the PNG file is cut off (its %1 chunk is incomplete)").arg(QString::fromLatin1(type));
        if (first && (type != "IHDR" || length < 13))
            return QStringLiteral("the PNG file is damaged (it does not start with its header)");
        // The header's data starts 8 bytes into the chunk and the colour type is its tenth byte;
        // the 13-byte minimum checked above guarantees that byte is there.
        if (first) colourType = static_cast<unsigned char>(bytes[at + 8 + 9]);
        first = false;
        at += 12 + qsizetype(length);
        // Bytes after IEND are not looked at.
        if (type == "IEND") return std::nullopt;
    }
}

// With 16 patterns to a row and 256 patterns, the message asks for 128x128 pixels in 256 / 16 = 16
// rows.
QString SizeExpected(QSize size) {
    return QStringLiteral("the image is %1x%2 pixels, but a tiles image must be %3x%3: %4 patterns of 8x8 to a row, "
                          "%5 rows")
        .arg(size.width())
        .arg(size.height())
        .arg(kTilesImageSide)
        .arg(kTilesPerRow)
        .arg(kPatternCount / kTilesPerRow);
}

}  // namespace

QImage TilesImage(const PatternSet& patterns) {
    QImage image(kTilesImageSide, kTilesImageSide, QImage::Format_Indexed8);
    image.setColorTable({PaletteColor(0), PaletteColor(1), PaletteColor(2), PaletteColor(3)});
    for (int tile = 0; tile < kPatternCount; ++tile) {
        // Tile t starts at column t % 16 * 8 and row t / 16 * 8; tile 17, for example, starts at
        // (8, 8). Pattern pixels run row by row, so pixel (x, y) of a pattern is element 8 * y +
        // x.
        const int left = tile % kTilesPerRow * kPatternSide, top = tile / kTilesPerRow * kPatternSide;
        for (int y = 0; y < kPatternSide; ++y) {
            uchar* line = image.scanLine(top + y) + left;
            for (int x = 0; x < kPatternSide; ++x) line[x] = patterns[std::size_t(tile)][std::size_t(8 * y + x)];
        }
    }
    return image;
}

QByteArray TilesToPng(const PatternSet& patterns) {
    QByteArray bytes;
    // The buffer writes straight into `bytes`, so the array holds the PNG once save returns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TilesImage(patterns).save(&buffer, "PNG");
    return bytes;
}

Result<PatternSet> ParseTilesPng(const QByteArray& bytes) {
    int colourType = -1;
    // The chunk walk runs before Qt sees the bytes, so a cut-off file gets its own message.
    if (auto problem = CheckChunks(bytes, colourType)) return OperationError::BadInput(*problem);

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    // Without this, an orientation tag could rotate or mirror the grid of patterns.
    reader.setAutoTransform(false);
    // The size comes from the header, before anything is decoded.
    const QSize size = reader.size();
    if (!size.isValid()) return OperationError::BadInput(QStringLiteral("the PNG file is damaged: ") + reader.errorString());
    if (size != QSize(kTilesImageSide, kTilesImageSide)) return OperationError::BadInput(SizeExpected(size));
    QImage image;
    if (!reader.read(&image))
        return OperationError::BadInput(QStringLiteral("the PNG file is damaged: ") + reader.errorString());
    // Checked again after decoding, in case the decoded image differs from the header's size.
    if (image.size() != size) return OperationError::BadInput(SizeExpected(image.size()));
    // Qt reads a palette image of one bit per pixel as monochrome; its indices are the same.
    if (colourType == kPaletteColourType && image.format() != QImage::Format_Indexed8)
        image = image.convertToFormat(QImage::Format_Indexed8);

    // A palette image whose pixels all use indices 0..3: the index is the value.
    // (Qt also reads grey images as indexed; their greys go by colour.)
    bool byIndex = colourType == kPaletteColourType && image.format() == QImage::Format_Indexed8;
    if (byIndex) {
        // One index above 3 anywhere sends the whole image to matching by colour; the outer loop
        // stops as soon as that happens.
        for (int y = 0; y < image.height() && byIndex; ++y) {
            const uchar* line = image.constScanLine(y);
            for (int x = 0; x < image.width(); ++x)
                if (line[x] > 3) {
                    byIndex = false;
                    break;
                }
        }
    }
    // Converted once, and only when colours are needed, so each pixel can be read as a QRgb.
    const QImage colours = byIndex ? QImage() : image.convertToFormat(QImage::Format_ARGB32);

    PatternSet patterns{};
    for (int y = 0; y < kTilesImageSide; ++y) {
        const uchar* indices = byIndex ? image.constScanLine(y) : nullptr;
        const auto* rgb = byIndex ? nullptr : reinterpret_cast<const QRgb*>(colours.constScanLine(y));
        for (int x = 0; x < kTilesImageSide; ++x) {
            std::uint8_t value = 0;
            if (byIndex) {
                // The index is already known to be 0..3 here.
                value = indices[x];
            } else if (const auto known = ValueOfColour(rgb[x])) {
                value = *known;
            } else {
                // The first pixel in row order that matches no known colour stops the read, and
                // the message names its position and colour.
                return OperationError::BadInput(
                    QStringLiteral("pixel (%1, %2) has the colour %3, which is none of the editor's four colours "
                                   "(%4, %5, %6, %7) nor the greys #ffffff, #aaaaaa, #555555, #000000")
                        .arg(x)
                        .arg(y)
                        .arg(ColourName(rgb[x]), ColourName(PaletteColor(0)), ColourName(PaletteColor(1)),
                             ColourName(PaletteColor(2)), ColourName(PaletteColor(3))));
            }
            // Pixel (20, 9), for example, lies in tile 9 / 8 * 16 + 20 / 8 = 18, at pattern
            // element 9 % 8 * 8 + 20 % 8 = 12.
            const int tile = y / kPatternSide * kTilesPerRow + x / kPatternSide;
            patterns[std::size_t(tile)][std::size_t(y % kPatternSide * kPatternSide + x % kPatternSide)] = value;
        }
    }
    return patterns;
}

}  // namespace mossgrove
