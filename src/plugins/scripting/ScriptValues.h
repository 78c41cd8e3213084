#pragma once
// Every value a script hands to the `mossgrove` object is checked here, where
// it enters: a failed check is the text of the JavaScript error thrown, naming
// the value, and nothing is collected. Properties are read so that a getter
// that throws is reported with its own error.

#include "model/scripting/ScriptEngine.h"

#include <QJSEngine>
#include <QJSValue>
#include <QString>

#include <optional>

namespace mossgrove::scripting {

// Why a value was refused: a RangeError's text, a TypeError's (a value of the
// wrong kind), or nothing of ours when reading it threw already (`thrown`:
// that error stays pending in the engine and reaches the script as it is).
struct ValueError {
    QString message;
    bool wrongKind = false;
    bool thrown = false;
};

// A whole number from first to last, or the error naming `what` ("level", "metatile").
std::optional<int> WholeNumber(const QJSValue& value, int first, int last, const QString& what, ValueError& error);

// A cell (column, row) on the 9x8 grid.
bool CellOnGrid(const QJSValue& column, const QJSValue& row, int& index, ValueError& error);

// A level object's "map" (72 numbers 0..255) and "header" (the 14 named fields, each 0..255).
bool LevelFromScript(QJSEngine& js, const QJSValue& level, ScriptLevel& out, ValueError& error);
// Four tile numbers 0..255 (top-left, top-right, bottom-left, bottom-right).
bool TilesFromScript(QJSEngine& js, const QJSValue& tiles, std::array<std::uint8_t, 4>& out, ValueError& error);
// 64 pixel values 0..3, row by row.
bool PixelsFromScript(QJSEngine& js, const QJSValue& pixels, std::array<std::uint8_t, kScriptPatternPixels>& out,
                      ValueError& error);
// The findings a check's function returned for `level`; `rule` is "script:<id>".
bool FindingsFromScript(QJSEngine& js, const QJSValue& findings, int level, const QString& rule,
                        std::vector<ScriptFinding>& out, ValueError& error);

// Property `name` (or element `index`) of a script's object, running its getter
// if it has one; nothing when the getter threw (the error stays pending).
std::optional<QJSValue> Property(QJSEngine& js, const QJSValue& object, const QString& name);
std::optional<QJSValue> Property(QJSEngine& js, const QJSValue& object, quint32 index);

// A value as an error shows it: text in quotes, cut to 80 characters; other values by their kind.
QString Shown(const QJSValue& value);
// `text` cut to `limit` characters, "…" marking the cut.
QString Cut(const QString& text, qsizetype limit = 80);

}  // namespace mossgrove::scripting
