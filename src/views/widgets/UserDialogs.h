#pragma once
// Every modal question the editor asks goes through this interface, so tests
// can answer message boxes and the file dialog without a modal loop.

#include <QString>
#include <cstdint>
#include <optional>

class QWidget;

namespace mossgrove {

enum class MessageIcon { Information, Error, Question };

struct FileRequest {
    QString title;
    QString startDirectory;
    QString filters;        // Qt form: "Name (*.a *.b);;Other (*)"
    QString selectedFilter;
    QString presetName;     // pre-filled in the name field
    QString defaultSuffix;  // added to a typed name that has no extension
};

// What the user confirmed in a file dialog.
struct FileChoice {
    QString path;
    QString selectedFilter;  // the filter in use, in the request's Qt form
    QString directory;       // the folder the dialog was showing
    QString defaultSuffix;   // the dialog's default suffix
    // Option bits the dialog reports back; Qt's dialog reports none.
    std::optional<std::int32_t> flags;
};

class UserDialogs {
public:
    virtual ~UserDialogs() = default;
    virtual void ShowMessage(QWidget* parent, const QString& text, const QString& title, MessageIcon icon) = 0;
    // true for Yes.
    virtual bool AskYesNo(QWidget* parent, const QString& text, const QString& title) = 0;
    // The confirmed choice, or nothing when the dialog was cancelled.
    virtual std::optional<FileChoice> ChooseOpenFile(QWidget* parent, const FileRequest& request) = 0;
    virtual std::optional<FileChoice> ChooseSaveFile(QWidget* parent, const FileRequest& request) = 0;
};

// The real thing: QMessageBox and QFileDialog.
class QtUserDialogs final : public UserDialogs {
public:
    void ShowMessage(QWidget* parent, const QString& text, const QString& title, MessageIcon icon) override;
    bool AskYesNo(QWidget* parent, const QString& text, const QString& title) override;
    std::optional<FileChoice> ChooseOpenFile(QWidget* parent, const FileRequest& request) override;
    std::optional<FileChoice> ChooseSaveFile(QWidget* parent, const FileRequest& request) override;
};

}  // namespace mossgrove
