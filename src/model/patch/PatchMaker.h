#pragma once
// File > "Create Patch...": a patch from an original ROM to the ROM as it is on
// disk now. Both files are read whole for this one comparison; the patch file is
// written under a temporary name and renamed, so a failure leaves no file.

#include "model/patch/Patch.h"

#include <QString>

namespace mossgrove::patch {

// Where a chosen patch name leads and in which format.
struct PatchTarget {
    QString path;
    PatchFormat format = PatchFormat::Bps;
};

// A name ending in ".ips" or ".bps" (any case) decides the format itself. Any
// other name takes the format of the filter chosen in the dialog and gets that
// format's extension appended, so patching tools recognise the file.
PatchTarget ResolvePatchTarget(const QString& chosenPath, PatchFormat filterFormat);

// The format a save dialog's filter stands for ("BPS patch (*.bps)", "IPS patch (*.ips)").
PatchFormat PatchFormatForFilter(const QString& filter);

// What was written, for the log.
struct CreatedPatch {
    QString path;
    PatchFormat format = PatchFormat::Bps;
    qsizetype size = 0;
};

// Makes a patch that turns the file at originalPath into the file at romPath
// and writes it to target.path. Throws PatchError with a message naming the file
// at fault: an original that cannot be read, is not the game (no "SNOOPY" at
// 0x134) or is far larger than any cartridge (from its size, before it is
// read), a ROM that cannot be read, a difference the format cannot express,
// too little memory, or a failed write. Then no patch file is created and an existing one is kept.
CreatedPatch CreatePatchFile(const QString& originalPath, const QString& romPath, const PatchTarget& target);

}  // namespace mossgrove::patch
