#pragma once
// Fix Checksums: 0x14D..0x14F rewritten so both cartridge checksums are right.

#include "model/commands/RomWriteCommand.h"
#include "model/patch/CartridgeChecksums.h"

#include <array>
#include <variant>

namespace mossgrove {

// `before` is the report before the fix and `bytes` what 0x14D..0x14F hold
// after it; `written` is false when both checksums were right and nothing was written.
struct ChecksumFix {
    patch::ChecksumReport before;
    std::array<quint8, 3> bytes{};
    bool written = false;
};

class FixChecksumsCommand final : public RomWriteCommand {
public:
    FixChecksumsCommand(RomWriter& writer, const std::array<quint8, 3>& bytes)
        : RomWriteCommand(writer, QStringLiteral("Fix Checksums"),
                          {{static_cast<RomOffset>(patch::kHeaderChecksumOffset), {}, {bytes.begin(), bytes.end()}}}) {}

    // Reads the whole open ROM and, when either checksum is wrong, writes the
    // right bytes as one step.
    static Result<ChecksumFix> Run(RomWriter& writer);
};

}  // namespace mossgrove
