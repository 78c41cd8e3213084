#pragma once
// Making and applying a patch in the format a file name asks for.

#include "model/patch/Bps.h"
#include "model/patch/Crc32.h"
#include "model/patch/Ips.h"
#include "model/patch/PatchError.h"
#include "model/patch/PatchLimits.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace mossgrove::patch {

enum class PatchFormat { Ips, Bps };

// By the file's extension, ignoring case: ".ips" or ".bps"; nothing for any other.
std::optional<PatchFormat> PatchFormatForPath(const QString& path);

// "IPS" or "BPS", for messages.
QString PatchFormatName(PatchFormat format);

QByteArray MakePatch(PatchFormat format, const QByteArray& source, const QByteArray& target);
// A result over maxResultSize (by default the largest cartridge) is refused
// before it is allocated or grown.
QByteArray ApplyPatch(PatchFormat format, const QByteArray& source, const QByteArray& patch,
                      qsizetype maxResultSize = kMaxPatchedSize);

}  // namespace mossgrove::patch
