/*
 * Plays a cartridge in a window. GameBoyScreen paints the last frame scaled. GameBoyWindow paces
 * frames with a timer and an elapsed clock, turns keyboard events into joypad bits, and builds the
 * Game menu whose actions pause, reset, save a screenshot and pick the scale. The timer calls
 * Tick, which works out from the clock how many frames are due and hands them to RunFrames.
 * UpdateRunning starts or stops the timer and the sound whenever visibility, pause, play or mute
 * changes. Held keys and keys pressed since the last frame are passed to the core before each
 * frame and on each key change.
 */
#include "views/gameboy/GameBoyWindow.h"

#include "views/widgets/ViewHost.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <cmath>

namespace mossgrove::gameboy {

namespace {

// Arrows, X = A, Z = B, Enter = Start, Backspace = Select.
std::uint32_t JoypadKey(int key) {
    // A key with no joypad bit gives 0, which HandleKey treats as not handled.
    switch (key) {
    case Qt::Key_Right: return KeyRight;
    case Qt::Key_Left: return KeyLeft;
    case Qt::Key_Up: return KeyUp;
    case Qt::Key_Down: return KeyDown;
    case Qt::Key_X: return KeyA;
    case Qt::Key_Z: return KeyB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return KeyStart;
    case Qt::Key_Backspace: return KeySelect;
    default: return 0;
    }
}

}  // namespace

// The screen has no key handlers of its own, so keys pressed while it has focus go on to the
// window.
GameBoyScreen::GameBoyScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("GameBoyScreen"));
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the whole widget black first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    frame_ = QImage(kScreenWidth, kScreenHeight, QImage::Format_RGB32);
    frame_.fill(Qt::black);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void GameBoyScreen::SetFrame(const QImage& frame) {
    frame_ = frame;
    update();
}

void GameBoyScreen::SetMessage(const QString& message) {
    message_ = message;
    setAccessibleDescription(message);
    update();
}

// The widget's fixed size follows the scale, e.g. 3 gives 480x432; the window's fixed-size layout
// then resizes the window to fit.
void GameBoyScreen::SetScale(int scale) {
    scale_ = scale;
    setFixedSize(sizeHint());
    update();
}

QSize GameBoyScreen::sizeHint() const { return QSize(kScreenWidth, kScreenHeight) * scale_; }

void GameBoyScreen::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // The picture is centred; with a fixed size equal to sizeHint the offsets are 0.
    const QSize shown = frame_.size() * scale_;
    const QRect target(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
    // A message replaces the frame entirely, so a stopped game shows only the text.
    if (!message_.isEmpty()) {
        painter.setPen(Qt::white);
        painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, message_);
        return;
    }
    // Smoothing off keeps each Game Boy pixel a sharp square at every scale.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, frame_);
}

GameBoyWindow::GameBoyWindow(ViewHost& host, std::unique_ptr<Core> core, QWidget* parent)
    : QWidget(parent, Qt::Window), host_(host), core_(std::move(core)) {
    setObjectName(QStringLiteral("GameBoyWindow"));
    // Closing this window does not count toward quitting the application.
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    screen_ = new GameBoyScreen(this);
    layout->addWidget(screen_);
    // BuildMenus must come before SetScale, which ticks the scale action that BuildMenus stores.
    BuildMenus();
    SetScale(2);
    setFocusProxy(screen_);
    screen_->SetMessage(QStringLiteral("No ROM is open."));

    timer_.setTimerType(Qt::PreciseTimer);
    // 1000 / 59.73 truncates to a 16 ms interval; Tick counts frames from the clock, so the
    // truncation does not make the game run fast.
    timer_.setInterval(static_cast<int>(1000.0 / kFramesPerSecond));
    connect(&timer_, &QTimer::timeout, this, &GameBoyWindow::Tick);
    UpdateTitle();
}

GameBoyWindow::~GameBoyWindow() = default;

