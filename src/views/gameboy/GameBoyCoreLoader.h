#pragma once
// Loads the Game Boy core plugin the first time a core is asked for, so that
// mGBA's library (and the libraries it pulls in) is never loaded by an editor
// that does not play.

#include "views/gameboy/GameBoyCore.h"

#include <QString>

namespace mossgrove::gameboy {

// The environment variable naming the plugin file to load instead of the usual places.
inline constexpr char kPluginVariable[] = "MOSSGROVE_GAMEBOY_PLUGIN";

// A new core, or nothing with the reason in `error` when the plugin or the
// library is missing or the core cannot start.
std::unique_ptr<Core> CreateCore(QString& error);

// Where the plugin is looked for, in order.
QStringList PluginCandidates();

}  // namespace mossgrove::gameboy
