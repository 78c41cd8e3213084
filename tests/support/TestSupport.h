#pragma once
// Shared pieces of the window tests: scripted answers for every modal
// question, a private copy of the demo ROM, and the editor built on them.

#include "app/MainEditor.h"
#include "views/widgets/UserDialogs.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace mossgrove::test {

struct ShownMessage {
    QString text;
    QString title;
    MessageIcon icon;
};

// One scripted answer to a file dialog. A plain path answers the way a user
// who only picks a file does: the filter offered stays selected, the dialog
// ends in the file's folder, its default suffix is the one asked for and it
// reports no option bits. A null path cancels.
struct FileAnswer {
    FileAnswer(const QString& path = QString()) : path(path) {}  // implicit: a path is an answer
    FileAnswer(const QString& path, const QString& selectedFilter, const QString& directory,
               std::optional<std::int32_t> flags = std::nullopt, const QString& defaultSuffix = QString())
        : path(path), selectedFilter(selectedFilter), directory(directory), flags(flags),
          defaultSuffix(defaultSuffix) {}

    QString path;
    QString selectedFilter;  // null: the request's selected filter
    QString directory;       // null: the folder of path
    std::optional<std::int32_t> flags;
    QString defaultSuffix;   // null: the request's default suffix
};

// Answers message boxes and file dialogs from queues and records what was asked.
class ScriptedDialogs : public UserDialogs {
public:
    std::vector<ShownMessage> messages;
    std::vector<FileRequest> fileRequests;
    std::deque<FileAnswer> fileAnswers;  // a null path, or an empty queue: cancel
    std::function<void(const QString& path)> afterChoice;  // runs on a chosen path before the editor has it
    std::deque<bool> yesNoAnswers;                    // empty queue: No
    int questionsAsked = 0;
    std::vector<ShownMessage> questions;  // the Yes/No questions, with the Question icon

    void ShowMessage(QWidget*, const QString& text, const QString& title, MessageIcon icon) override;
    bool AskYesNo(QWidget*, const QString& text, const QString& title) override;
    std::optional<FileChoice> ChooseOpenFile(QWidget*, const FileRequest& request) override;
    std::optional<FileChoice> ChooseSaveFile(QWidget*, const FileRequest& request) override;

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
