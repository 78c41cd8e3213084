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

    // The pictures are the canvas's size times the main window's zoom.
    void SetZoom(int zoom);
    // The pictures last drawn, level 1 first; empty without a ROM.
    const std::vector<QImage>& Pictures() const { return pictures_; }

signals:
    // A double-click on a level: the user wants to read it.
    void levelChosen(int level);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Invalidate();
    void Draw();
    void ShowPictures();
    void ReadLevelOf(QListWidgetItem* item);

    EditorModel& model_;
    std::vector<QImage> pictures_;
    bool stale_ = true;
    int zoom_ = 1;
};

}  // namespace mossgrove
