#pragma once
// Every modal question the editor asks goes through this interface, so tests
// can answer message boxes and the file dialog without a modal loop.

#include <QString>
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

class UserDialogs {
public:
    virtual ~UserDialogs() = default;
    virtual void ShowMessage(QWidget* parent, const QString& text, const QString& title, MessageIcon icon) = 0;
    // true for Yes.
    virtual bool AskYesNo(QWidget* parent, const QString& text, const QString& title) = 0;
    // The chosen path, or nothing when the dialog was cancelled.
    virtual std::optional<QString> ChooseOpenFile(QWidget* parent, const FileRequest& request) = 0;
    virtual std::optional<QString> ChooseSaveFile(QWidget* parent, const FileRequest& request) = 0;
};

// The real thing: QMessageBox and QFileDialog.
class QtUserDialogs final : public UserDialogs {
public:
    void ShowMessage(QWidget* parent, const QString& text, const QString& title, MessageIcon icon) override;
    bool AskYesNo(QWidget* parent, const QString& text, const QString& title) override;
    std::optional<QString> ChooseOpenFile(QWidget* parent, const FileRequest& request) override;
    std::optional<QString> ChooseSaveFile(QWidget* parent, const FileRequest& request) override;
};

}  // namespace mossgrove
