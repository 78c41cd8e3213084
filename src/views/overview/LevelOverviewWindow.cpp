/*
 * Shows one scaled picture per level from RenderOverview as an icon list and turns user actions
 * into level reads (levelChosen), swaps and moves. Drawing is lazy: Invalidate and SetMarks mark
 * the pictures stale and redraw only while the window is visible, and showEvent redraws anything
 * stale. A swap is a small state machine: StartSwap records swapFrom_, a single click stores
 * swapWith_ and starts a timer that calls FinishSwap, and CancelSwap clears both on a
 * double-click, Esc, hiding, losing focus or a redraw. Swaps and moves pass their write result to
 * Reorder, which emits writeFailed or moves the current row and sets the status; the redraw itself
 * comes from writeFinished.
 */
#include "views/overview/LevelOverviewWindow.h"

#include "model/EditorModel.h"
#include "model/canvas/LevelOverview.h"
#include "model/canvas/ZoomMapping.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace mossgrove {

namespace {

const QColor kMarkColor(255, 0, 0);
constexpr int kDropLineWidth = 3;

QString ReadHint() { return LevelOverviewWindow::tr("Double-click a level to read it."); }

// A red frame and a red corner over a marked level's picture, `scale` times as thick as at 1x.
QImage Marked(QImage picture, int scale) {
    // The picture is taken by value, so the painter draws on a copy and the cached picture stays
    // unmarked.
    QPainter painter(&picture);
    const int width = 2 * scale;
    const QRect all = picture.rect();
    painter.fillRect(QRect(all.left(), all.top(), all.width(), width), kMarkColor);
    // QRect's bottom() and right() are inclusive, hence the +1: at scale 2 the band is 4 wide and,
    // for height 100, covers rows 96..99.
    painter.fillRect(QRect(all.left(), all.bottom() - width + 1, all.width(), width), kMarkColor);
    painter.fillRect(QRect(all.left(), all.top(), width, all.height()), kMarkColor);
    painter.fillRect(QRect(all.right() - width + 1, all.top(), width, all.height()), kMarkColor);
    // The filled triangle in the top-left corner is 8 pixels per scale step on each leg.
    const int corner = 8 * scale;
    painter.setPen(Qt::NoPen);
    painter.setBrush(kMarkColor);
    painter.drawPolygon(QPolygon({all.topLeft(), all.topLeft() + QPoint(corner, 0), all.topLeft() + QPoint(0, corner)}));
    return picture;
}

}  // namespace

LevelOverviewWindow::LevelOverviewWindow(EditorModel& model, QWidget* parent)
    : QWidget(parent, Qt::Window), model_(model) {
    setObjectName(QStringLiteral("LevelOverviewWindow"));
    setWindowTitle(QStringLiteral("Level Overview"));
    Summary = new QLabel(this);
    Summary->setObjectName(QStringLiteral("overviewSummary"));
    Summary->setWordWrap(true);
    List = new QListWidget(this);
    List->setObjectName(QStringLiteral("overviewList"));
    List->setViewMode(QListView::IconMode);
    List->setMovement(QListView::Static);
    List->setResizeMode(QListView::Adjust);
    List->setUniformItemSizes(true);
    List->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Summary);
    layout->addWidget(List);
    // Sized for about four columns and three rows of pictures with their numbers.
    resize(4 * (kLevelPictureWidth + kCellMargin) + 40, 3 * (kLevelPictureHeight + 30) + 60);
    SetZoom(1);

    List->setAccessibleName(tr("Levels"));
    connect(List, &QListWidget::itemDoubleClicked, this, &LevelOverviewWindow::ReadLevelOf);
    // The viewport filter sees mouse events; the list filter sees key presses and focus loss.
    List->viewport()->installEventFilter(this);
    List->installEventFilter(this);
    // The drop line lives in the viewport so its geometry uses item coordinates, and ignores the
    // mouse so it never takes the move or release of a drag.
    DropLine = new QWidget(List->viewport());
    DropLine->setObjectName(QStringLiteral("overviewDropLine"));
    DropLine->setAttribute(Qt::WA_TransparentForMouseEvents);
    DropLine->setAutoFillBackground(true);
    DropLine->setBackgroundRole(QPalette::Highlight);
    DropLine->hide();

    SwapWith = new QAction(QStringLiteral("Swap with..."), List);
    SwapWith->setObjectName(QStringLiteral("mnuSwapWith"));
    List->addAction(SwapWith);
    ContextMenu = new QMenu(List);
    ContextMenu->setObjectName(QStringLiteral("overviewContextMenu"));
    ContextMenu->addAction(SwapWith);
    // A custom menu lets ShowContextMenu refuse a right-click on empty space.
    List->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(List, &QWidget::customContextMenuRequested, this, &LevelOverviewWindow::ShowContextMenu);
    connect(SwapWith, &QAction::triggered, this, &LevelOverviewWindow::StartSwap);
    // A click that picks the second level waits out a double-click, which reads instead.
    swapClick_ = new QTimer(this);
    swapClick_->setSingleShot(true);
    swapClick_->setInterval(QApplication::doubleClickInterval());
    connect(swapClick_, &QTimer::timeout, this, [this] {
        // std::exchange clears swapWith_ before FinishSwap runs, so the pending second level is
        // used once.
        if (swapWith_) FinishSwap(*std::exchange(swapWith_, std::nullopt));
    });
    const RomSession& session = model_.Session();
    // Any write, open, close or palette request can change the pictures, so each one invalidates
    // them.
    connect(&session, &RomSession::writeFinished, this, &LevelOverviewWindow::Invalidate);
    connect(&session, &RomSession::opened, this, &LevelOverviewWindow::Invalidate);
    connect(&session, &RomSession::closed, this, &LevelOverviewWindow::Invalidate);
    connect(&model_, &EditorModel::paletteRequested, this, &LevelOverviewWindow::Invalidate);
}

