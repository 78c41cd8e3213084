#pragma once
// The main window built on the shared test pieces (support/ViewTestSupport.h),
// for the suites that drive the whole window.

#include "app/MainEditor.h"
#include "support/ViewTestSupport.h"

#include <memory>

namespace mossgrove::test {

// The main window on scripted dialogs, with a private copy of the demo ROM.
class EditorHarness {
public:
    EditorHarness();
    ~EditorHarness();

    ScriptedDialogs dialogs;
    TempRom rom;
    std::unique_ptr<MainEditor> editor;

    // Opens `path` (default: the demo ROM copy) through File > "Open ROM...".
    void Open(const QString& path = QString());

    template <typename T>
    T* Find(const QString& name) const {
        return editor->findChild<T*>(name);
    }
};

}  // namespace mossgrove::test
