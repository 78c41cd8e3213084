#include "support/TestSupport.h"

#include "support/FileSupport.h"

#include "app/AppSettings.h"
#include "demorom/DemoRom.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace mossgrove::test {

namespace {
// Test programs never see or change the user's settings: each keeps its own
// in a temporary folder, and the standard folders are the test ones.
void IsolateSettings() {
    static QTemporaryDir folder;
    QStandardPaths::setTestModeEnabled(true);
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, folder.path());
}
Q_COREAPP_STARTUP_FUNCTION(IsolateSettings)

// Every harness starts like a first run.
std::unique_ptr<MainEditor> FreshEditor(UserDialogs& dialogs) {
    AppSettings().clear();
    return std::make_unique<MainEditor>(dialogs);
}
}  // namespace

void ScriptedDialogs::ShowMessage(QWidget*, const QString& text, const QString& title, MessageIcon icon) {
    messages.push_back({text, title, icon});
}

bool ScriptedDialogs::AskYesNo(QWidget*, const QString& text, const QString& title) {
    ++questionsAsked;
    questions.push_back(ShownMessage{text, title, MessageIcon::Question});
    if (yesNoAnswers.empty()) return false;
    const bool answer = yesNoAnswers.front();
    yesNoAnswers.pop_front();
    return answer;
}

std::optional<FileChoice> ScriptedDialogs::ChooseOpenFile(QWidget*, const FileRequest& request) {
    fileRequests.push_back(request);
    if (fileAnswers.empty()) return std::nullopt;
    const FileAnswer answer = fileAnswers.front();
    fileAnswers.pop_front();
    if (answer.path.isNull()) return std::nullopt;
    if (afterChoice) afterChoice(answer.path);
    return FileChoice{answer.path,
                      answer.selectedFilter.isNull() ? request.selectedFilter : answer.selectedFilter,
                      answer.directory.isNull() ? QFileInfo(answer.path).path() : answer.directory,
                      answer.defaultSuffix.isNull() ? request.defaultSuffix : answer.defaultSuffix, answer.flags};
}

std::optional<FileChoice> ScriptedDialogs::ChooseSaveFile(QWidget* parent, const FileRequest& request) {
    return ChooseOpenFile(parent, request);
}

QByteArray DemoRomBytes() {
    const std::vector<std::uint8_t> image = demo::BuildDemoRom();
    return QByteArray(reinterpret_cast<const char*>(image.data()), static_cast<qsizetype>(image.size()));
}

TempRom::TempRom() : TempRom(DemoRomBytes()) {}

TempRom::TempRom(const QByteArray& bytes, const QString& name)
    : path_(dir_.filePath(name)), original_(bytes) {
    Write(bytes);
}

QByteArray TempRom::Bytes() const { return ReadAll(path_); }

void TempRom::Write(const QByteArray& bytes) const {
    if (!WriteAll(path_, bytes)) qFatal("cannot write the test ROM %s", qPrintable(path_));
}

EditorHarness::EditorHarness() : editor(FreshEditor(dialogs)) {}

EditorHarness::~EditorHarness() {
    // Skip the quit question: the window is destroyed, not closed by the user.
    editor.reset();
}

void EditorHarness::Open(const QString& path) {
    dialogs.fileAnswers.push_back(path.isEmpty() ? rom.Path() : path);
    editor->OpenRom();
}

bool SameCell(const QImage& a, QPoint atA, const QImage& b, QPoint atB) {
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (a.pixel(atA + QPoint(x, y)) != b.pixel(atB + QPoint(x, y))) return false;
    return true;
}

}  // namespace mossgrove::test
