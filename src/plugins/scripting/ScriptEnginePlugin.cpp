/*
 * Makes each engine the plugin is asked for as a new JsScriptEngine, owned by the caller.
 */
#include "plugins/scripting/ScriptEnginePlugin.h"

#include "plugins/scripting/JsScriptEngine.h"

namespace mossgrove::scripting {

std::unique_ptr<ScriptEngine> ScriptEnginePlugin::CreateEngine() { return std::make_unique<JsScriptEngine>(); }

}  // namespace mossgrove::scripting
