#pragma once
// The plugin the editor and the command line load when a script first runs:
// it makes JavaScript engines.

#include "model/scripting/ScriptEngine.h"

#include <QObject>

namespace mossgrove::scripting {

class ScriptEnginePlugin : public QObject, public ScriptEngineFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MossgroveScriptEngineFactory_iid)
    Q_INTERFACES(mossgrove::scripting::ScriptEngineFactory)
public:
    std::unique_ptr<ScriptEngine> CreateEngine() override;
};

}  // namespace mossgrove::scripting
