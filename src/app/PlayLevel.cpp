/*
 * Runs the level being edited inside the game. It builds a ROM image with that level in the place
 * of level 1, writes it as a copy under a cache folder, and starts it either in an embedded Game
 * Boy window or in an outside emulator process. BuildImage checks that a ROM is open and a level
 * has been read, and reports field errors. WriteCopy writes the copy. PlayInside starts the window
 * and gives the cartridge follower a writer into the running core. The Game Boy window is made
 * once, on first need, and kept; closing the ROM stops it.
 */
#include "app/PlayLevel.h"

#include "model/EditorModel.h"
#include "model/core/Setting.h"
#include "model/graphics/TileDecoder.h"
#include "model/play/CartridgeFollower.h"
#include "model/play/EmulatorCommand.h"
#include "model/play/PlayCopy.h"
#include "views/gameboy/GameBoyCoreLoader.h"
#include "views/gameboy/GameBoyWindow.h"
#include "views/widgets/Controls.h"
#include "views/widgets/FieldErrorPresenter.h"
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
// The stored emulator command, empty by default; StoreCommand clears it instead of storing blanks.
const Setting<QString> kEmulator{QStringLiteral("emulator"), {}};

// Names the environment variable and the known emulators' program names that ResolveEmulator
// searches the PATH for.
QString NoEmulatorMessage() {
    return QStringLiteral(
               "No emulator was found to play the level in. Choose one in Edit > \"Emulator...\" (for example "
               "\"mgba-qt %f\"), set the environment variable %1 to its command, or install mGBA or SameBoy "
               "so that %2 is on the PATH.")
        .arg(QLatin1String(play::kEmulatorVariable), play::KnownEmulators().join(QStringLiteral(", ")));
}
}  // namespace

// The follower is parented to this object, so it lives as long as PlayLevel.
PlayLevel::PlayLevel(EditorModel& model, ViewHost& host, FieldErrorPresenter& fieldErrors, QObject* parent)
    : QObject(parent), model_(model), host_(host), fieldErrors_(fieldErrors), follower_(new play::CartridgeFollower(model, this)) {
    // The game ran on a copy of the ROM that is now closed: a ROM opened next is not its cartridge.
    connect(&model_.Session(), &RomSession::closed, this, [this] {
        // Only an existing window is stopped; none is created here.
        if (gameBoy_) gameBoy_->Stop();
    });
}

void PlayLevel::AddMenuItems(QMenu* file, QMenu* edit) {
    QAction* play = file->addAction(QStringLiteral("Play Level"), this, &PlayLevel::Play);
    play->setObjectName(QStringLiteral("mnuPlayLevel"));
    play->setShortcut(QKeySequence(Qt::Key_F5));
    QAction* outside = file->addAction(QStringLiteral("Play in Emulator"), this, &PlayLevel::PlayInEmulator);
    outside->setObjectName(QStringLiteral("mnuPlayInEmulator"));
    outside->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F5));
    // Both play actions are enabled only while a ROM is open. The Emulator item is added after a
    // separator and is never disabled.
    controls::FollowOpenRom(model_.Session(), this, [play, outside](bool open) {
        play->setEnabled(open);
        outside->setEnabled(open);
    });
    edit->addSeparator();
    QAction* emulator = edit->addAction(QStringLiteral("Emulator..."), this, &PlayLevel::ChooseEmulator);
    emulator->setObjectName(QStringLiteral("mnuEmulator"));
}

// Whatever was last stored, or empty when nothing was stored or it was cleared.
QString PlayLevel::StoredCommand() { return kEmulator.Get(); }

// A blank or whitespace-only command clears the setting, so resolving falls back to the
// environment variable and the PATH search. Any other command is stored trimmed.
void PlayLevel::StoreCommand(const QString& command) {
    if (command.trimmed().isEmpty())
        kEmulator.Clear();
    else
        kEmulator.Set(command.trimmed());
}

// copyFolder_ wins when it is set; otherwise the copy goes in a "play" subfolder of the cache
// location.
QString PlayLevel::CopyFolder() const {
    if (!copyFolder_.isEmpty()) return copyFolder_;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("play"));
}

