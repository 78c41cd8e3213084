/*
 * Moves a Stamp of metatile numbers to and from the clipboard in two forms: a compact byte form of
 * this program's own type, and rows of hexadecimal text. Writing puts both forms on one QMimeData.
 * Reading tries the byte form first and falls back to parsing the text. The text parser checks
 * shape and digits row by row and returns the first problem it finds as a BadInput error.
 */
#include "model/level/CellsClipboard.h"

#include <QMimeData>
#include <QRegularExpression>
#include <QStringList>

namespace mossgrove {

// Each number is padded to two uppercase hex digits, so 10 becomes "0A". Every row ends with a
// newline, the last one included.
QString CellsToText(const Stamp& cells) {
    QString text;
    for (int row = 0; row < cells.Height(); ++row) {
        QStringList numbers;
        for (int column = 0; column < cells.Width(); ++column)
            numbers << QStringLiteral("%1").arg(cells.At(column, row), 2, 16, QLatin1Char('0')).toUpper();
        text += numbers.join(QLatin1Char(' ')) + QLatin1Char('\n');
    }
    return text;
}

Result<Stamp> CellsFromText(const QString& text) {
    static const QRegularExpression kSeparators(QStringLiteral("[\\s,]+"));
    static const QRegularExpression kNumber(QStringLiteral("^(0[xX])?[0-9A-Fa-f]{1,2}$"));
    // Splits on CRLF, CR or LF, so text copied from any platform gives the same rows.
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\\r\\n|\\r|\\n")));
    while (!lines.isEmpty() && lines.front().trimmed().isEmpty()) lines.removeFirst();
    while (!lines.isEmpty() && lines.back().trimmed().isEmpty()) lines.removeLast();
    // Only the blank lines at the start and end have been dropped by this point. A blank line
    // between rows stays and is refused below as an empty row.
    if (lines.isEmpty()) return OperationError::BadInput(QStringLiteral("the clipboard holds no metatile numbers"));
    if (lines.size() > kLevelRows)
        return OperationError::BadInput(QStringLiteral("%1 rows; a level has %2").arg(lines.size()).arg(kLevelRows));

    std::vector<std::uint8_t> tiles;
    // The value -1 means that no row has been read yet. The first row then fixes the width every
    // later row must match.
    int width = -1;
    for (qsizetype row = 0; row < lines.size(); ++row) {
        const QStringList numbers = lines[row].trimmed().split(kSeparators, Qt::SkipEmptyParts);
        if (numbers.isEmpty()) return OperationError::BadInput(QStringLiteral("row %1 is empty").arg(row + 1));
        if (numbers.size() > kLevelColumns)
            return OperationError::BadInput(QStringLiteral("row %1 has %2 numbers; a level has %3 columns")
                .arg(row + 1)
                .arg(numbers.size())
                .arg(kLevelColumns));
        // Example: if row 3 holds one number where row 1 holds two, the message reads "row 3 has 1
        // number, row 1 has 2".
        if (width >= 0 && numbers.size() != width)
            return OperationError::BadInput(QStringLiteral("row %1 has %2 %3, row 1 has %4")
                                                .arg(row + 1)
                                                .arg(numbers.size())
                                                .arg(numbers.size() == 1 ? QStringLiteral("number") : QStringLiteral("numbers"))
                                                .arg(width));
        width = static_cast<int>(numbers.size());
        for (const QString& number : numbers) {
            // The pattern allows one or two hex digits with an optional 0x or 0X, so every
            // accepted value fits in 0 to 255. "100", "0x" and "-1" are all refused.
            if (!kNumber.match(number).hasMatch())
                return OperationError::BadInput(QStringLiteral("\"%1\" in row %2 is not a hexadecimal metatile number (00 to FF)")
                    .arg(number.left(12))
                    .arg(row + 1));
            QString digits = number;
            if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) digits = digits.mid(2);
            tiles.push_back(static_cast<std::uint8_t>(digits.toUInt(nullptr, 16)));
        }
    }
    // The tiles were pushed row after row, so there are exactly width times height of them, in
    // row-major order.
    return Stamp(width, static_cast<int>(lines.size()), std::move(tiles));
}

// The byte form is the width, then the height, one byte each, then the tiles in Tiles() order. The
// text form is added too, for other programs. The caller takes the QMimeData that is returned.
QMimeData* CellsToMimeData(const Stamp& cells) {
    auto* data = new QMimeData;
    QByteArray bytes;
    bytes.append(static_cast<char>(cells.Width()));
    bytes.append(static_cast<char>(cells.Height()));
    for (std::uint8_t tile : cells.Tiles()) bytes.append(static_cast<char>(tile));
    data->setData(QString::fromLatin1(kCellsMimeType), bytes);
    data->setText(CellsToText(cells));
    return data;
}

Result<Stamp> CellsFromMimeData(const QMimeData* data) {
    if (!data) return OperationError::BadInput(QStringLiteral("the clipboard is empty"));
    const QString ownType = QString::fromLatin1(kCellsMimeType);
    if (data->hasFormat(ownType)) {
        const QByteArray bytes = data->data(ownType);
        // Bytes of our own type that are too short, have a size or dimension out of range, or have
        // a length other than 2 + width*height are not refused here. They fall through to the text
        // form. For example, width 3 and height 2 need exactly 8 bytes.
        if (bytes.size() >= 2) {
            const int width = static_cast<std::uint8_t>(bytes[0]);
            const int height = static_cast<std::uint8_t>(bytes[1]);
            if (width >= 1 && width <= kLevelColumns && height >= 1 && height <= kLevelRows &&
                bytes.size() == 2 + width * height)
                return Stamp(width, height, std::vector<std::uint8_t>(bytes.begin() + 2, bytes.end()));
        }
    }
    if (data->hasText()) return CellsFromText(data->text());
    return OperationError::BadInput(QStringLiteral("the clipboard holds no metatile numbers"));
}

}  // namespace mossgrove
