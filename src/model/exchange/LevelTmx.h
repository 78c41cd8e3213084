#pragma once
// A level's map as a Tiled map (TMX): one orthogonal 9x8 tile layer over an
// embedded 16x16-tile tileset of the 256 metatiles, GID = metatile + 1.

#include "model/exchange/Exchange.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace mossgrove::exchange {

// Compressed layer data may inflate to at most this much; a level needs
// 72 GIDs x 4 bytes, so anything near it is hostile.
inline constexpr qsizetype kMaxInflatedBytes = 64 * 1024;

// The map, with the level number and the header as map properties (the
// import reads the level; the header is for the reader's benefit). tilesetImageFile is written
// as the tileset image's source, as given.
QByteArray LevelToTmx(const LevelRecord& level, const QString& tilesetImageFile);

// The 72 metatile numbers of a Tiled map. Checked: well-formed XML with a
// <map> root, orthogonal, not infinite, 9x8, exactly one tile layer of 9x8
// whose <data> is CSV, base64 (uncompressed, zlib or gzip) or <tile gid>
// elements, holding exactly 72 GIDs. Every GID must lie in the metatile
// tileset: firstgid <= gid < firstgid + 256, firstgid taken from the first
// <tileset> (1 without one); GID 0 (an empty cell) and flip or rotation bits
// are refused. Errors name the row and column (counted from 0, as Tiled
// shows them) where a cell is at fault.
// A DTD or an entity reference is refused: a Tiled map has neither.
Result<MapBytes> MapFromTmx(const QByteArray& xml);

struct TmxLevel {
    MapBytes map{};
    // The map's "level" property: nothing without one, an error when it is not 1..86.
    std::optional<Result<int>> level;
};

// The map as MapFromTmx reads it, and the level the file names.
Result<TmxLevel> LevelFromTmx(const QByteArray& xml);

}  // namespace mossgrove::exchange
