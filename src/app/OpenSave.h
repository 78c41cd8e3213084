#pragma once
// A small wrapper round the platform's open and save dialogs, driven by
// properties: set them, call ShowOpen or ShowSave, read the results back.

#include "views/widgets/UserDialogs.h"

#include <QString>
#include <cstdint>
#include <stdexcept>

namespace mossgrove {

// Raised by ShowOpen/ShowSave for a cancelled dialog when CancelError is set.
class OpenSaveCancelled : public std::runtime_error {
public:
    OpenSaveCancelled() : std::runtime_error("Cancel was selected") {}
    static constexpr int kNumber = 32755;
    static constexpr const char* kSource = "Run-time error";
    static constexpr const char* kDescription = "Cancel was selected";
};

class OpenSave {
public:
    explicit OpenSave(UserDialogs& dialogs);

    bool CancelError = false;
    QString DefaultExt;
    QString DialogTitle;
    QString FileName;
    QString FileTitle;
    std::int16_t FilterIndex = 1;
    std::int32_t Flags = 0;
    QString InitDir = QStringLiteral("C:\\");
    std::int16_t MaxFileSize = 260;
    std::int32_t hWnd = 0;
    std::int16_t FileExt = 0;

    // Filter is kept in the dialog's own form (NUL separators, two NULs at the end);
    // it is read and written as "description|pattern|description|pattern".
    QString Filter() const;
    void SetFilter(const QString& text);
    const QString& FilterStorage() const { return filter_; }

    void ShowOpen();
    void ShowSave();

    // The Qt filter string and start folder the dialog is shown with.
    QString QtFilters() const;
    QString StartDirectory() const;

private:
    void Show(bool open);

    UserDialogs& dialogs_;
    QString filter_;
};

}  // namespace mossgrove
