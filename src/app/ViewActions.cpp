#include "app/ViewActions.h"

#include "model/EditorModel.h"
#include "model/canvas/ZoomMapping.h"
#include "model/changes/OriginalChanges.h"
#include "model/core/Setting.h"
#include "views/canvas/CanvasOverlays.h"
#include "views/overview/ChangesWindow.h"
#include "views/overview/LevelOverviewWindow.h"
#include "views/widgets/PictureBox.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QWindow>
#include <QSettings>

namespace mossgrove {

namespace {
QAction* AddToggle(QMenu* menu, const QString& text, const QString& name) {
    QAction* action = menu->addAction(text);
    action->setObjectName(name);
    action->setCheckable(true);
    action->setChecked(false);
    return action;
}
}  // namespace

ViewActions::ViewActions(EditorModel& model, QMainWindow& window, QWidget* client, PictureBox* canvas,
                         QMenu* viewMenu, QAction* advancedView)
    : QObject(&window), model_(model), window_(window), client_(client), scaler_(client) {
    scaler_.ScaleFontOf(window.menuBar());
    changes_ = new OriginalChanges(model_, this);
    listedChanges_ = new OriginalChanges(model_, this);
    overlays_ = new CanvasOverlays(model_, *changes_, canvas);

    QMenu* view = viewMenu;
    // Only the disabled Zoom In sets a tooltip, so only it shows one.
    view->setToolTipsVisible(true);
    // Zoom Out and Actual Size are disabled at 1x, where they would change nothing;
    // Zoom In while the next step's window would not fit on the screen.
    zoomIn_ = view->addAction(QStringLiteral("Zoom In"), this, [this] { SetZoom(zoom_ + 1); });
    zoomIn_->setObjectName(QStringLiteral("mnuZoomIn"));
    zoomIn_->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    // The window's frame is known only once the desktop has framed it; look again before the menu shows.
    connect(view, &QMenu::aboutToShow, this, &ViewActions::FitScreen);
    zoomOut_ = view->addAction(QStringLiteral("Zoom Out"), this, [this] { SetZoom(zoom_ - 1); });
    zoomOut_->setObjectName(QStringLiteral("mnuZoomOut"));
    zoomOut_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    actualSize_ = view->addAction(QStringLiteral("Actual Size"), this, [this] { SetZoom(1); });
    actualSize_->setObjectName(QStringLiteral("mnuActualSize"));
    actualSize_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    view->addSeparator();

    connect(AddToggle(view, QStringLiteral("Grid"), QStringLiteral("mnuGrid")), &QAction::toggled, overlays_,
            &CanvasOverlays::SetGrid);
    connect(AddToggle(view, QStringLiteral("Tile Numbers"), QStringLiteral("mnuTileNumbers")), &QAction::toggled,
            overlays_, &CanvasOverlays::SetTileNumbers);
    connect(AddToggle(view, QStringLiteral("Show Changes"), QStringLiteral("mnuShowChanges")), &QAction::toggled,
            overlays_, &CanvasOverlays::SetShowChanges);
    view->addSeparator();
    view->addAction(QStringLiteral("Changes..."), this, &ViewActions::ShowChangesWindow)
        ->setObjectName(QStringLiteral("mnuChanges"));
    view->addAction(QStringLiteral("Level Overview"), this, &ViewActions::ShowLevelOverview)
        ->setObjectName(QStringLiteral("mnuLevelOverview"));

    // The Advanced View toggle sets the heights in design pixels; enlarge them again.
    connect(advancedView, &QAction::toggled, this, &ViewActions::ApplyZoom);
    ApplyZoom();
    // The window's screen is known once it is shown; from then on the zoom follows it.
    window_.installEventFilter(this);
}

bool ViewActions::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::Show && !screenFollowed_) {
        if (QWindow* handle = window_.windowHandle()) {
            screenFollowed_ = true;
            connect(handle, &QWindow::screenChanged, this, &ViewActions::FollowScreen);
            FollowScreen(handle->screen());
        }
    }
    return QObject::eventFilter(watched, event);
}

void ViewActions::FollowScreen(QScreen* screen) {
    // On a smaller screen, or one whose free area shrank, the zoom steps down to fit.
    disconnect(screenArea_);
    if (screen) screenArea_ = connect(screen, &QScreen::availableGeometryChanged, this, &ViewActions::FitScreen);
    FitScreen();
}

