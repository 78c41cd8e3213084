#pragma once
// The "Level Overview" window: all 86 levels of the open ROM as small
// pictures with their numbers, drawn from the file as a read would show them.
// A double-click reads that level. It is drawn again after every write and
// whenever the metatiles are rendered anew, while it is shown.

#include <QImage>
#include <QWidget>
#include <vector>

class QLabel;
class QListWidget;
class QListWidgetItem;

namespace mossgrove {

class EditorModel;

class LevelOverviewWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLevelRole = Qt::UserRole;

    LevelOverviewWindow(EditorModel& model, QWidget* parent);

    QLabel* Summary;
    QListWidget* List;

    // The pictures are the canvas's size times the main window's zoom, or the
    // largest whole multiple that fits the window when that is less.
    void SetZoom(int zoom);
    // How many times the level's size the pictures are shown now.
    int PictureScale() const;
    // The pictures last drawn, level 1 first; empty without a ROM.
    const std::vector<QImage>& Pictures() const { return pictures_; }

signals:
    // A double-click on a level: the user wants to read it.
    void levelChosen(int level);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static constexpr int kCellMargin = 12;  // around each picture in the list

    void Invalidate();
    void Draw();
    void FitPictures();
    void ShowPictures();
    void ReadLevelOf(QListWidgetItem* item);

    EditorModel& model_;
    std::vector<QImage> pictures_;
    bool stale_ = true;
    int zoom_ = 1;
};

}  // namespace mossgrove
