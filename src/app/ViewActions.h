#pragma once
// The "View" menu: the zoom of the whole window, the overlays on the level
// canvas, and the "Changes" and "Level Overview" windows.

#include <QObject>
#include <QPointer>
#include <QSize>
#include <functional>
#include <map>
#include <memory>

#include "model/core/OperationError.h"
#include "views/widgets/ZoomScaler.h"

class QAction;
class QMainWindow;
class QMenu;
class QScreen;
class QSettings;

namespace mossgrove {

class CanvasOverlays;
class ChangesWindow;
class EditorModel;
class LevelOverviewWindow;
class OriginalChanges;
class PictureBox;

class ViewActions : public QObject {
    Q_OBJECT
public:
    // Fills `viewMenu`; built once all of `window`'s controls exist. `client` is
    // the area the zoom enlarges, `canvas` the picture the overlays cover, and
    // `advancedView` the toggle whose heights the zoom follows.
    ViewActions(EditorModel& model, QMainWindow& window, QWidget* client, PictureBox* canvas, QMenu* viewMenu,
                QAction* advancedView);
    ~ViewActions() override;

    // 1..4: the whole window, its controls and its pictures that many times their design size.
    int Zoom() const { return zoom_; }
    // The largest zoom up to `zoom` whose window fits on the window's screen.
    void SetZoom(int zoom);

    // From now on the zoom is kept in `settings` for the next start, and the one
    // kept there is used now. Without this call nothing is read or kept (tests).
    void RememberZoomIn(std::unique_ptr<QSettings> settings);
    static constexpr const char* kZoomKey = "view/zoom";

    OriginalChanges& Changes() { return *changes_; }
    CanvasOverlays& Overlays() { return *overlays_; }
    // The windows, once the menu has shown them; null before.
    ChangesWindow* ChangesView() const;
    LevelOverviewWindow* Overview() const;

    void ShowChangesWindow();
    // Shows the Changes list against `backupPath` instead of the original (Backups > Compare).
    void CompareWithBackup(const QString& backupPath);
    // What the Changes list compares; the canvas's Show Changes keeps to the original.
    OriginalChanges& ListedChanges() { return *listedChanges_; }
    void ShowLevelOverview();
    // Marks levels in the Level Overview, now and in the one made later; null marks none.
    void SetOverviewMarks(std::function<std::map<int, QString>()> marks);

signals:
    // A level double-clicked in the Changes or Level Overview window, to be read.
    void levelChosen(int level);
    // Levels moved or swapped in the Level Overview could not be written.
    void writeFailed(const mossgrove::OperationError& error);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyZoom();
    // Steps the zoom down while the window would not fit the screen; enables Zoom In when the next step fits.
    void FitScreen();
    void FollowScreen(QScreen* screen);
    // The window's size at 1x, menu bar included, in the view it shows now.
    QSize DesignWindowSize() const;
    // The screen's room for the window itself, without its frame.
    QSize AvailableArea() const;

    EditorModel& model_;
    QMainWindow& window_;
    QWidget* client_;
    QAction* zoomIn_ = nullptr;
    QAction* zoomOut_ = nullptr;
    QAction* actualSize_ = nullptr;
    bool screenFollowed_ = false;
    QMetaObject::Connection screenArea_;
    ZoomScaler scaler_;
    int zoom_ = 1;
    std::unique_ptr<QSettings> settings_;
    OriginalChanges* changes_ = nullptr;
    OriginalChanges* listedChanges_ = nullptr;
    CanvasOverlays* overlays_ = nullptr;
    QPointer<ChangesWindow> changesWindow_;
    QPointer<LevelOverviewWindow> overview_;
    std::function<std::map<int, QString>()> overviewMarks_;
};

}  // namespace mossgrove
