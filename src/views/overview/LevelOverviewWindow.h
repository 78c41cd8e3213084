#pragma once
// The "Level Overview" window: all 86 levels of the open ROM as small
// pictures with their numbers, drawn from the file as a read would show them.
// A double-click or Enter reads that level. Dragging a level onto another
// moves it there (the levels between shift by one; a line shows where it will
// go), Ctrl+Up/Down or Alt+arrows move the current level one place, and
// "Swap with..." on a level's context menu (also Shift+F10 or the Menu key)
// swaps it with the next level clicked or chosen with Enter; each is one write
// and one undo step, confirmed on the status line. A swap not yet finished is
// given up by Esc, by leaving the list, and whenever the levels are drawn
// anew; a double-click never finishes one. It is drawn again after every
// write and whenever the metatiles are rendered anew, while it is shown.
// Levels given a mark (by the level check: those with an error) are framed in
// red, the mark's words in their tooltip.

#include "model/core/Result.h"

#include <QImage>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QTimer;

namespace mossgrove {

class EditorModel;

class LevelOverviewWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLevelRole = Qt::UserRole;

    LevelOverviewWindow(EditorModel& model, QWidget* parent);

    QLabel* Summary;
    QListWidget* List;
    // On the list's context menu: swap the level under the pointer with the next one clicked.
    QAction* SwapWith;
    // The list's context menu, shown by a right click, Shift+F10 or the Menu key.
    QMenu* ContextMenu;
    // While a level is dragged: the line where it will go.
    QWidget* DropLine;
    // Whether "Swap with..." waits for its second level.
    bool SwapPending() const { return swapFrom_.has_value(); }

    // The pictures are the canvas's size times the main window's zoom, or the
    // largest whole multiple that fits the window when that is less.
    void SetZoom(int zoom);
    // How many times the level's size the pictures are shown now.
    int PictureScale() const;
    // The pictures last drawn, level 1 first; empty without a ROM.
    const std::vector<QImage>& Pictures() const { return pictures_; }

    // The levels to mark, by number, each with the words its tooltip adds;
    // asked again whenever the levels are drawn. A null function marks none.
    using LevelMarks = std::function<std::map<int, QString>()>;
    void SetMarks(LevelMarks marks);
    // The marks shown now.
    const std::map<int, QString>& Marks() const { return marked_; }

signals:
    // A double-click on a level: the user wants to read it.
    void levelChosen(int level);
    // Moving or swapping levels could not be written; nothing was changed.
    void writeFailed(const mossgrove::OperationError& error);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr int kCellMargin = 12;  // around each picture in the list

    void Invalidate();
    void Draw();
    void FitPictures();
    void ShowPictures();
    void UpdateMarks();
    void ReadLevelOf(QListWidgetItem* item);
    // The level whose picture is at `point` of the list's viewport.
    std::optional<int> LevelAt(QPoint point) const;
    void StartSwap();
    // Gives up a swap not yet finished; the hint says what a double-click does again.
    void CancelSwap();
    void FinishSwap(int with);
    // Moves or swaps as asked; on success the status line says so and the level stays current.
    void Reorder(const Result<void>& written, const QString& done, int current);
    void MoveCurrent(int step);
    void ShowContextMenu(QPoint at);
    void ShowDropLine(std::optional<int> from, QPoint at);
    bool ListKeyPressed(const QKeyEvent& key);

    EditorModel& model_;
    std::vector<QImage> pictures_;
    LevelMarks marks_;
    std::map<int, QString> marked_;
    bool stale_ = true;
    int zoom_ = 1;
    std::optional<int> pressedLevel_;  // a left press on a level, until its release
    QPoint pressedAt_;
    std::optional<int> swapFrom_;      // after "Swap with...", until the next click
    std::optional<int> swapWith_;      // the level clicked, swapped once no double-click follows
    QTimer* swapClick_;
};

}  // namespace mossgrove
