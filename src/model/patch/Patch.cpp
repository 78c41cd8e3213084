/*
 * Sends the patch calls to the IPS or BPS code according to a PatchFormat, and maps between
 * formats, extensions and display names.
 */
#include "model/patch/Patch.h"

#include <QFileInfo>

namespace mossgrove::patch {

std::optional<PatchFormat> PatchFormatForPath(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(QLatin1String("ips"), Qt::CaseInsensitive) == 0)
        return PatchFormat::Ips;
    if (suffix.compare(QLatin1String("bps"), Qt::CaseInsensitive) == 0)
        return PatchFormat::Bps;
    return std::nullopt;
}

QString PatchFormatName(PatchFormat format) {
    // Any value other than Ips is treated as BPS, both here and in the two functions below.
    return format == PatchFormat::Ips ? QStringLiteral("IPS") : QStringLiteral("BPS");
}

QByteArray MakePatch(PatchFormat format, const QByteArray& source, const QByteArray& target) {
    return format == PatchFormat::Ips ? MakeIps(source, target) : MakeBps(source, target);
}

QByteArray ApplyPatch(PatchFormat format, const QByteArray& source, const QByteArray& patch, qsizetype maxResultSize) {
    // BPS takes its limit as an unsigned 64-bit size, so the same limit is passed on converted.
    return format == PatchFormat::Ips ? ApplyIps(source, patch, maxResultSize)
                                      : ApplyBps(source, patch, static_cast<quint64>(maxResultSize));
}

}  // namespace mossgrove::patch