void GameBoyWindow::BuildMenus() {
    auto* bar = new QMenuBar(this);
    layout()->setMenuBar(bar);
    QMenu* game = bar->addMenu(QStringLiteral("Game"));
    game->setObjectName(QStringLiteral("menuGame"));
    pauseAction_ = game->addAction(QStringLiteral("Pause"));
    pauseAction_->setObjectName(QStringLiteral("mnuPause"));
    pauseAction_->setCheckable(true);
    pauseAction_->setShortcut(QKeySequence(Qt::Key_P));
    // SetPaused ticks this action itself; its early return on an unchanged value ends the toggled
    // round trip.
    connect(pauseAction_, &QAction::toggled, this, &GameBoyWindow::SetPaused);
    QAction* reset = game->addAction(QStringLiteral("Reset"), this, &GameBoyWindow::Reset);
    reset->setObjectName(QStringLiteral("mnuReset"));
    reset->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    game->addSeparator();
    QAction* shot = game->addAction(QStringLiteral("Save Screenshot..."), this, &GameBoyWindow::SaveScreenshot);
    shot->setObjectName(QStringLiteral("mnuSaveScreenshot"));
    shot->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    game->addSeparator();
    auto* scales = new QActionGroup(this);
    for (int scale = kMinScale; scale <= kMaxScale; ++scale) {
        QAction* item = game->addAction(QStringLiteral("%1x").arg(scale), this, [this, scale] { SetScale(scale); });
        item->setObjectName(QStringLiteral("mnuScale%1").arg(scale));
        item->setCheckable(true);
        // Ctrl+1 to Ctrl+4 pick the scale of the same number.
        item->setShortcut(QKeySequence(Qt::CTRL | (Qt::Key_0 + scale)));
        scales->addAction(item);
        // The slot is scale - 1, which assumes kMinScale is 1, so the array of kMaxScale entries
        // holds scales 1 to 4.
        scaleActions_[static_cast<std::size_t>(scale - 1)] = item;
    }
    const QList<QAction*> items = game->actions();
    addActions(items);  // the shortcuts work while the picture has focus
}

bool GameBoyWindow::Start(const QString& path, QString& error) {
    if (!core_->LoadRom(path, error)) return false;
    playing_ = true;
    pressedSinceFrame_ = 0;  // a press made before this game is not for it
    framesSinceClock_ = 0;
    // The pacing clock starts again with the new game, so frames are counted from now.
    clock_.restart();
    screen_->SetFrame(core_->Frame());
    screen_->SetMessage(QString());
    UpdateRunning();
    UpdateTitle();
    return true;
}

void GameBoyWindow::Stop() {
    playing_ = false;
    ReleaseKeys();
    screen_->SetMessage(QStringLiteral("No ROM is open."));
    UpdateRunning();
    UpdateTitle();
}

void GameBoyWindow::SetPaused(bool paused) {
    // Returning on an unchanged value keeps the timer and title from being touched twice when the
    // menu action echoes the change.
    if (paused_ == paused) return;
    paused_ = paused;
    pauseAction_->setChecked(paused);
    UpdateRunning();
    UpdateTitle();
}

void GameBoyWindow::Reset() {
    if (!playing_) return;  // a stopped game stays stopped
    core_->Reset();
    framesSinceClock_ = 0;
    // Counting starts over so the reset game is not asked to catch up.
    clock_.restart();
}

void GameBoyWindow::SetScale(int scale) {
    // An out-of-range scale is clamped, e.g. 7 becomes 4, before it indexes scaleActions_.
    scale = std::clamp(scale, kMinScale, kMaxScale);
    screen_->SetScale(scale);
    scaleActions_[static_cast<std::size_t>(scale - 1)]->setChecked(true);
}

void GameBoyWindow::SetMuted(bool muted) {
    muted_ = muted;
    UpdateRunning();
}

void GameBoyWindow::SaveScreenshot() {
    // The saved image is the unscaled 160x144 frame shown when the request was made, not the
    // enlarged picture.
    const QImage shot = screen_->Frame();
    FileRequest request;
    request.title = QStringLiteral("Save Screenshot");
    request.startDirectory = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    request.filters = QStringLiteral("PNG image (*.png)");
    request.selectedFilter = request.filters;
    request.presetName = QDir(request.startDirectory).filePath(QStringLiteral("gameboy.png"));
    request.defaultSuffix = QStringLiteral("png");
    const std::optional<FileChoice> chosen = host_.Dialogs().ChooseSaveFile(this, request);
    if (!chosen || chosen->path.trimmed().isEmpty()) return;
    QString path = chosen->path.trimmed();
    // A name without a suffix gets ".png"; a name with another suffix is kept and still written as
    // PNG.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".png");
    if (!shot.save(path, "PNG")) {
        host_.Dialogs().ShowMessage(this,
                                    QStringLiteral("The screenshot could not be saved as %1.")
                                        .arg(QDir::toNativeSeparators(path)),
                                    QStringLiteral("Error"), MessageIcon::Error);
        return;
    }
    host_.SetStatus(QStringLiteral("Screenshot saved: %1").arg(QDir::toNativeSeparators(path)));
}

