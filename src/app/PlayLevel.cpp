#include "app/PlayLevel.h"

#include "app/AppSettings.h"
#include "model/EditorModel.h"
#include "model/play/EmulatorCommand.h"
#include "model/play/PlayCopy.h"
#include "views/level/LevelPanel.h"
#include "views/widgets/ViewHost.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace mossgrove {

namespace {
const QString kEmulatorKey = QStringLiteral("emulator");

QString NoEmulatorMessage() {
    return QStringLiteral(
               "No emulator was found to play the level in. Choose one in Edit > \"Emulator...\" (for example "
               "\"mgba-qt %f\"), set the environment variable %1 to its command, or install mGBA or SameBoy "
               "so that %2 is on the PATH.")
        .arg(QLatin1String(play::kEmulatorVariable), play::KnownEmulators().join(QStringLiteral(", ")));
}
}  // namespace

PlayLevel::PlayLevel(EditorModel& model, ViewHost& host, LevelPanel& panel, QObject* parent)
    : QObject(parent), model_(model), host_(host), panel_(panel) {}

void PlayLevel::AddMenuItems(QMenu* file, QMenu* edit) {
    QAction* play = file->addAction(QStringLiteral("Play Level"), this, &PlayLevel::Play);
    play->setObjectName(QStringLiteral("mnuPlayLevel"));
    play->setShortcut(QKeySequence(Qt::Key_F5));
    edit->addSeparator();
    QAction* emulator = edit->addAction(QStringLiteral("Emulator..."), this, &PlayLevel::ChooseEmulator);
    emulator->setObjectName(QStringLiteral("mnuEmulator"));
}

QString PlayLevel::StoredCommand() { return AppSettings().value(kEmulatorKey).toString(); }

void PlayLevel::StoreCommand(const QString& command) {
    AppSettings settings;
    if (command.trimmed().isEmpty())
        settings.remove(kEmulatorKey);
    else
        settings.setValue(kEmulatorKey, command.trimmed());
}

QString PlayLevel::CopyFolder() const {
    if (!copyFolder_.isEmpty()) return copyFolder_;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("play"));
}

void PlayLevel::Play() {
    UserDialogs& dialogs = host_.Dialogs();
    QWidget* parent = host_.DialogParent();
    const QString romPath = model_.Session().OpenPath();
    if (!model_.Session().IsOpen()) {
        dialogs.ShowMessage(parent, QStringLiteral("Open the game's ROM first: Play starts it in an emulator with the "
                                                   "level being edited in the place of level 1."),
                            QStringLiteral("Play Level"), MessageIcon::Information);
        return;
    }

    const play::PlayImage image = play::BuildPlayImage(model_);
    if (const auto* rejected = std::get_if<FieldError>(&image)) {
        // As Write To Level says it, with the field to correct in focus.
        host_.SetStatus(QStringLiteral("Level not played."));
        dialogs.ShowMessage(parent, QString::fromStdString(rejected->message), QStringLiteral("Error"), MessageIcon::Error);
        QWidget* field = panel_.FieldWidget(rejected->field);
        field->setFocus(Qt::OtherFocusReason);
        if (auto* text = qobject_cast<QLineEdit*>(field)) text->selectAll();
        return;
    }
    if (const auto* error = std::get_if<OperationError>(&image)) {
        host_.ReportError(*error);
        return;
    }

    // Looked up before anything is written, so a missing emulator leaves no copy behind.
    const QString copyPath = play::PlayCopyPath(CopyFolder(), romPath);
    const std::optional<play::EmulatorCommand> command =
        play::ResolveEmulator(qEnvironmentVariable(play::kEmulatorVariable), StoredCommand(),
                              [](const QString& name) { return QStandardPaths::findExecutable(name); }, copyPath);
    if (!command) {
        host_.SetStatus(QStringLiteral("No emulator to play in."));
        dialogs.ShowMessage(parent, NoEmulatorMessage(), QStringLiteral("Play Level"), MessageIcon::Information);
        return;
    }

    const auto written = play::WritePlayCopy(std::get<QByteArray>(image), CopyFolder(), romPath);
    if (const auto* error = std::get_if<OperationError>(&written)) {
        host_.SetStatus(QStringLiteral("Level not played."));
        dialogs.ShowMessage(parent, error->message, QStringLiteral("Error"), MessageIcon::Error);
        return;
    }

    // Detached, with an argument list: no shell reads the command, and the
    // emulator lives on when the editor ends.
    if (!QProcess::startDetached(command->program, command->arguments)) {
        host_.SetStatus(QStringLiteral("The emulator did not start."));
        dialogs.ShowMessage(parent,
                            QStringLiteral("The emulator %1 could not be started. Check the command in Edit > "
                                           "\"Emulator...\" or in %2.")
                                .arg(command->program, QLatin1String(play::kEmulatorVariable)),
                            QStringLiteral("Error"), MessageIcon::Error);
        return;
    }
    host_.SetStatus(QStringLiteral("Playing the level as level 1 in %1.").arg(QFileInfo(command->program).fileName()));
    host_.AppendLog(QStringLiteral("Playing %1 with %2. ").arg(std::get<QString>(written), command->program));
}

void PlayLevel::ChooseEmulator() {
    if (dialog_) {
        dialog_->raise();
        dialog_->activateWindow();
        return;
    }
    QWidget* window = host_.DialogParent();
    auto* dialog = new QDialog(window);
    dialog_ = dialog;
    dialog->setObjectName(QStringLiteral("EmulatorDialog"));
    dialog->setWindowTitle(QStringLiteral("Emulator"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    auto* label = new QLabel(QStringLiteral("The command that starts the emulator. %f stands for the ROM's path; "
                                            "without it the path is added at the end. Leave it empty to use %1.")
                                 .arg(play::KnownEmulators().join(QStringLiteral(", "))),
                             dialog);
    label->setWordWrap(true);
    layout->addWidget(label);
    auto* command = new QLineEdit(StoredCommand(), dialog);
    command->setObjectName(QStringLiteral("EmulatorCommand"));
    command->setPlaceholderText(QStringLiteral("mgba-qt %f"));
    command->setMinimumWidth(320);
    layout->addWidget(command);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(dialog, &QDialog::accepted, this, [this, command] {
        StoreCommand(command->text());
        host_.SetStatus(command->text().trimmed().isEmpty() ? QStringLiteral("Emulator: the first one found.")
                                                            : QStringLiteral("Emulator: %1").arg(command->text().trimmed()));
    });
    dialog->open();
}

}  // namespace mossgrove
