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

// Where the plugin is looked for, in order: next to the program (on every
// system), in the program's library folder as installed, in the build.
QStringList PluginCandidates();

// Whether any of those holds the plugin: without it the Game Boy view is not
// installed (its package, mossgrove-gameboy, was left out). A plugin that is
// there may still fail to load.
bool PluginInstalled();

// What the user is told when the plugin is not installed.
QString NotInstalledMessage();

}  // namespace mossgrove::gameboy
