/*
 * Turns values a script hands to the native API into checked C++ data (levels, tile quads, pattern
 * pixels and check findings), and describes values for error messages. Each reader returns false
 * or nullopt on bad input and fills a ValueError. A refusal carries a message and whether the
 * value was of the wrong kind, while Thrown marks that reading a property already left a
 * JavaScript error pending in the engine. Properties are read through Property, so a throwing
 * getter ends the conversion instead of being lost. NumbersFromScript handles fixed-size byte
 * arrays, and LevelFromScript and FindingsFromScript walk objects field by field with it and
 * WholeNumber.
 */
#include "plugins/scripting/ScriptValues.h"

#include "model/exchange/Exchange.h"

#include <QJSManagedValue>

#include <cmath>

namespace mossgrove::scripting {

// Text of up to `limit` characters is kept as is. Longer text becomes limit - 1 characters plus an
// ellipsis, so it is exactly `limit` long: for example, limit 5 turns "abcdefg" into "abcd…".
QString Cut(const QString& text, qsizetype limit) {
    return text.size() <= limit ? text : text.left(limit - 1) + QChar(0x2026);
}

// Strings are quoted and cut, and numbers and booleans appear as their text. Other kinds are named
// only by their kind, so no object is converted to text. Arrays and functions are tested before
// the general object case because both also count as objects.
QString Shown(const QJSValue& value) {
    if (value.isString()) return QStringLiteral("\"%1\"").arg(Cut(value.toString()));
    if (value.isUndefined()) return QStringLiteral("undefined");
    if (value.isNull()) return QStringLiteral("null");
    if (value.isArray()) return QStringLiteral("an array");
    if (value.isCallable()) return QStringLiteral("a function");
    if (value.isObject()) return QStringLiteral("an object");
    if (value.isNumber() || value.isBool()) return value.toString();
    return QStringLiteral("a value of another kind");
}

// Gives nullopt when the read left an error pending in the engine; callers report that as Thrown
// so the script's own exception is the one that stands.
std::optional<QJSValue> Property(QJSEngine& js, const QJSValue& object, const QString& name) {
    // Unlike QJSValue::property, a throwing getter's error stays pending.
    QJSValue value = QJSManagedValue(object, &js).property(name);
    if (js.hasError()) return std::nullopt;
    return value;
}

std::optional<QJSValue> Property(QJSEngine& js, const QJSValue& object, quint32 index) {
    QJSValue value = QJSManagedValue(object, &js).property(index);
    if (js.hasError()) return std::nullopt;
    return value;
}

namespace {

// Has no message of its own, so the pending engine error is the one reported. It always returns
// false so callers can return it directly.
bool Thrown(ValueError& error) {
    error = {QString(), false, true};
    return false;
}

// wrongKind separates a value of the wrong type from one of the right type with a bad value. It
// always returns false for direct use in a return.
bool Refuse(ValueError& error, const QString& message, bool wrongKind) {
    error = {message, wrongKind, false};
    return false;
}

// True only for finite numbers with no fraction: NaN and infinities fail isfinite, and 2.5 fails
// the floor comparison.
bool IsWhole(const QJSValue& value) {
    return value.isNumber() && std::isfinite(value.toNumber()) && value.toNumber() == std::floor(value.toNumber());
}

// A count as a script gave it (an array's length may be up to 2^32 - 1).
QString Count(double count) { return QString::number(count, 'f', 0); }

}  // namespace

// Checks kind, then wholeness, then range, so each failure gets its own message; only a non-number
// is flagged as the wrong kind. For example, "7" is refused without conversion, 2.5 is refused as
// not whole, and 300 with range 0..255 is refused as outside 0..255.
std::optional<int> WholeNumber(const QJSValue& value, int first, int last, const QString& what, ValueError& error) {
    if (!value.isNumber()) {
        Refuse(error, QStringLiteral("%1 %2 is not a whole number").arg(what, Shown(value)), true);
        return std::nullopt;
    }
    if (!IsWhole(value)) {
        Refuse(error, QStringLiteral("%1 %2 is not a whole number").arg(what, Shown(value)), false);
        return std::nullopt;
    }
    const double number = value.toNumber();
    if (number < first || number > last) {
        Refuse(error, QStringLiteral("%1 %2 is outside %3..%4").arg(what, value.toString()).arg(first).arg(last), false);
        return std::nullopt;
    }
    // The range check above keeps this cast within first..last.
    return static_cast<int>(number);
}

// Both values must be whole and on the grid. The wrong-kind flag is set only when one of them is
// not a number at all.
bool CellOnGrid(const QJSValue& column, const QJSValue& row, int& index, ValueError& error) {
    if (!IsWhole(column) || !IsWhole(row))
        return Refuse(error, QStringLiteral("cell (%1, %2) is not two whole numbers").arg(Shown(column), Shown(row)),
                      !column.isNumber() || !row.isNumber());
    const double c = column.toNumber();
    const double r = row.toNumber();
    if (c < 0 || c >= kScriptColumns || r < 0 || r >= kScriptRows)
        return Refuse(error,
                      QStringLiteral("cell (%1, %2) is off the %3x%4 grid (columns 0..%5, rows 0..%6)")
                          .arg(column.toString(), row.toString())
                          .arg(kScriptColumns)
                          .arg(kScriptRows)
                          .arg(kScriptColumns - 1)
                          .arg(kScriptRows - 1),
                      false);
    // Row-major: column 3 of row 2 is index 2 * kScriptColumns + 3.
    index = static_cast<int>(r) * kScriptColumns + static_cast<int>(c);
    return true;
}

namespace {

// An array of exactly `count` whole numbers from 0 to `last`, named `what` in errors.
template <std::size_t N>
bool NumbersFromScript(QJSEngine& js, const QJSValue& array, int last, const QString& what, const QString& item,
                       std::array<std::uint8_t, N>& out, ValueError& error) {
    // Requires a real array, then exactly N elements by its length, then every element whole in
    // 0..last. The first failing element stops the read and leaves the earlier entries of out
    // already written.
    if (!array.isArray())
        return Refuse(error, QStringLiteral("%1 is %2, not an array of %3 numbers").arg(what, Shown(array)).arg(N), true);
    // The length is read through Property, so a getter that throws ends the read as Thrown.
    const auto length = Property(js, array, QStringLiteral("length"));
    if (!length) return Thrown(error);
    if (length->toNumber() != static_cast<double>(N))
        return Refuse(error, QStringLiteral("%1 has %2 values; it must be %3 numbers").arg(what, Count(length->toNumber())).arg(N),
                      false);
    for (quint32 i = 0; i < N; ++i) {
        const auto element = Property(js, array, i);
        if (!element) return Thrown(error);
        // Each element's error names its position and role, as in "map[12] (metatile)".
        const auto value = WholeNumber(*element, 0, last, QStringLiteral("%1[%2] (%3)").arg(what).arg(i).arg(item), error);
        if (!value) return false;
        out[i] = static_cast<std::uint8_t>(*value);
    }
    return true;
}

}  // namespace

// Reads the map first, then the header fields in the order of exchange::kHeaderFieldNames, so each
// header byte sits at that field's position in the table. On failure, out may be partly filled.
bool LevelFromScript(QJSEngine& js, const QJSValue& level, ScriptLevel& out, ValueError& error) {
    if (!level.isObject())
        return Refuse(error, QStringLiteral("level %1 is not a level object with map and header").arg(Shown(level)), true);
    const auto map = Property(js, level, QStringLiteral("map"));
    if (!map) return Thrown(error);
    if (!NumbersFromScript(js, *map, 255, QStringLiteral("map"), QStringLiteral("metatile"), out.map, error)) return false;
    const auto header = Property(js, level, QStringLiteral("header"));
    if (!header) return Thrown(error);
    // Arrays count as objects in JavaScript, so they are excluded here. Extra header properties
    // are ignored, since only the named fields are read.
    if (!header->isObject() || header->isArray())
        return Refuse(error,
                      QStringLiteral("header is %1, not an object of the %2 header fields").arg(Shown(*header)).arg(kScriptHeaderSize),
                      true);
    for (int i = 0; i < kScriptHeaderSize; ++i) {
        const QString name = QString::fromLatin1(exchange::kHeaderFieldNames[static_cast<std::size_t>(i)]);
        const auto field = Property(js, *header, name);
        if (!field) return Thrown(error);
        // An absent field reads as undefined and is refused as the wrong kind instead of reaching
        // WholeNumber.
        if (field->isUndefined()) return Refuse(error, QStringLiteral("header field %1 is missing").arg(name), true);
        const auto value = WholeNumber(*field, 0, 255, QStringLiteral("header field ") + name, error);
        if (!value) return false;
        out.header[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(*value);
    }
    return true;
}

bool TilesFromScript(QJSEngine& js, const QJSValue& tiles, std::array<std::uint8_t, 4>& out, ValueError& error) {
    return NumbersFromScript(js, tiles, 255, QStringLiteral("tiles"), QStringLiteral("tile"), out, error);
}

// Each pixel must be a whole number from 0 to 3.
bool PixelsFromScript(QJSEngine& js, const QJSValue& pixels, std::array<std::uint8_t, kScriptPatternPixels>& out,
                      ValueError& error) {
    return NumbersFromScript(js, pixels, 3, QStringLiteral("pixels"), QStringLiteral("pixel value"), out, error);
}

// Out is cleared first, and undefined or null means the check found nothing. Unlike
// NumbersFromScript, any length is accepted, and each finding takes the given level and rule.
bool FindingsFromScript(QJSEngine& js, const QJSValue& findings, int level, const QString& rule,
                        std::vector<ScriptFinding>& out, ValueError& error) {
    out.clear();
    if (findings.isUndefined() || findings.isNull()) return true;
    if (!findings.isArray())
        return Refuse(error, QStringLiteral("the check gave %1, not an array of findings").arg(Shown(findings)), true);
    const auto length = Property(js, findings, QStringLiteral("length"));
    if (!length) return Thrown(error);
    const double count = length->toNumber();
    // The bound is the script's length as a double, so a NaN or negative length gives no
    // iterations.
    for (quint32 i = 0; i < count; ++i) {
        const auto item = Property(js, findings, i);
        if (!item) return Thrown(error);
        if (!item->isObject())
            return Refuse(error, QStringLiteral("finding %1 is %2, not an object").arg(i).arg(Shown(*item)), true);
        ScriptFinding finding;
        finding.level = level;
        finding.rule = rule;
        const auto column = Property(js, *item, QStringLiteral("column"));
        if (!column) return Thrown(error);
        const auto row = Property(js, *item, QStringLiteral("row"));
        if (!row) return Thrown(error);
        const auto absent = [](const QJSValue& v) { return v.isUndefined() || v.isNull(); };
        // Column and row are optional together. If both are absent, the finding has no cell;
        // giving only one sends the absent one into CellOnGrid, which refuses it.
        if (!absent(*column) || !absent(*row)) {
            int index = 0;
            if (!CellOnGrid(*column, *row, index, error)) {
                // The finding's index is put first so the message says which finding failed.
                error.message = QStringLiteral("finding %1: ").arg(i) + error.message;
                return false;
            }
            // Splits the row-major index back into its column and row.
            finding.column = index % kScriptColumns;
            finding.row = index / kScriptColumns;
        }
        const auto severity = Property(js, *item, QStringLiteral("severity"));
        if (!severity) return Thrown(error);
        if (!absent(*severity) && !severity->isString())
            return Refuse(error, QStringLiteral("finding %1: severity %2 is neither \"error\" nor \"warning\"").arg(i).arg(Shown(*severity)),
                          true);
        // A missing severity defaults to "warning". A string other than "error" or "warning" is
        // refused as a bad value, not as the wrong kind.
        finding.severity = absent(*severity) ? QStringLiteral("warning") : severity->toString();
        if (finding.severity != QLatin1String("error") && finding.severity != QLatin1String("warning"))
            return Refuse(error, QStringLiteral("finding %1: severity %2 is neither \"error\" nor \"warning\"").arg(i).arg(Shown(*severity)),
                          false);
        const auto message = Property(js, *item, QStringLiteral("message"));
        if (!message) return Thrown(error);
        // An empty string is refused as a bad value, and a non-string as the wrong kind.
        if (!message->isString() || message->toString().isEmpty())
            return Refuse(error, QStringLiteral("finding %1: message %2 is not a text").arg(i).arg(Shown(*message)),
                          !message->isString());
        finding.message = message->toString();
        out.push_back(finding);
    }
    return true;
}

}  // namespace mossgrove::scripting