void LevelOverviewWindow::SetZoom(int zoom) {
    zoom_ = zoom;
    FitPictures();
}

// Icons are always whole multiples of the picture width, so the ratio is the integer scale.
int LevelOverviewWindow::PictureScale() const { return List->iconSize().width() / kLevelPictureWidth; }

void LevelOverviewWindow::FitPictures() {
    // Room for one picture with its number, whether or not the scroll bar shows, so
    // its coming and going never changes the size.
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, List);
    // The room leaves out the cell margin, the full scroll bar width and one text line for the
    // number.
    const QSize room = List->contentsRect().size() - QSize(kCellMargin + scrollBar, kCellMargin + fontMetrics().height());
    // LargestZoomThatFits picks a whole scale from the picture size, the room and zoom_.
    const int scale = LargestZoomThatFits(QSize(kLevelPictureWidth, kLevelPictureHeight), room, zoom_);
    const QSize picture = QSize(kLevelPictureWidth, kLevelPictureHeight) * scale;
    // The grid is invalid until the first call sets it, so the first call always lays out; later
    // calls skip work when the size is unchanged.
    if (picture == List->iconSize() && List->gridSize().isValid()) return;
    List->setIconSize(picture);
    List->setGridSize(picture + QSize(kCellMargin, kCellMargin + fontMetrics().height()));
    ShowPictures();
}

void LevelOverviewWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FitPictures();
}

void LevelOverviewWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A hidden window that was invalidated redraws here, once, instead of on every write.
    if (stale_) Draw();
}

void LevelOverviewWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    CancelSwap();
}

void LevelOverviewWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Another window took the keyboard; the context menu only lends it.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && !QApplication::activePopupWidget())
        CancelSwap();
}

void LevelOverviewWindow::Invalidate() {
    stale_ = true;
    // The levels a swap was asked for may hold others now.
    CancelSwap();
    // When hidden, stale_ stays set and showEvent does the drawing.
    if (isVisible()) Draw();
}

void LevelOverviewWindow::Draw() {
    stale_ = false;
    CancelSwap();
    // Emptied first, so a closed ROM or a failed render leaves an empty list with the reason in
    // the summary.
    pictures_.clear();
    if (!model_.Session().IsOpen()) {
        Summary->setText(QStringLiteral("No ROM is open."));
    } else {
        auto rendered = model_.RenderOverview();
        if (rendered.ok()) {
            pictures_ = std::move(rendered).value();
            Summary->setText(ReadHint());
        } else {
            Summary->setText(rendered.error().message);
        }
    }
    // The keyboard stays on the same number across a redraw.
    const int current = List->currentRow();
    List->clear();
    // Items are numbered 1..n in row order, so row equals level minus 1 here, in ShowPictures,
    // ShowDropLine and Reorder.
    for (int level = 1; level <= static_cast<int>(pictures_.size()); ++level) {
        auto* item = new QListWidgetItem(QString::number(level), List);
        item->setData(kLevelRole, level);
        item->setToolTip(QStringLiteral("Level %1").arg(level));
    }
    // The row is restored only if it still exists; with fewer pictures there is no current row.
    if (current >= 0 && current < List->count()) List->setCurrentRow(current);
    UpdateMarks();
}

void LevelOverviewWindow::SetMarks(LevelMarks marks) {
    marks_ = std::move(marks);
    // If the window cannot apply marks now, stale_ makes the next show redraw, which applies them.
    if (isVisible() && !stale_)
        UpdateMarks();
    else
        stale_ = true;
}

