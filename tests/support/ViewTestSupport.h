#pragma once
// The parts of the window tests that need no main window: scripted answers for
// every modal question, a private copy of the demo ROM, settings kept apart
// from the user's, and a model on that copy for suites that build one view.

#include "model/EditorModel.h"
#include "views/widgets/UserDialogs.h"
#include "views/widgets/ViewHost.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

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

// What a view sees of the window around it: the status texts and the log
// recorded, the dialogs scripted, failures kept. The model works on a
// private copy of the demo ROM.
class ViewHarness : public ViewHost {
public:
    ViewHarness();
    ~ViewHarness() override;

    ScriptedDialogs dialogs;
    TempRom rom;
    QStringList statuses;  // every status text, in order
    QString log;  // every log entry, each ended by "\r\n" as the window's log shows them
    struct LogEntry {
        QString text;
        QString status;  // the status text when the entry was written
    };
    std::vector<LogEntry> logEntries;
    std::vector<OperationError> errors;  // each also shown as a message, but a declined write
    std::unique_ptr<EditorModel> model;
    // A parent for the views, as the window's client area is.
    std::unique_ptr<QWidget> client;

    // Opens `path` (default: the demo ROM copy) through the model and renders
    // the tile graphics, as Open ROM does; false when either fails.
    [[nodiscard]] bool Open(const QString& path = QString());
    // What File > "Close ROM" does to the model: closed, then reset as at start-up.
    void CloseRom();
    // Selects and reads level `level` (1-based, as Read Level #); false when the read fails.
    [[nodiscard]] bool ReadLevel(int level);

    template <typename T>
    T* Find(const QString& name) const {
        return client->findChild<T*>(name);
    }

    void SetStatus(const QString& text) override;
    QString Status() const override;
    void AppendLog(const QString& text) override;
    UserDialogs& Dialogs() override { return dialogs; }
    QWidget* DialogParent() override { return client.get(); }
    void ReportError(const OperationError& error) override;
};

// Pixel-exact comparison of a 16x16 cell of two images.
bool SameCell(const QImage& a, QPoint atA, const QImage& b, QPoint atB);

}  // namespace mossgrove::test