ViewActions::~ViewActions() = default;

ChangesWindow* ViewActions::ChangesView() const { return changesWindow_; }
LevelOverviewWindow* ViewActions::Overview() const { return overview_; }

namespace {
const Setting<int> kKeptZoom{QLatin1String(ViewActions::kZoomKey), kMinimumZoom};
}  // namespace

void ViewActions::SetZoom(int zoom) {
    zoom = LargestZoomThatFits(DesignWindowSize(), AvailableArea(), zoom);
    if (zoom == zoom_) return;
    zoom_ = zoom;
    ApplyZoom();
    if (settings_) {
        kKeptZoom.Set(*settings_, zoom_);
        settings_->sync();
    }
}

void ViewActions::RememberZoomIn(std::unique_ptr<QSettings> settings) {
    const int kept = kKeptZoom.Get(*settings);
    SetZoom(kept);  // before the settings are kept here, so reading them writes nothing back
    settings_ = std::move(settings);
}

void ViewActions::ApplyZoom() {
    scaler_.Apply(zoom_);
    zoomOut_->setEnabled(zoom_ > kMinimumZoom);
    actualSize_->setEnabled(zoom_ > kMinimumZoom);
    window_.setFixedSize(client_->width(), client_->height() + window_.menuBar()->sizeHint().height());
    if (overview_) overview_->SetZoom(zoom_);
    FitScreen();
}

void ViewActions::FitScreen() {
    // Advanced View makes the window taller and another screen may be smaller:
    // step down until the window fits, and offer the next step only when it would.
    const QSize design = DesignWindowSize();
    const QSize room = AvailableArea();
    if (const int fitting = LargestZoomThatFits(design, room, zoom_); fitting < zoom_) {
        SetZoom(fitting);
        return;
    }
    // At the largest zoom there is no next step to offer.
    const int next = zoom_ + 1;
    const bool largest = next > kMaximumZoom;
    const bool fits = largest || LargestZoomThatFits(design, room, next) == next;
    zoomIn_->setEnabled(!largest && fits);
    const QSize needed = design * next;
    zoomIn_->setToolTip(fits ? QString()
                             : QStringLiteral("At %1x the window would be %2×%3 pixels; the screen has room for %4×%5.")
                                   .arg(next)
                                   .arg(needed.width())
                                   .arg(needed.height())
                                   .arg(room.width())
                                   .arg(room.height()));
}

QSize ViewActions::DesignWindowSize() const {
    // The menu bar's height follows its font, so it grows with the zoom like the rest.
    const int menuHeight = (window_.menuBar()->sizeHint().height() + zoom_ - 1) / zoom_;
    return client_->size() / zoom_ + QSize(0, menuHeight);
}

QSize ViewActions::AvailableArea() const {
    // The window's frame is not the window's own; before the window is shown it has none.
    const QSize frame = window_.frameGeometry().size() - window_.geometry().size();
    return window_.screen()->availableGeometry().size() - frame;
}

void ViewActions::ShowChangesWindow() {
    if (!changesWindow_) {
        changesWindow_ = new ChangesWindow(model_, *listedChanges_, &window_);
        connect(changesWindow_, &ChangesWindow::levelChosen, this, &ViewActions::levelChosen);
    }
    changesWindow_->show();
    changesWindow_->raise();
    changesWindow_->activateWindow();
}

void ViewActions::CompareWithBackup(const QString& backupPath) {
    listedChanges_->SetBasis(backupPath);
    ShowChangesWindow();
}

void ViewActions::ShowLevelOverview() {
    if (!overview_) {
        overview_ = new LevelOverviewWindow(model_, &window_);
        connect(overview_, &LevelOverviewWindow::levelChosen, this, &ViewActions::levelChosen);
        connect(overview_, &LevelOverviewWindow::writeFailed, this, &ViewActions::writeFailed);
        overview_->SetZoom(zoom_);
        if (overviewMarks_) overview_->SetMarks(overviewMarks_);
    }
    overview_->show();
    overview_->raise();
    overview_->activateWindow();
}

void ViewActions::SetOverviewMarks(std::function<std::map<int, QString>()> marks) {
    overviewMarks_ = std::move(marks);
    if (overview_) overview_->SetMarks(overviewMarks_);
}

}  // namespace mossgrove
