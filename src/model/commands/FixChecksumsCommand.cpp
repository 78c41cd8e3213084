/*
 * Run reads the whole open ROM, works out the checksum report and corrected bytes, and pushes a
 * FixChecksumsCommand only when a checksum is wrong.
 */
#include "model/commands/FixChecksumsCommand.h"

#include "model/patch/PatchError.h"

namespace mossgrove {

Result<ChecksumFix> FixChecksumsCommand::Run(RomWriter& writer) {
    std::vector<std::uint8_t> rom;
    try {
        rom = writer.Session().ReadBytes(0, writer.Session().File().Size());
    } catch (const RomError& error) {
        // A failed read becomes an OperationError and nothing is written.
        return OperationError::FromRom(error);
    }
    const QByteArrayView image(rom.data(), static_cast<qsizetype>(rom.size()));
    ChecksumFix fix;
    try {
        fix.before = patch::CheckChecksums(image);
        fix.bytes = patch::FixedChecksumBytes(image);
    } catch (const patch::PatchError& error) {
        // A patch error is reported as a refusal.
        return OperationError{OperationError::Kind::Refused, error.message()};
    }
    // Both checksums are right, so the result returns with written still false.
    if (fix.before.headerOk() && fix.before.globalOk()) return fix;
    // A failed push is returned as its error and written stays false.
    if (auto written = Push(std::make_unique<FixChecksumsCommand>(writer, fix.bytes)); !written.ok()) return written.error();
    fix.written = true;
    return fix;
}

}  // namespace mossgrove