void GameBoyWindow::Tick() {
    if (!playing_) return;
    std::int64_t due = 1;
    if (fastForward_) {
        // Fast forward runs a fixed 8 frames a tick and keeps restarting the clock, so letting go
        // of Tab does not leave a backlog to catch up.
        due = kFastForwardFrames;
        framesSinceClock_ = 0;
        clock_.restart();
    } else if (clock_.isValid()) {
        const auto target = static_cast<std::int64_t>(std::floor(clock_.nsecsElapsed() * 1e-9 * kFramesPerSecond));
        due = target - framesSinceClock_;
        // E.g. target 40 with 30 run: due is capped to 3 and the count set to 37, so after the run
        // it matches 40 and the missed frames are dropped.
        if (due > kMaxCatchUpFrames) {  // fell behind: carry on from now instead of racing
            framesSinceClock_ = target - kMaxCatchUpFrames;
            due = kMaxCatchUpFrames;
        }
    }
    // A tick that comes before the next frame is due runs nothing.
    if (due <= 0) return;
    RunFrames(static_cast<int>(due));
}

void GameBoyWindow::RunFrames(int count) {
    for (int i = 0; i < count; ++i) {
        // Keys are set before each frame and the presses cleared after it, so a press and release
        // between two frames still reaches exactly one frame.
        core_->SetKeys(KeysForNextFrame());
        core_->RunFrame();
        pressedSinceFrame_ = 0;
    }
    // Fast-forward frames are not counted against the clock, which Tick restarts on every
    // fast-forward tick anyway.
    if (!fastForward_) framesSinceClock_ += count;
    screen_->SetFrame(core_->Frame());
    emit frameShown();
}

void GameBoyWindow::UpdateRunning() {
    // Sound plays only while frames are running and the window is not muted.
    const bool run = isVisible() && !paused_ && playing_;
    core_->SetSoundEnabled(run && !muted_);
    // Starting the timer restarts the clock, so time spent hidden or paused is not run as frames
    // due.
    if (run && !timer_.isActive()) {
        framesSinceClock_ = 0;
        clock_.restart();
        timer_.start();
    } else if (!run) {
        timer_.stop();
    }
}

void GameBoyWindow::UpdateTitle() {
    if (!playing_)
        setWindowTitle(QStringLiteral("Game Boy (no ROM open)"));
    else
        setWindowTitle(paused_ ? QStringLiteral("Game Boy (paused)") : QStringLiteral("Game Boy"));
}

bool GameBoyWindow::HandleKey(QKeyEvent* event, bool down) {
    // Keys with Ctrl, Alt or Meta go on unhandled, so the menu shortcuts still fire.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    if (event->key() == Qt::Key_Tab) {
        // Auto-repeated Tab presses are ignored; only a real press or release turns fast forward
        // on or off.
        if (!event->isAutoRepeat()) fastForward_ = down;
        return true;
    }
    const std::uint32_t key = JoypadKey(event->key());
    if (!key) return false;
    if (down) {
        keys_ |= key;
        pressedSinceFrame_ |= key;
    } else {
        keys_ &= ~key;
    }
    // The core gets the new bits now as well as before the next frame.
    core_->SetKeys(KeysForNextFrame());
    return true;
}

bool GameBoyWindow::event(QEvent* event) {
    // Tab is fast forward here, not the way to the next control.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Shift+Tab arrives as Backtab; HandleKey ignores it, but the event is still taken so
        // focus does not move.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            HandleKey(key, event->type() == QEvent::KeyPress);
            return true;
        }
    }
    return QWidget::event(event);
}

void GameBoyWindow::keyPressEvent(QKeyEvent* event) {
    if (!HandleKey(event, true)) QWidget::keyPressEvent(event);
}

void GameBoyWindow::keyReleaseEvent(QKeyEvent* event) {
    // Auto-repeat releases are ignored, so a held key stays down between its repeats.
    if (event->isAutoRepeat() || !HandleKey(event, false)) QWidget::keyReleaseEvent(event);
}

void GameBoyWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    UpdateRunning();
}

void GameBoyWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Keys held when the window went away are let go.
    ReleaseKeys();
    // The keys are let go before UpdateRunning stops the timer, so no frame runs with a key still
    // held.
    UpdateRunning();
}

void GameBoyWindow::ReleaseKeys() {
    keys_ = 0;
    pressedSinceFrame_ = 0;
    fastForward_ = false;
    core_->SetKeys(0);
}

// Returning false keeps Tab and Shift+Tab from moving focus away from the picture.
bool GameBoyWindow::focusNextPrevChild(bool) { return false; }

}  // namespace mossgrove::gameboy
