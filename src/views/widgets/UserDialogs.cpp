/*
 * Carries out the dialogs interface with real Qt modal dialogs: message boxes for notices and
 * yes/no questions, and one shared file-dialog routine for both opening and saving. Each call
 * blocks in exec() until the user closes the dialog.
 */
#include "views/widgets/UserDialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace mossgrove {

void QtUserDialogs::ShowMessage(QWidget* parent, const QString& text, const QString& title, MessageIcon icon) {
    // Error maps to Critical, Question to Question, and any other icon to Information.
    QMessageBox box(icon == MessageIcon::Error      ? QMessageBox::Critical
                    : icon == MessageIcon::Question ? QMessageBox::Question
                                                    : QMessageBox::Information,
                    title, text, QMessageBox::Ok, parent);
    box.exec();
}

bool QtUserDialogs::AskYesNo(QWidget* parent, const QString& text, const QString& title) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    // Any result other than Yes, including a dismissed box, gives false.
    return box.exec() == QMessageBox::Yes;
}

namespace {

std::optional<FileChoice> RunFileDialog(QWidget* parent, const FileRequest& request, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent, request.title, request.startDirectory, request.filters);
    dialog.setAcceptMode(mode);
    // Opening demands a file that already exists; saving also accepts a new name.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Empty request fields are skipped so Qt's own defaults stay in place.
    if (!request.selectedFilter.isEmpty()) dialog.selectNameFilter(request.selectedFilter);
    if (!request.presetName.isEmpty()) dialog.selectFile(request.presetName);
    if (!request.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(request.defaultSuffix);
    // A cancel or an empty selection gives nothing; otherwise only the first selected path is
    // returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    // QFileDialog has no option bits to report, so flags stays empty.
    return FileChoice{dialog.selectedFiles().constFirst(), dialog.selectedNameFilter(),
                      dialog.directory().absolutePath(), dialog.defaultSuffix(), std::nullopt};
}

}  // namespace

std::optional<FileChoice> QtUserDialogs::ChooseOpenFile(QWidget* parent, const FileRequest& request) {
    return RunFileDialog(parent, request, QFileDialog::AcceptOpen);
}

std::optional<FileChoice> QtUserDialogs::ChooseSaveFile(QWidget* parent, const FileRequest& request) {
    return RunFileDialog(parent, request, QFileDialog::AcceptSave);
}

}  // namespace mossgrove
