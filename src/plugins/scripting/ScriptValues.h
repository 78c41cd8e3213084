#pragma once
// Every value a script hands to the `mossgrove` object is checked here, where
// it enters: a failed check is the text of the JavaScript error thrown, naming
// the value, and nothing is collected.

#include "model/scripting/ScriptEngine.h"

#include <QJSValue>
#include <QString>

#include <optional>

namespace mossgrove::scripting {

// A whole number from first to last, or the error naming `what` ("level", "metatile").
std::optional<int> WholeNumber(const QJSValue& value, int first, int last, const QString& what, QString& error);

// A cell (column, row) on the 9x8 grid.
bool CellOnGrid(const QJSValue& column, const QJSValue& row, int& index, QString& error);

// A level object's "map" (72 numbers 0..255) and "header" (the 14 named fields, each 0..255).
bool LevelFromScript(const QJSValue& level, ScriptLevel& out, QString& error);
// Four tile numbers 0..255 (top-left, top-right, bottom-left, bottom-right).
bool TilesFromScript(const QJSValue& tiles, std::array<std::uint8_t, 4>& out, QString& error);
// 64 pixel values 0..3, row by row.
bool PixelsFromScript(const QJSValue& pixels, std::array<std::uint8_t, kScriptPatternPixels>& out, QString& error);
// The findings a check's function returned for `level`; `rule` is "script:<id>".
bool FindingsFromScript(const QJSValue& findings, int level, const QString& rule, std::vector<ScriptFinding>& out,
                        QString& error);

// A value as the log shows it: text as it is, other values as JSON where they have it.
QString Shown(const QJSValue& value);

}  // namespace mossgrove::scripting
