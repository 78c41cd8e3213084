// `apply ROM FILE.ips`: an IPS patch applied to the demo cartridge. Whatever
// the bytes, the patch is refused with a message or makes at most 8 MiB.

#include "FuzzSupport.h"

#include "demorom/DemoRom.h"
#include "model/patch/Ips.h"
#include "model/patch/PatchError.h"
#include "model/patch/PatchLimits.h"

using namespace mossgrove;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QByteArray source = [] {
        const std::vector<std::uint8_t> rom = demo::BuildDemoRom();
        return fuzz::Bytes(rom.data(), rom.size());
    }();
    try {
        const QByteArray result = patch::ApplyIps(source, fuzz::Bytes(data, size), patch::kMaxPatchedSize);
        fuzz::Check(result.size() <= patch::kMaxPatchedSize, "a result is at most 8 MiB");
    } catch (const patch::PatchError&) {
    }
    return 0;
}
