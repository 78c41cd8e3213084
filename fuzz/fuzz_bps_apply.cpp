// `apply ROM FILE.bps`: a BPS patch applied to the demo cartridge. Whatever the
// bytes, the patch is refused with a message or makes at most 8 MiB.
//
// A mutated patch almost never keeps its own CRC-32 or the source's, and
// would stop at those checks. So the first input byte chooses: bit 0 writes
// the patch's true CRC-32 into its footer, bit 1 the source's; the rest of
// the input is the patch.

#include "FuzzSupport.h"

#include "demorom/DemoRom.h"
#include "model/patch/Bps.h"
#include "model/patch/Crc32.h"
#include "model/patch/PatchError.h"
#include "model/patch/PatchLimits.h"

using namespace mossgrove;

namespace {

void PutLittleEndian32(QByteArray& bytes, qsizetype at, quint32 value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QByteArray source = [] {
        const std::vector<std::uint8_t> rom = demo::BuildDemoRom();
        return fuzz::Bytes(rom.data(), rom.size());
    }();
    if (size == 0) return 0;
    const std::uint8_t fixes = data[0];
    QByteArray bps = fuzz::Bytes(data + 1, size - 1);
    if (bps.size() >= 12) {
        if (fixes & 2) PutLittleEndian32(bps, bps.size() - 12, patch::Crc32(source));
        if (fixes & 1) PutLittleEndian32(bps, bps.size() - 4, patch::Crc32(QByteArrayView(bps).first(bps.size() - 4)));
    }
    try {
        const QByteArray result = patch::ApplyBps(source, bps, patch::kMaxPatchedSize);
        fuzz::Check(result.size() <= patch::kMaxPatchedSize, "a result is at most 8 MiB");
    } catch (const patch::PatchError&) {
    }
    return 0;
}
