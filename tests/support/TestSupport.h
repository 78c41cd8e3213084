#pragma once
// Shared pieces of the window tests: scripted answers for every modal
// question, a private copy of the demo ROM, and the editor built on them.

#include "app/MainEditor.h"
#include "views/widgets/UserDialogs.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <deque>
#include <memory>
#include <vector>

namespace mossgrove::test {

struct ShownMessage {
    QString text;
    QString title;
    MessageIcon icon;
};

// Answers message boxes and file dialogs from queues and records what was asked.
class ScriptedDialogs : public UserDialogs {
public:
    std::vector<ShownMessage> messages;
    std::vector<FileRequest> fileRequests;
    std::deque<QString> fileAnswers;  // a null QString, or an empty queue: cancel
    std::deque<bool> yesNoAnswers;                    // empty queue: No
    int questionsAsked = 0;

    void ShowMessage(QWidget*, const QString& text, const QString& title, MessageIcon icon) override;
    bool AskYesNo(QWidget*, const QString& text, const QString& title) override;
    std::optional<QString> ChooseOpenFile(QWidget*, const FileRequest& request) override;
    std::optional<QString> ChooseSaveFile(QWidget*, const FileRequest& request) override;

    QString LastMessage() const { return messages.empty() ? QString() : messages.back().text; }
};

// A fresh demo ROM (or any bytes) in a private temporary folder.
class TempRom {
public:
    TempRom();  // the demo ROM
    explicit TempRom(const QByteArray& bytes, const QString& name = QStringLiteral("rom.gb"));

    QString Path() const { return path_; }
    QString Folder() const { return dir_.path(); }
    QByteArray Bytes() const;       // the file as it is on disk now
    QByteArray Original() const { return original_; }
    void Write(const QByteArray& bytes) const;

private:
    QTemporaryDir dir_;
    QString path_;
    QByteArray original_;
};

QByteArray DemoRomBytes();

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

// Pixel-exact comparison of a 16x16 cell of two images.
bool SameCell(const QImage& a, QPoint atA, const QImage& b, QPoint atB);

}  // namespace mossgrove::test
