#pragma once
// Loads the scripting plugin the first time an engine is asked for, so that
// Qt's JavaScript engine (libQt6Qml) is never loaded by an editor or a
// command that runs no script.

#include "model/scripting/ScriptEngine.h"

#include <QString>
#include <QStringList>

namespace mossgrove::scripting {

// The environment variable naming the plugin file to load instead of the usual places.
inline constexpr char kPluginVariable[] = "MOSSGROVE_SCRIPTING_PLUGIN";

// A new engine, or nothing with the reason in `error` when the plugin is
// missing (a build without Qt's Qml module, or its package left out).
std::unique_ptr<ScriptEngine> CreateEngine(QString& error);

// Where the plugin is looked for, in order: next to the program, in the
// program's library folder as installed, in the build.
QStringList PluginCandidates();

// Whether this process has loaded the plugin.
bool EngineLoaded();

// What the user is told when the plugin is not there.
QString NotInstalledMessage();

}  // namespace mossgrove::scripting
