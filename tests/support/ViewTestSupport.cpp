/*
 * Supplies view tests with a host that records everything the window would show: status texts, log
 * lines, errors and scripted dialog traffic. It also supplies a private copy of the demo ROM to
 * work on. ViewHarness owns the model, the ROM copy, the dialogs and a client widget. Its Open,
 * CloseRom and ReadLevel drive the model the way the window's commands do. Settings are redirected
 * to a temporary folder when QCoreApplication starts.
 */
#include "support/ViewTestSupport.h"

#include "support/FileSupport.h"

#include "demorom/DemoRom.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QSettings>
#include <QStandardPaths>
#include <QWidget>

namespace mossgrove::test {

namespace {
// Test programs never see or change the user's settings: each keeps its own
// in a temporary folder, and the standard folders are the test ones.
void IsolateSettings() {
    // Static, so the folder lasts as long as the program and every QSettings created in it keeps
    // pointing at it.
    static QTemporaryDir folder;
    QStandardPaths::setTestModeEnabled(true);
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, folder.path());
}
// Runs the redirection as the QCoreApplication is constructed, before any test builds a harness.
Q_COREAPP_STARTUP_FUNCTION(IsolateSettings)

}  // namespace

void ScriptedDialogs::ShowMessage(QWidget*, const QString& text, const QString& title, MessageIcon icon) {
    messages.push_back({text, title, icon});
}

bool ScriptedDialogs::AskYesNo(QWidget*, const QString& text, const QString& title) {
    // Both the counter and the record grow for every question, scripted or not.
    ++questionsAsked;
    questions.push_back(ShownMessage{text, title, MessageIcon::Question});
    // An exhausted queue answers No.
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
    // A null path is taken from the queue like any other answer, then cancels.
    if (answer.path.isNull()) return std::nullopt;
    // The hook sees the path before the caller gets it, so a test can change the file just before
    // the editor uses it.
    if (afterChoice) afterChoice(answer.path);
    return FileChoice{answer.path,
                      answer.selectedFilter.isNull() ? request.selectedFilter : answer.selectedFilter,
                      answer.directory.isNull() ? QFileInfo(answer.path).path() : answer.directory,
                      answer.defaultSuffix.isNull() ? request.defaultSuffix : answer.defaultSuffix, answer.flags};
}

std::optional<FileChoice> ScriptedDialogs::ChooseSaveFile(QWidget* parent, const FileRequest& request) {
    // Save dialogs draw from the same answer queue and request log as open dialogs, in call order.
    return ChooseOpenFile(parent, request);
}

QByteArray DemoRomBytes() {
    const std::vector<std::uint8_t> image = demo::BuildDemoRom();
    // Copies the built image into a QByteArray of the same length.
    return QByteArray(reinterpret_cast<const char*>(image.data()), static_cast<qsizetype>(image.size()));
}

TempRom::TempRom() : TempRom(DemoRomBytes()) {}

TempRom::TempRom(const QByteArray& bytes, const QString& name)
    : path_(dir_.filePath(name)), original_(bytes) {
    // The bytes are written at once. original_ keeps them so a test can compare them with the file
    // after a write.
    Write(bytes);
}

QByteArray TempRom::Bytes() const { return ReadAll(path_); }

void TempRom::Write(const QByteArray& bytes) const {
    // qFatal ends the test program, because a test cannot run without its ROM file.
    if (!WriteAll(path_, bytes)) qFatal("cannot write the test ROM %s", qPrintable(path_));
}

ViewHarness::ViewHarness()
    : model(std::make_unique<EditorModel>(*this)), client(std::make_unique<QWidget>()) {
    // The views' controls sit in a client area of the window's size and with its compact face.
    client->setObjectName(QStringLiteral("client"));
    client->resize(409, 433);
    QFont compact = client->font();
    compact.setPixelSize(10);
    client->setFont(compact);
}

// The views go before the model they watch.
ViewHarness::~ViewHarness() { client.reset(); }

bool ViewHarness::Open(const QString& path) {
    // An empty path opens the private ROM copy.
    const SessionOpenResult opened = model->OpenRom(path.isEmpty() ? rom.Path() : path);
    // Any outcome other than Opened returns false without loading graphics.
    if (opened.outcome != SessionOpen::Opened) return false;
    if (auto loaded = model->ReloadGraphics(); !loaded.ok()) {
        ReportError(loaded.error());
        return false;
    }
    return true;
}

void ViewHarness::CloseRom() {
    model->CloseRom();
    model->Reset();
}

bool ViewHarness::ReadLevel(int level) {
    model->SelectLevel(level);
    if (auto read = model->ReadLevel(level); !read.ok()) {
        ReportError(read.error());
        return false;
    }
    return true;
}

void ViewHarness::SetStatus(const QString& text) { statuses << text; }

// Before any status has been set, this returns a null QString.
QString ViewHarness::Status() const { return statuses.isEmpty() ? QString() : statuses.back(); }

void ViewHarness::AppendLog(const QString& text) {
    log += text + QStringLiteral("\r\n");
    // Each entry stores the latest status text at the moment it is logged.
    logEntries.push_back({text, Status()});
}

// As the window does, every failure but the user's own "No" shows a message,
// so a suite's "no message was shown" also covers failures.
void ViewHarness::ReportError(const OperationError& error) {
    errors.push_back(error);
    // Every error is recorded. A Declined one shows no message.
    if (error.kind != OperationError::Kind::Declined)
        dialogs.ShowMessage(client.get(), error.message, QStringLiteral("Error"), MessageIcon::Error);
}

bool SameCell(const QImage& a, QPoint atA, const QImage& b, QPoint atB) {
    // The two 16x16 areas are compared pixel by pixel, starting at atA in a and atB in b. The
    // first difference returns false.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (a.pixel(atA + QPoint(x, y)) != b.pixel(atB + QPoint(x, y))) return false;
    return true;
}

}  // namespace mossgrove::test
