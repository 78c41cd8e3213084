#pragma once
// How the window waits for a script: the script runs on the engine's own
// thread while the window keeps its events going; after half a second a
// "Running script…" dialog offers Cancel, which stops the script (its
// writes are then dropped, as for any failed run).

#include "model/scripting/ScriptEngine.h"

#include <functional>

class QWidget;

namespace mossgrove {

// The dialog's object name, for tests.
inline constexpr char kRunningScriptDialog[] = "dlgRunningScript";
// When the dialog shows, in milliseconds after the script started.
inline constexpr int kRunningScriptDelayMs = 500;

// Waits until `step` says the run ended (see ScriptEngine::Waiter); Cancel calls `engine.Interrupt()`.
void WaitForScript(QWidget* parent, scripting::ScriptEngine& engine, const std::function<bool(int ms)>& step);

}  // namespace mossgrove
