#pragma once
// The "Game Boy" window: runs a cartridge in an emulator core at the Game Boy's
// frame rate, shows its screen enlarged 1 to 4 times without smoothing, and
// passes the keyboard to its joypad while it has focus. It runs only while it
// is shown, not paused and has a game: until the first Start and after Stop it
// says that no ROM is open.

#include "views/gameboy/GameBoyCore.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

class QAction;
class QMenu;

namespace mossgrove {

class ViewHost;

namespace gameboy {

// The picture: the last frame, scaled by a whole number, centred.
class GameBoyScreen : public QWidget {
    Q_OBJECT
public:
    explicit GameBoyScreen(QWidget* parent);
    void SetFrame(const QImage& frame);
    const QImage& Frame() const { return frame_; }
    // A line drawn over a dark screen instead of the frame; empty shows the frame.
    void SetMessage(const QString& message);
    const QString& Message() const { return message_; }
    void SetScale(int scale);
    int Scale() const { return scale_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage frame_;
    QString message_;
    int scale_ = 2;
};

class GameBoyWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinScale = 1;
    static constexpr int kMaxScale = 4;
    // Frames run per tick at most, so a slow machine falls behind instead of stalling.
    static constexpr int kMaxCatchUpFrames = 3;
    // Frames run per tick while Tab is held.
    static constexpr int kFastForwardFrames = 8;

    // `host` gives the dialogs; `core` runs the cartridges.
    GameBoyWindow(ViewHost& host, std::unique_ptr<Core> core, QWidget* parent);
    ~GameBoyWindow() override;

    Core& Emulator() { return *core_; }
    GameBoyScreen* Screen() const { return screen_; }

    // Loads and starts `path`; on failure says why in `error` and keeps what ran before.
    bool Start(const QString& path, QString& error);
    // Ends the game: no more frames until the next Start, and the window says no ROM is open.
    void Stop();
    bool IsPlaying() const { return playing_; }
    bool IsPaused() const { return paused_; }
    void SetPaused(bool paused);
    void Reset();
    void SetScale(int scale);
    void SaveScreenshot();
    // Sound on or off; where there is no audio device the window is silent anyway.
    void SetMuted(bool muted);
    bool IsMuted() const { return muted_; }
    // Joypad bits held now.
    std::uint32_t Keys() const { return keys_; }
    // Joypad bits the next frame runs with: those held, and those pressed since
    // the last frame, even when let go again, so a short press is never lost.
    std::uint32_t KeysForNextFrame() const { return keys_ | pressedSinceFrame_; }
    bool FastForward() const { return fastForward_; }
    // Runs one tick's worth of frames now; what the timer does.
    void Tick();
    // Runs `count` frames and shows the last, as a tick does.
    void RunFrames(int count);

signals:
    // A new frame is on the screen.
    void frameShown();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void BuildMenus();
    void UpdateRunning();
    void UpdateTitle();
    bool HandleKey(QKeyEvent* event, bool down);
    // Lets go of every key and of fast forward.
    void ReleaseKeys();

    ViewHost& host_;
    std::unique_ptr<Core> core_;
    GameBoyScreen* screen_;
    QTimer timer_;
    QElapsedTimer clock_;
    std::int64_t framesSinceClock_ = 0;
    std::uint32_t keys_ = 0;
    std::uint32_t pressedSinceFrame_ = 0;
    bool playing_ = false;
    bool paused_ = false;
    bool fastForward_ = false;
    bool muted_ = false;
    QAction* pauseAction_ = nullptr;
    std::array<QAction*, kMaxScale> scaleActions_{};
};

}  // namespace gameboy
}  // namespace mossgrove
