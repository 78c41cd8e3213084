/*
 * Builds the images and records the export commands write from a ROM. LoadGraphics renders the
 * full-width strip into the TileGraphics, and the level pictures, the overview and the tileset
 * sheet all draw from that graphics object. The overview places each level in a labelled grid
 * whose cells come from the two rect helpers, so drawing and layout agree at every scale.
 * ReadLevelRecord copies a level's raw map and header bytes into an exchange record, and EncodePng
 * turns any of these images into PNG file bytes.
 */
#include "cli/LevelExport.h"

#include "model/canvas/LevelRenderer.h"
#include "model/level/LevelRecords.h"

#include <QBuffer>
#include <QFont>
#include <QPainter>

#include <algorithm>

namespace mossgrove::cli {

namespace {

constexpr QRgb kOverviewBackground = 0xFF202020;
constexpr QRgb kOverviewText = 0xFFFFFFFF;
constexpr int kOverviewMargin = 8;  // around and between the pictures, before scaling
constexpr int kOverviewLabelHeight = 18;

// Scale 1 returns the picture unchanged; otherwise each pixel becomes a scale-by-scale block with
// no smoothing, so a 100x50 picture at scale 3 becomes 300x150.
QImage Enlarged(const QImage& picture, int scale) {
    if (scale == 1) return picture;
    return picture.scaled(picture.width() * scale, picture.height() * scale, Qt::IgnoreAspectRatio,
                          Qt::FastTransformation);
}

}  // namespace

void LoadGraphics(TileGraphics& graphics) {
    graphics.SetStripWidth(kFullStripWidth);
    std::array<std::uint8_t, 4> quadTiles{};
    graphics.RenderStrip(quadTiles);
}

QImage LevelPicture(const TileGraphics& graphics, const RomFile& rom, int level, bool drawSprites, int scale) {
    return Enlarged(RenderStoredLevel(graphics, rom, kLevelMapTable, kLevelHeaderTable, level, drawSprites), scale);
}

// Levels count from 1 and fill the grid row by row; every size is multiplied by scale. At scale 1,
// level 1 sits in column 0, row 0, so its label starts at (8, 8).
QRect OverviewLabelRect(int level, int scale) {
    const int margin = kOverviewMargin * scale;
    const int labelHeight = kOverviewLabelHeight * scale;
    const int pictureWidth = kLevelPictureWidth * scale;
    const int pictureHeight = kLevelPictureHeight * scale;
    const int column = (level - 1) % kOverviewColumns;
    const int row = (level - 1) / kOverviewColumns;
    return QRect(margin + column * (pictureWidth + margin), margin + row * (labelHeight + pictureHeight + margin),
                 pictureWidth, labelHeight);
}

QRect OverviewPictureRect(int level, int scale) {
    const QRect label = OverviewLabelRect(level, scale);
    // QRect's bottom() is inclusive, so adding 1 puts the picture directly under its label with no
    // gap or overlap.
    return QRect(label.left(), label.bottom() + 1, kLevelPictureWidth * scale, kLevelPictureHeight * scale);
}

QImage OverviewPicture(const TileGraphics& graphics, const RomFile& rom, bool drawSprites, int scale) {
    // The canvas size comes from the right edge of the last cell in the first row and the bottom
    // of the last level, plus one margin, matching the margin on the left and top.
    const QRect last = OverviewPictureRect(kLevelCount, scale);
    const QRect lastInRow = OverviewPictureRect(kOverviewColumns, scale);
    const int margin = kOverviewMargin * scale;
    QImage overview(lastInRow.right() + 1 + margin, last.bottom() + 1 + margin, QImage::Format_RGB32);
    overview.fill(kOverviewBackground);

    QPainter painter(&overview);
    QFont font;
    // The label text grows with scale, like the rest of the grid.
    font.setPixelSize(12 * scale);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor::fromRgb(kOverviewText));
    for (int level = 1; level <= kLevelCount; ++level) {
        painter.drawText(OverviewLabelRect(level, scale), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Level %1").arg(level));
        painter.drawImage(OverviewPictureRect(level, scale).topLeft(),
                          LevelPicture(graphics, rom, level, drawSprites, scale));
    }
    return overview;
}

QImage TilesetPicture(const TileGraphics& graphics) {
    const int rows = kMetatileCount / kTilesetColumns;
    QImage tileset(kTilesetColumns * kCellSize, rows * kCellSize, QImage::Format_RGB32);
    // Metatile m goes to column m % kTilesetColumns and row m / kTilesetColumns of the sheet.
    for (int metatile = 0; metatile < kMetatileCount; ++metatile) {
        graphics.CopyStripCell(metatile, tileset,
                               QPoint(metatile % kTilesetColumns * kCellSize, metatile / kTilesetColumns * kCellSize));
    }
    return tileset;
}

exchange::LevelRecord ReadLevelRecord(const RomFile& rom, int level) {
    exchange::LevelRecord record;
    record.level = level;
    const LevelMap map = ReadLevelMap(rom, kLevelMapTable, level);
    const LevelHeader header = ReadLevelHeader(rom, kLevelHeaderTable, level);
    std::copy(map.begin(), map.end(), record.map.begin());
    std::copy(header.bytes.begin(), header.bytes.end(), record.header.begin());
    return record;
}

QByteArray EncodePng(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The buffer writes into bytes, so the returned array holds the whole PNG file.
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace mossgrove::cli
