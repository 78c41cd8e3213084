#pragma once
// All 256 tile patterns as one PNG: 16 patterns to a row, tile 0 at the top
// left, 128x128 pixels, indexed with the editor's four colours as its palette
// and the index the pixel value (0 the lightest). Reading is a pure function of
// the file's bytes, so it is easy to check against any input.

#include "model/core/Result.h"
#include "model/tileart/PatternCodec.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace mossgrove {

inline constexpr int kTilesPerRow = 16;
inline constexpr int kTilesImageSide = kTilesPerRow * kPatternSide;  // 128

// The indexed image of all patterns, and its PNG file.
QImage TilesImage(const PatternSet& patterns);
QByteArray TilesToPng(const PatternSet& patterns);

// Reads a tiles PNG. Accepted: an indexed image whose pixels use indices 0..3
// (the index is the value), or any image whose every pixel is one of the
// editor's four colours or one of the greys 255, 170, 85, 0 (lightest to
// darkest). Anything else is refused with the first offending pixel or the
// size expected.
Result<PatternSet> ParseTilesPng(const QByteArray& bytes);

}  // namespace mossgrove
