#pragma once
// Cells on the clipboard: a MIME type of our own, so another Mossgrove window
// takes them as they are, and plain text, rows of two-digit hexadecimal
// metatile numbers (the shape of a map in the JSON export), for text editors
// and for typing by hand.

#include "model/core/Result.h"
#include "model/level/Stamp.h"

#include <QString>

class QMimeData;

namespace mossgrove {

inline constexpr char kCellsMimeType[] = "application/x-mossgrove-cells";

// "21 21 00\n00 10 21\n": one line per row, numbers apart by one space.
QString CellsToText(const Stamp& cells);
// Rows of hexadecimal numbers (1 or 2 digits, an optional 0x), apart by
// spaces, tabs or commas; blank lines before and after are ignored. Every
// row must hold the same count; at most 9 columns and 8 rows. Otherwise the
// reason it was refused, as an Input error.
Result<Stamp> CellsFromText(const QString& text);

// Both forms at once, for the system clipboard.
QMimeData* CellsToMimeData(const Stamp& cells);
// Our own type first, then the text; the reason when neither holds cells.
Result<Stamp> CellsFromMimeData(const QMimeData* data);

}  // namespace mossgrove
