/*
 * Builds a patch file from an original ROM and the ROM as it is now. ReadWhole refuses a missing
 * path, a non-file or an oversized file from its metadata before reading it, and the original must
 * also pass IsTheGame. MakePatch compares the two files, and WriteFileAtomically stores the result
 * only once the whole patch exists. Errors from the format code are rewrapped with both file
 * names. Running out of memory anywhere in CreatePatchFile also becomes a PatchError.
 */
#include "model/patch/PatchMaker.h"

#include "model/core/RomLayout.h"
#include "model/patch/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <new>

namespace mossgrove::patch {

namespace {

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

// Twice what IPS can address: room for any cartridge and for a patch between
// files beyond IPS's reach, while no file of gigabytes is read whole.
constexpr qint64 kMaxComparedFileSize = qint64{2} * kIpsMaxFileSize;

QString Extension(PatchFormat format) {
    return format == PatchFormat::Ips ? QStringLiteral(".ips") : QStringLiteral(".bps");
}

// role is inserted into each message so the user can tell which of the two files failed.
QByteArray ReadWhole(const QString& path, const QString& role) {
    QFile file(path);
    const QFileInfo info(path);
    if (!info.exists())
        throw PatchError(QStringLiteral("The %1 \"%2\" does not exist. No patch was made.").arg(role, Native(path)));
    if (!info.isFile())
        throw PatchError(QStringLiteral("The %1 \"%2\" is not a file. No patch was made.").arg(role, Native(path)));
    // Judged from the size before a byte is read: a file of gigabytes would
    // hold the window for minutes and then exhaust the memory.
    if (info.size() > kMaxComparedFileSize)
        throw PatchError(QStringLiteral("The %1 \"%2\" is %3 bytes, far larger than any Game Boy cartridge. "
                                        "No patch was made.")
                             .arg(role, Native(path))
                             .arg(info.size()));
    if (!file.open(QIODevice::ReadOnly))
        throw PatchError(QStringLiteral("Could not read the %1 \"%2\": %3. No patch was made.")
                             .arg(role, Native(path), file.errorString()));
    QByteArray bytes = file.readAll();
    // readAll alone does not report failure, so the device's error state is checked afterwards.
    if (file.error() != QFileDevice::NoError)
        throw PatchError(QStringLiteral("Could not read the %1 \"%2\": %3. No patch was made.")
                             .arg(role, Native(path), file.errorString()));
    return bytes;
}

bool IsTheGame(const QByteArray& rom) {
    // The length test comes first, so a short file is rejected instead of being compared with a
    // truncated slice.
    return rom.size() >= static_cast<qsizetype>(kIdentOffset) + kIdentLength &&
           rom.mid(kIdentOffset, kIdentLength) == QByteArrayView(kIdentText, kIdentLength);
}

}  // namespace

PatchTarget ResolvePatchTarget(const QString& chosenPath, PatchFormat filterFormat) {
    // Examples: "hack.IPS" is kept as IPS; "hack" with the BPS filter becomes "hack.bps";
    // "hack.txt" becomes "hack.txt.bps".
    if (const std::optional<PatchFormat> named = PatchFormatForPath(chosenPath)) return {chosenPath, *named};
    return {chosenPath + Extension(filterFormat), filterFormat};
}

PatchFormat PatchFormatForFilter(const QString& filter) {
    // Any filter that does not name *.ips, including an empty one, selects BPS.
    return filter.contains(QLatin1String("*.ips"), Qt::CaseInsensitive) ? PatchFormat::Ips : PatchFormat::Bps;
}

// The function-try-block also covers the reads and the write, so a bad_alloc from any step becomes
// a PatchError.
CreatedPatch CreatePatchFile(const QString& originalPath, const QString& romPath, const PatchTarget& target) try {
    const QByteArray original = ReadWhole(originalPath, QStringLiteral("original ROM"));
    if (!IsTheGame(original))
        throw PatchError(QStringLiteral("The file \"%1\" is not the Snoopy's Magic Show ROM: it does not hold "
                                        "\"SNOOPY\" at 0x134. Choose the unchanged game as the original. "
                                        "No patch was made.")
                             .arg(Native(originalPath)));
    const QByteArray current = ReadWhole(romPath, QStringLiteral("ROM"));

    QByteArray patch;
    // Only MakePatch's errors are rewrapped. A PatchError from ReadWhole or from the write already
    // names its file and passes through unchanged.
    try {
        patch = MakePatch(target.format, original, current);
    } catch (const PatchError& error) {
        throw PatchError(QStringLiteral("Could not make an %1 patch from \"%2\" to \"%3\": %4 No patch was made.")
                             .arg(PatchFormatName(target.format), Native(originalPath), Native(romPath),
                                  error.message()));
    }
    WriteFileAtomically(target.path, patch);
    // The reported size is that of the patch, not of either ROM.
    return {target.path, target.format, patch.size()};
} catch (const std::bad_alloc&) {
    throw PatchError(QStringLiteral("There was not enough memory to compare \"%1\" with \"%2\". No patch was made.")
                         .arg(Native(originalPath), Native(romPath)));
}

}  // namespace mossgrove::patch
