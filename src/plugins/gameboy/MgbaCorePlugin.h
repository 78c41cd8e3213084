#pragma once
// The plugin the Game Boy view loads on first use: it makes mGBA cores.

#include "views/gameboy/GameBoyCore.h"

#include <QObject>

namespace mossgrove::gameboy {

class MgbaCorePlugin : public QObject, public CoreFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MossgroveGameBoyCoreFactory_iid)
    Q_INTERFACES(mossgrove::gameboy::CoreFactory)
public:
    std::unique_ptr<Core> CreateCore() override;
};

}  // namespace mossgrove::gameboy
