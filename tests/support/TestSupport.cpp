#include "support/TestSupport.h"

#include "model/core/Setting.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace mossgrove::test {

namespace {
// Every harness starts like a first run.
std::unique_ptr<MainEditor> FreshEditor(UserDialogs& dialogs) {
    AppSettings().clear();
    return std::make_unique<MainEditor>(dialogs);
}
}  // namespace

EditorHarness::EditorHarness() : editor(FreshEditor(dialogs)) {}

EditorHarness::~EditorHarness() {
    // Skip the quit question: the window is destroyed, not closed by the user.
    editor.reset();
}

void EditorHarness::Open(const QString& path) {
    dialogs.fileAnswers.push_back(path.isEmpty() ? rom.Path() : path);
    editor->OpenRom();
}

}  // namespace mossgrove::test
