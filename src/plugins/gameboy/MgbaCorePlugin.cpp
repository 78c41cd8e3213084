/*
 * Makes an mGBA-backed Game Boy core and gives back null when the core fails to start.
 */
#include "plugins/gameboy/MgbaCorePlugin.h"

#include "plugins/gameboy/MgbaCore.h"

namespace mossgrove::gameboy {

std::unique_ptr<Core> MgbaCorePlugin::CreateCore() {
    auto core = std::make_unique<MgbaCore>();
    if (!core->IsReady()) return nullptr;
    return core;
}

}  // namespace mossgrove::gameboy