// Every failure path has already told the user before returning nullopt. `title` is only the
// caption of the information messages.
std::optional<QByteArray> PlayLevel::BuildImage(const QString& title) {
    UserDialogs& dialogs = host_.Dialogs();
    QWidget* parent = host_.DialogParent();
    if (!model_.Session().IsOpen()) {
        dialogs.ShowMessage(parent, QStringLiteral("Open the game's ROM first: Play starts it in an emulator with the "
                                                   "level being edited in the place of level 1."),
                            title, MessageIcon::Information);
        return std::nullopt;
    }
    // With no level read the fields are empty: naming the first of them would not say what to do.
    if (model_.Document().Source().kind == LevelSource::Kind::None) {
        host_.SetStatus(QStringLiteral("Level not played."));
        dialogs.ShowMessage(parent,
                            QStringLiteral("Read a level first: choose it with the scroll bar and press \"Read Level "
                                           "#\". Play runs the level being edited in the place of level 1."),
                            title, MessageIcon::Information);
        return std::nullopt;
    }

    Result<QByteArray> image = play::BuildPlayImage(model_);
    // The status line is changed only when RejectedField accepts the error. fieldErrors_ shows
    // every error either way.
    if (!image.ok()) {
        // A field as Write To Level says it, with the field to correct in focus.
        if (RejectedField(image.error())) host_.SetStatus(QStringLiteral("Level not played."));
        fieldErrors_.Show(image.error());
        return std::nullopt;
    }
    return std::move(image).value();
}

std::optional<QString> PlayLevel::WriteCopy(const QByteArray& image) {
    // The copy's name is derived from the open ROM's path inside CopyFolder(); on failure the
    // writer's own message is shown.
    const auto written = play::WritePlayCopy(image, CopyFolder(), model_.Session().OpenPath());
    if (!written.ok()) {
        host_.SetStatus(QStringLiteral("Level not played."));
        host_.Dialogs().ShowMessage(host_.DialogParent(), written.error().message, QStringLiteral("Error"),
                                    MessageIcon::Error);
        return std::nullopt;
    }
    return written.value();
}

// The window is made once and reused. On failure, CreateCore fills `error`, nothing is kept, and
// the next call tries again. The mute state is applied here because toggles made before the window
// existed had nothing to reach.
gameboy::GameBoyWindow* PlayLevel::EnsureGameBoy(QString& error) {
    if (gameBoy_) return gameBoy_;
    std::unique_ptr<gameboy::Core> core = gameboy::CreateCore(error);
    if (!core) return nullptr;
    // The editor's own four colours, so its pictures and the Game Boy's can be compared.
    core->SetPalette({PaletteColor(0), PaletteColor(1), PaletteColor(2), PaletteColor(3)});
    gameBoy_ = new gameboy::GameBoyWindow(host_, std::move(core), host_.DialogParent());
    if (mute_) gameBoy_->SetMuted(mute_->isChecked());
    return gameBoy_;
}

// F5. When no window can be made, the game goes to an outside emulator instead. If the plugin is
// not installed the user is asked first; if it is installed but failed, the game goes out without
// asking.
void PlayLevel::Play() {
    const std::optional<QByteArray> image = BuildImage(QStringLiteral("Play Level"));
    if (!image) return;
    QString error;
    if (!EnsureGameBoy(error)) {
        host_.AppendLog(QStringLiteral("Game Boy view unavailable: %1 ").arg(error));
        // Left out on purpose, most likely (its own package): asked each time, Shift+F5 goes straight out.
        if (!gameboy::PluginInstalled() &&
            !host_.Dialogs().AskYesNo(host_.DialogParent(),
                                      gameboy::NotInstalledMessage() + QStringLiteral("\n\nPlay it in an emulator now?"),
                                      QStringLiteral("Play Level"))) {
            host_.SetStatus(QStringLiteral("Level not played."));
            return;
        }
        PlayInEmulator();
        return;
    }
    PlayInside(*image);
}

bool PlayLevel::PlayInside(const QByteArray& image) {
    const std::optional<QString> copy = WriteCopy(image);
    if (!copy) return false;
    QString error;
    // The follower is stopped before Start and given a new writer only after Start succeeds, so
    // after a failed start it follows nothing.
    follower_->Stop();
    if (!gameBoy_->Start(*copy, error)) {
        host_.SetStatus(QStringLiteral("Level not played."));
        host_.Dialogs().ShowMessage(host_.DialogParent(), error, QStringLiteral("Error"), MessageIcon::Error);
        return false;
    }
    gameboy::Core& core = gameBoy_->Emulator();
    follower_->Follow([&core](RomOffset offset, std::uint8_t value) {
        // Offsets that do not fit 32 bits are refused before the cast, so the writer returns false
        // instead of writing to a truncated address.
        return offset <= 0xFFFFFFFFu && core.WriteRomByte(static_cast<std::uint32_t>(offset), value);
    });
    gameBoy_->show();
    gameBoy_->raise();
    gameBoy_->activateWindow();
    host_.SetStatus(WithNote(QStringLiteral("Playing the level as level 1 in the Game Boy window.")));
    host_.AppendLog(QStringLiteral("Playing %1 in the Game Boy window. ").arg(*copy));
    return true;
}

