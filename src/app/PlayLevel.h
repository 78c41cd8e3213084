#pragma once
// File > "Play Level" (F5): runs a copy of the ROM whose level 1 is the level
// being edited in the "Game Boy" window, which then follows the editor's
// writes and level; without the Game Boy core it starts the outside emulator,
// as File > "Play in Emulator" (Shift+F5) always does (asking first when the
// Game Boy view is not installed at all). Edit > "Emulator..."
// chooses that emulator. The ROM file itself is only read.

#include "views/gameboy/GameBoyWindow.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QAction;
class QMenu;
class QWidget;

namespace mossgrove {

class EditorModel;
class FieldErrorPresenter;
class ViewHost;

namespace play {
class CartridgeFollower;
}

class PlayLevel : public QObject {
    Q_OBJECT
public:
    // A header field the copy cannot be built from is shown by `fieldErrors`, as Write To Level shows it.
    PlayLevel(EditorModel& model, ViewHost& host, FieldErrorPresenter& fieldErrors, QObject* parent = nullptr);

    // Adds "Play Level" and "Play in Emulator" to `file` and "Emulator..." to `edit`.
    void AddMenuItems(QMenu* file, QMenu* edit);
    // Adds "Game Boy" and "Mute" to the end of `view`.
    void AddViewItems(QMenu* view);

    // In the Game Boy window when its core can be loaded, otherwise outside.
    void Play();
    void PlayInEmulator();
    // Shows the Game Boy window; the first time, with the level playing.
    void ShowGameBoy();
    // The window, once it was made; null before.
    gameboy::GameBoyWindow* GameBoy() const { return gameBoy_; }
    play::CartridgeFollower& Follower() { return *follower_; }
    // Shows the emulator dialog without blocking; OK stores its command.
    void ChooseEmulator();
    QDialog* EmulatorDialog() const { return dialog_; }

    // The command chosen in the dialog; empty when none was.
    static QString StoredCommand();
    static void StoreCommand(const QString& command);
    // Words the status line adds once the level is playing, when `note` gives
    // any (why the level cannot be finished); null adds nothing.
    void SetPlayNote(std::function<QString()> note) { note_ = std::move(note); }

    // Where the copies to play are written: the user's cache folder, unless set.
    QString CopyFolder() const;
    void SetCopyFolder(const QString& folder) { copyFolder_ = folder; }

private:
    // The image to play, or nothing when it could not be built (reported).
    std::optional<QByteArray> BuildImage(const QString& title);
    // Writes the copy; its path, or nothing when that failed (reported).
    std::optional<QString> WriteCopy(const QByteArray& image);
    // The window with a core, made on first use; null with `error` when there is no core.
    gameboy::GameBoyWindow* EnsureGameBoy(QString& error);
    bool PlayInside(const QByteArray& image);
    // `status`, and the play note after it when there is one.
    QString WithNote(const QString& status) const;

    EditorModel& model_;
    ViewHost& host_;
    FieldErrorPresenter& fieldErrors_;
    QPointer<QDialog> dialog_;
    QString copyFolder_;
    QPointer<gameboy::GameBoyWindow> gameBoy_;
    play::CartridgeFollower* follower_;
    QAction* mute_ = nullptr;
    std::function<QString()> note_;
};

}  // namespace mossgrove