void LevelOverviewWindow::UpdateMarks() {
    marked_.clear();
    // marks_ is called only when pictures exist, so with no ROM or a failed render nothing is
    // marked.
    if (marks_ && !pictures_.empty()) marked_ = marks_();
    for (int row = 0; row < List->count(); ++row) {
        QListWidgetItem* item = List->item(row);
        const int level = item->data(kLevelRole).toInt();
        const auto mark = marked_.find(level);
        if (mark == marked_.end()) {
            item->setToolTip(QStringLiteral("Level %1").arg(level));
            // A reader says what the number under the picture is.
            item->setData(Qt::AccessibleTextRole, tr("Level %1").arg(level));
        } else {
            // A marked level's tooltip puts the mark's text on a second line.
            item->setToolTip(QStringLiteral("Level %1\n%2").arg(level).arg(mark->second));
            item->setData(Qt::AccessibleTextRole, QStringLiteral("Level %1, %2").arg(level).arg(mark->second));
        }
    }
    // Frames are painted into the icons, so every icon is rebuilt when the marks change.
    ShowPictures();
}

void LevelOverviewWindow::ShowPictures() {
    // Whole multiples of the level picture, pixel for pixel, like the canvas.
    for (int row = 0; row < List->count() && row < static_cast<int>(pictures_.size()); ++row) {
        // The icon size is a whole multiple of the picture, and FastTransformation copies pixels
        // without smoothing.
        QImage picture = pictures_[static_cast<std::size_t>(row)].scaled(List->iconSize(), Qt::IgnoreAspectRatio,
                                                                         Qt::FastTransformation);
        if (marked_.count(row + 1)) picture = Marked(std::move(picture), PictureScale());
        List->item(row)->setIcon(QIcon(QPixmap::fromImage(picture)));
    }
}

// Every item of this list is a level, so no filter is needed.
void LevelOverviewWindow::ReadLevelOf(QListWidgetItem* item) { emit levelChosen(item->data(kLevelRole).toInt()); }

// point is in viewport coordinates; empty space gives no level.
std::optional<int> LevelOverviewWindow::LevelAt(QPoint point) const {
    const QListWidgetItem* item = List->itemAt(point);
    if (!item) return std::nullopt;
    return item->data(kLevelRole).toInt();
}

void LevelOverviewWindow::StartSwap() {
    const QListWidgetItem* item = List->currentItem();
    // The swap source is the current item, and nothing starts without an open ROM.
    if (!item || !model_.Session().IsOpen()) return;
    swapFrom_ = item->data(kLevelRole).toInt();
    Summary->setText(
        tr("Click the level to swap level %1 with, or choose it with the arrow keys and press Enter (Esc cancels).")
            .arg(*swapFrom_));
}

void LevelOverviewWindow::CancelSwap() {
    swapClick_->stop();
    swapWith_.reset();
    // The timer and the pending second level are dropped even with no swap in progress; the hint
    // comes back only when a swap was cancelled and pictures are shown.
    if (!swapFrom_) return;
    swapFrom_.reset();
    if (model_.Session().IsOpen() && !pictures_.empty()) Summary->setText(ReadHint());
}

void LevelOverviewWindow::FinishSwap(int with) {
    if (!swapFrom_) return;
    // swapFrom_ is cleared before any write, so a failed or skipped swap still ends the mode.
    const int from = *std::exchange(swapFrom_, std::nullopt);
    if (model_.Session().IsOpen()) Summary->setText(ReadHint());
    if (with == from || !model_.Session().IsOpen()) return;
    // After the swap the current row follows to the second level.
    Reorder(model_.SwapLevels(from, with), tr("Swapped levels %1 and %2.").arg(from).arg(with), with);
}

void LevelOverviewWindow::Reorder(const Result<void>& written, const QString& done, int current) {
    if (!written.ok()) {
        emit writeFailed(written.error());
        return;
    }
    // current is a level number; its row is one less.
    List->setCurrentRow(current - 1);
    model_.Activity().SetStatus(done);
}

void LevelOverviewWindow::MoveCurrent(int step) {
    const QListWidgetItem* item = List->currentItem();
    if (!item || !model_.Session().IsOpen()) return;
    const int from = item->data(kLevelRole).toInt();
    const int to = from + step;
    // Moves that would leave 1..count are ignored: level 1 with step -1 gives 0 and writes
    // nothing.
    if (to < 1 || to > List->count()) return;
    Reorder(model_.MoveLevel(from, to), tr("Moved level %1 to %2.").arg(from).arg(to), to);
}

void LevelOverviewWindow::ShowContextMenu(QPoint at) {
    if (!List->itemAt(at)) return;
    ContextMenu->popup(List->viewport()->mapToGlobal(at));
}

