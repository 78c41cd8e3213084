#include "plugins/scripting/ScriptValues.h"

#include "model/exchange/Exchange.h"

#include <cmath>

namespace mossgrove::scripting {

QString Shown(const QJSValue& value) {
    if (value.isString()) return QStringLiteral("\"%1\"").arg(value.toString());
    if (value.isUndefined()) return QStringLiteral("undefined");
    if (value.isNull()) return QStringLiteral("null");
    if (value.isArray()) return QStringLiteral("an array");
    if (value.isCallable()) return QStringLiteral("a function");
    if (value.isObject()) return QStringLiteral("an object");
    return value.toString();
}

std::optional<int> WholeNumber(const QJSValue& value, int first, int last, const QString& what, QString& error) {
    const double number = value.isNumber() ? value.toNumber() : std::nan("");
    if (!value.isNumber() || !std::isfinite(number) || number != std::floor(number)) {
        error = QStringLiteral("%1 %2 is not a whole number").arg(what, Shown(value));
        return std::nullopt;
    }
    if (number < first || number > last) {
        error = QStringLiteral("%1 %2 is outside %3..%4").arg(what, value.toString()).arg(first).arg(last);
        return std::nullopt;
    }
    return static_cast<int>(number);
}

bool CellOnGrid(const QJSValue& column, const QJSValue& row, int& index, QString& error) {
    const auto isWhole = [](const QJSValue& v) { return v.isNumber() && std::isfinite(v.toNumber()) && v.toNumber() == std::floor(v.toNumber()); };
    if (!isWhole(column) || !isWhole(row)) {
        error = QStringLiteral("cell (%1, %2) is not two whole numbers").arg(Shown(column), Shown(row));
        return false;
    }
    const double c = column.toNumber();
    const double r = row.toNumber();
    if (c < 0 || c >= kScriptColumns || r < 0 || r >= kScriptRows) {
        error = QStringLiteral("cell (%1, %2) is off the %3x%4 grid (columns 0..%5, rows 0..%6)")
                    .arg(column.toString(), row.toString())
                    .arg(kScriptColumns)
                    .arg(kScriptRows)
                    .arg(kScriptColumns - 1)
                    .arg(kScriptRows - 1);
        return false;
    }
    index = static_cast<int>(r) * kScriptColumns + static_cast<int>(c);
    return true;
}

namespace {

// An array of exactly `count` whole numbers from 0 to `last`, named `what` in errors.
template <std::size_t N>
bool NumbersFromScript(const QJSValue& array, int last, const QString& what, const QString& item,
                       std::array<std::uint8_t, N>& out, QString& error) {
    if (!array.isArray()) {
        error = QStringLiteral("%1 is %2, not an array of %3 numbers").arg(what, Shown(array)).arg(N);
        return false;
    }
    const int length = array.property(QStringLiteral("length")).toInt();
    if (length != static_cast<int>(N)) {
        error = QStringLiteral("%1 has %2 values; it must be %3 numbers").arg(what).arg(length).arg(N);
        return false;
    }
    for (quint32 i = 0; i < N; ++i) {
        const auto value = WholeNumber(array.property(i), 0, last, QStringLiteral("%1[%2] (%3)").arg(what).arg(i).arg(item), error);
        if (!value) return false;
        out[i] = static_cast<std::uint8_t>(*value);
    }
    return true;
}

}  // namespace

bool LevelFromScript(const QJSValue& level, ScriptLevel& out, QString& error) {
    if (!level.isObject()) {
        error = QStringLiteral("level %1 is not a level object with map and header").arg(Shown(level));
        return false;
    }
    if (!NumbersFromScript(level.property(QStringLiteral("map")), 255, QStringLiteral("map"), QStringLiteral("metatile"),
                           out.map, error))
        return false;
    const QJSValue header = level.property(QStringLiteral("header"));
    if (!header.isObject() || header.isArray()) {
        error = QStringLiteral("header is %1, not an object of the %2 header fields").arg(Shown(header)).arg(kScriptHeaderSize);
        return false;
    }
    for (int i = 0; i < kScriptHeaderSize; ++i) {
        const QString name = QString::fromLatin1(exchange::kHeaderFieldNames[static_cast<std::size_t>(i)]);
        if (!header.hasProperty(name) || header.property(name).isUndefined()) {
            error = QStringLiteral("header field %1 is missing").arg(name);
            return false;
        }
        const auto value = WholeNumber(header.property(name), 0, 255, QStringLiteral("header field ") + name, error);
        if (!value) return false;
        out.header[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(*value);
    }
    return true;
}

bool TilesFromScript(const QJSValue& tiles, std::array<std::uint8_t, 4>& out, QString& error) {
    return NumbersFromScript(tiles, 255, QStringLiteral("tiles"), QStringLiteral("tile"), out, error);
}

bool PixelsFromScript(const QJSValue& pixels, std::array<std::uint8_t, kScriptPatternPixels>& out, QString& error) {
    return NumbersFromScript(pixels, 3, QStringLiteral("pixels"), QStringLiteral("pixel value"), out, error);
}

bool FindingsFromScript(const QJSValue& findings, int level, const QString& rule, std::vector<ScriptFinding>& out,
                        QString& error) {
    out.clear();
    if (findings.isUndefined() || findings.isNull()) return true;
    if (!findings.isArray()) {
        error = QStringLiteral("the check gave %1, not an array of findings").arg(Shown(findings));
        return false;
    }
    const int length = findings.property(QStringLiteral("length")).toInt();
    for (int i = 0; i < length; ++i) {
        const QJSValue item = findings.property(static_cast<quint32>(i));
        if (!item.isObject()) {
            error = QStringLiteral("finding %1 is %2, not an object").arg(i).arg(Shown(item));
            return false;
        }
        ScriptFinding finding;
        finding.level = level;
        finding.rule = rule;
        const QJSValue column = item.property(QStringLiteral("column"));
        const QJSValue row = item.property(QStringLiteral("row"));
        const auto absent = [](const QJSValue& v) { return v.isUndefined() || v.isNull(); };
        if (!absent(column) || !absent(row)) {
            int index = 0;
            if (!CellOnGrid(column, row, index, error)) {
                error = QStringLiteral("finding %1: ").arg(i) + error;
                return false;
            }
            finding.column = index % kScriptColumns;
            finding.row = index / kScriptColumns;
        }
        const QJSValue severity = item.property(QStringLiteral("severity"));
        finding.severity = absent(severity) ? QStringLiteral("warning") : severity.toString();
        if (finding.severity != QLatin1String("error") && finding.severity != QLatin1String("warning")) {
            error = QStringLiteral("finding %1: severity %2 is neither \"error\" nor \"warning\"").arg(i).arg(Shown(severity));
            return false;
        }
        const QJSValue message = item.property(QStringLiteral("message"));
        if (!message.isString() || message.toString().isEmpty()) {
            error = QStringLiteral("finding %1: message %2 is not a text").arg(i).arg(Shown(message));
            return false;
        }
        finding.message = message.toString();
        out.push_back(finding);
    }
    return true;
}

}  // namespace mossgrove::scripting
