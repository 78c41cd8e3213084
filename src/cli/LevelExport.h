#pragma once
// The pictures and records the export writes, drawn from an open ROM exactly as
// the editor draws them. Reads throw RomError.

#include "model/exchange/Exchange.h"
#include "model/graphics/TileGraphics.h"

#include <QByteArray>
#include <QImage>
#include <QRect>

namespace mossgrove::cli {

inline constexpr int kMaxScale = 16;
inline constexpr int kOverviewColumns = 10;  // 86 levels in 9 rows
inline constexpr int kTilesetColumns = 16;   // the TMX tileset image: 256 metatiles, 256x256 pixels

// Renders all 256 metatiles of the ROM into graphics.TileStrip, as Reload GFX does.
void LoadGraphics(TileGraphics& graphics);

// The level as the canvas shows it right after "Read Level #": cells from the
// strip, then Snoopy and the balls (the second one by the canvas's rule)
// unless drawSprites is false; enlarged `scale` times, nearest neighbour.
QImage LevelPicture(const TileGraphics& graphics, const RomFile& rom, int level, bool drawSprites, int scale);

// Every level's picture in a grid of kOverviewColumns, each under its number.
QImage OverviewPicture(const TileGraphics& graphics, const RomFile& rom, bool drawSprites, int scale);
// Where in the overview level 1..86 has its picture and its number.
QRect OverviewPictureRect(int level, int scale);
QRect OverviewLabelRect(int level, int scale);

// The 256 metatiles, kTilesetColumns to a row, metatile m at cell m.
QImage TilesetPicture(const TileGraphics& graphics);

// A level's map and header bytes.
exchange::LevelRecord ReadLevelRecord(const RomFile& rom, int level);

QByteArray EncodePng(const QImage& image);

}  // namespace mossgrove::cli