// note_ is an optional callback. With status "S" and note "N" the result is "S N"; with no
// callback or an empty note it is "S" alone.
QString PlayLevel::WithNote(const QString& status) const {
    const QString note = note_ ? note_() : QString();
    return note.isEmpty() ? status : status + QLatin1Char(' ') + note;
}

// With the window idle and a ROM open, this builds the image and starts it. A window already
// playing, or one with no ROM open, is just brought to the front.
void PlayLevel::ShowGameBoy() {
    QString error;
    if (!EnsureGameBoy(error)) {
        host_.Dialogs().ShowMessage(host_.DialogParent(), error, QStringLiteral("Game Boy"), MessageIcon::Information);
        return;
    }
    if (!gameBoy_->IsPlaying() && model_.Session().IsOpen()) {
        if (const std::optional<QByteArray> image = BuildImage(QStringLiteral("Game Boy"))) PlayInside(*image);
        return;
    }
    gameBoy_->show();
    gameBoy_->raise();
    gameBoy_->activateWindow();
}

void PlayLevel::PlayInEmulator() {
    UserDialogs& dialogs = host_.Dialogs();
    QWidget* parent = host_.DialogParent();
    // Read before BuildImage; the copy's path is derived from it before anything is written.
    const QString romPath = model_.Session().OpenPath();
    const std::optional<QByteArray> image = BuildImage(QStringLiteral("Play Level"));
    if (!image) return;

    // Looked up before anything is written, so a missing emulator leaves no copy behind.
    const QString copyPath = play::PlayCopyPath(CopyFolder(), romPath);
    // The environment variable, the stored command and a PATH lookup are tried by ResolveEmulator,
    // with copyPath put into the command; nullopt means none was usable.
    const std::optional<play::EmulatorCommand> command =
        play::ResolveEmulator(qEnvironmentVariable(play::kEmulatorVariable), StoredCommand(),
                              [](const QString& name) { return QStandardPaths::findExecutable(name); }, copyPath);
    if (!command) {
        host_.SetStatus(QStringLiteral("No emulator to play in."));
        dialogs.ShowMessage(parent, NoEmulatorMessage(), QStringLiteral("Play Level"), MessageIcon::Information);
        return;
    }

    const std::optional<QString> written = WriteCopy(*image);
    if (!written) return;

    // Detached, with an argument list: no shell reads the command, and the
    // emulator lives on when the editor ends.
    if (!QProcess::startDetached(command->program, command->arguments)) {
        // The copy written just before stays in the play folder when the process cannot start.
        host_.SetStatus(QStringLiteral("The emulator did not start."));
        dialogs.ShowMessage(parent,
                            QStringLiteral("The emulator %1 could not be started. Check the command in Edit > "
                                           "\"Emulator...\" or in %2.")
                                .arg(command->program, QLatin1String(play::kEmulatorVariable)),
                            QStringLiteral("Error"), MessageIcon::Error);
        return;
    }
    // The status names only the program's file name; the log gets the copy's path and the full
    // program.
    host_.SetStatus(WithNote(QStringLiteral("Playing the level as level 1 in %1.").arg(QFileInfo(command->program).fileName())));
    host_.AppendLog(QStringLiteral("Playing %1 with %2. ").arg(*written, command->program));
}

// Until this runs, mute_ is null and EnsureGameBoy leaves the window's sound as it is.
void PlayLevel::AddViewItems(QMenu* view) {
    view->addSeparator();
    QAction* gameBoy = view->addAction(QStringLiteral("Game Boy"), this, &PlayLevel::ShowGameBoy);
    gameBoy->setObjectName(QStringLiteral("mnuGameBoy"));
    mute_ = view->addAction(QStringLiteral("Mute"));
    mute_->setObjectName(QStringLiteral("mnuMute"));
    mute_->setCheckable(true);
    // The toggle reaches only a window that already exists; a later window picks the state up in
    // EnsureGameBoy.
    connect(mute_, &QAction::toggled, this, [this](bool muted) {
        if (gameBoy_) gameBoy_->SetMuted(muted);
    });
}

// One Emulator dialog at a time: while dialog_ still refers to it, a second call raises it
// instead.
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
    // The dialog deletes itself when closed, so each opening builds it afresh with the stored
    // command.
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
    label->setBuddy(command);
    layout->addWidget(command);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // Captures `command`, which the dialog owns; it is still alive when accepted is emitted. The
    // stored text is trimmed, and an empty one clears the setting.
    connect(dialog, &QDialog::accepted, this, [this, command] {
        StoreCommand(command->text());
        host_.SetStatus(command->text().trimmed().isEmpty() ? QStringLiteral("Emulator: the first one found.")
                                                            : QStringLiteral("Emulator: %1").arg(command->text().trimmed()));
    });
    // open() shows the dialog window-modal and returns at once; the result arrives only through
    // the accepted signal.
    dialog->open();
}

}  // namespace mossgrove