void LevelOverviewWindow::ShowDropLine(std::optional<int> from, QPoint at) {
    const std::optional<int> to = LevelAt(at);
    // The line shows only during a real drag over another level while a ROM is open.
    if (!from || !to || *to == from || !model_.Session().IsOpen()) {
        DropLine->hide();
        return;
    }
    // The level lands after the target when it moves up the numbers, before it when it moves down.
    const QRect target = List->visualItemRect(List->item(*to - 1));
    // Moving 3 to 7 puts the line on 7's right edge; moving 7 to 3 puts it on 3's left edge.
    const int x = *to > *from ? target.right() - kDropLineWidth + 1 : target.left();
    DropLine->setGeometry(x, target.top(), kDropLineWidth, target.height());
    DropLine->show();
    DropLine->raise();
}

bool LevelOverviewWindow::ListKeyPressed(const QKeyEvent& key) {
    // The keypad flag is dropped so keypad Enter and arrows count as unmodified.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    switch (key.key()) {
    case Qt::Key_Escape:
        // Esc is consumed only during a swap; otherwise the list gets it.
        if (!swapFrom_) return false;
        CancelSwap();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (modifiers != Qt::NoModifier || !List->currentItem()) return false;
        if (swapFrom_)
            FinishSwap(List->currentItem()->data(kLevelRole).toInt());
        else
            ReadLevelOf(List->currentItem());
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const bool earlier = key.key() == Qt::Key_Up || key.key() == Qt::Key_Left;
        const bool vertical = key.key() == Qt::Key_Up || key.key() == Qt::Key_Down;
        // Alt with any arrow, or Ctrl with Up or Down, moves the level; plain arrows return false
        // so the list moves the current item as usual.
        if (modifiers == Qt::AltModifier || (modifiers == Qt::ControlModifier && vertical)) {
            CancelSwap();
            MoveCurrent(earlier ? -1 : 1);
            return true;
        }
        return false;
    }
    case Qt::Key_F10:
        if (modifiers != Qt::ShiftModifier) return false;
        // Shift+F10 shares the Menu key's path.
        [[fallthrough]];
    case Qt::Key_Menu:
        if (!List->currentItem()) return false;
        // Scrolled first so the menu opens over a visible item.
        List->scrollToItem(List->currentItem());
        ShowContextMenu(List->visualItemRect(List->currentItem()).center());
        return true;
    default:
        return false;
    }
}

bool LevelOverviewWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == List) {
        // true from ListKeyPressed consumes the key; false lets the list handle it.
        if (event->type() == QEvent::KeyPress) return ListKeyPressed(*static_cast<QKeyEvent*>(event));
        // Another window or control took the keyboard; the context menu lends it only.
        if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            CancelSwap();
        return QWidget::eventFilter(watched, event);
    }
    if (watched != List->viewport()) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Only the left button starts a drag or picks a swap partner.
        if (mouse->button() != Qt::LeftButton) return false;
        const std::optional<int> level = LevelAt(mouse->position().toPoint());
        if (swapFrom_) {
            // The list takes the press as usual, so a double-click still reads.
            if (level && *level != *swapFrom_) {
                // The swap waits for the timer, so a second click within the double-click interval
                // can still cancel it and read.
                swapWith_ = level;
                swapClick_->start();
            } else {
                // A click on empty space or on the source level ends the swap.
                CancelSwap();
            }
            return false;
        }
        pressedLevel_ = level;
        pressedAt_ = mouse->position().toPoint();
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        // Two clicks read the level, never swap it.
        CancelSwap();
    } else if (event->type() == QEvent::MouseMove) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A drag needs the left button held and a move of at least the start distance, counted as
        // dx plus dy.
        const bool dragged = pressedLevel_ && (mouse->buttons() & Qt::LeftButton) &&
                             (mouse->position().toPoint() - pressedAt_).manhattanLength() >= QApplication::startDragDistance();
        ShowDropLine(dragged ? pressedLevel_ : std::nullopt, mouse->position().toPoint());
    } else if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !pressedLevel_) return false;
        DropLine->hide();
        const int from = *pressedLevel_;
        // Cleared before the write, so a failed or skipped move leaves no press behind.
        pressedLevel_.reset();
        const std::optional<int> to = LevelAt(mouse->position().toPoint());
        // Distance is checked again on release: a short press and release is a click and moves
        // nothing.
        const bool dragged =
            (mouse->position().toPoint() - pressedAt_).manhattanLength() >= QApplication::startDragDistance();
        if (dragged && to && *to != from && model_.Session().IsOpen())
            Reorder(model_.MoveLevel(from, *to), tr("Moved level %1 to %2.").arg(from).arg(*to), *to);
    }
    // Viewport events always go on to the list, so selection, scrolling and double-clicks work as
    // usual.
    return false;
}

}  // namespace mossgrove
