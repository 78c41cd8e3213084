/*
 * Draws level pictures: map cells copied from the metatile strip row by row, then sprites from the
 * built-in strip at header positions. RenderLevelImage wraps RenderLevel with a fresh picture, and
 * RenderStoredLevel reads map and header from the ROM first. RenderBlankFloor fills every cell
 * with the built-in floor instead of a map.
 */
#include "model/canvas/LevelRenderer.h"

namespace mossgrove {

namespace {
// Top-left pixel of a cell; with 16-pixel cells, column 2 row 1 gives (32, 16).
QPoint CellOrigin(int column, int row) { return QPoint(kCellSize * column, kCellSize * row); }
}  // namespace

bool SecondBallShownAfterRead(const LevelHeader& header) {
    // Builds the panel as a read would fill it from the header, then applies the same ball-count
    // rule the panel uses.
    return SecondBallShown(PanelFromHeader(header, BoxState::Clear).noOfBalls);
}

void RenderLevel(const TileGraphics& graphics, const LevelMap& map, const LevelHeader& header, SpriteOptions sprites,
                 QImage& canvas) {
    for (int row = 0; row < kLevelRows; ++row)
        for (int column = 0; column < kLevelColumns; ++column)
            graphics.CopyStripCell(map[CellIndex(column, row)], canvas, CellOrigin(column, row));
    // Without sprites only the map cells are drawn.
    if (!sprites.drawSprites) return;
    // Copied opaquely over the whole cell, in this order, so ball 1 hides Snoopy in a shared cell.
    const auto drawSprite = [&](int cell, int column, int row) {
        // A position that IsOnGrid rejects draws nothing, so an off-grid header coordinate leaves
        // the map cell visible.
        if (IsOnGrid(column, row)) graphics.CopyBuiltinCell(cell, canvas, CellOrigin(column, row));
    };
    drawSprite(kBuiltinSnoopy, header[SnoopyX], header[SnoopyY]);
    drawSprite(kBuiltinBall, header[Ball1X], header[Ball1Y]);
    // Ball 2 is drawn last, so it covers ball 1 and Snoopy in a shared cell.
    if (sprites.secondBall) drawSprite(kBuiltinBall, header[Ball2X], header[Ball2Y]);
}

QImage RenderLevelImage(const TileGraphics& graphics, const LevelMap& map, const LevelHeader& header,
                        SpriteOptions sprites) {
    QImage picture(kLevelPictureWidth, kLevelPictureHeight, QImage::Format_RGB32);
    RenderLevel(graphics, map, header, sprites, picture);
    return picture;
}

QImage RenderStoredLevel(const TileGraphics& graphics, const RomFile& rom, RomOffset mapBase, RomOffset headerBase,
                         int level, bool drawSprites) {
    const LevelMap map = ReadLevelMap(rom, mapBase, level);
    const LevelHeader header = ReadLevelHeader(rom, headerBase, level);
    // Both reads happen before any drawing, so a RomError leaves no partial picture.
    return RenderLevelImage(graphics, map, header, {drawSprites, SecondBallShownAfterRead(header)});
}

void RenderBlankFloor(const TileGraphics& graphics, QImage& canvas) {
    for (int row = 0; row < kLevelRows; ++row)
        for (int column = 0; column < kLevelColumns; ++column)
            graphics.CopyBuiltinCell(kBuiltinBlankFloor, canvas, CellOrigin(column, row));
}

}  // namespace mossgrove
