#include "views/overview/LevelOverviewWindow.h"

#include "model/EditorModel.h"
#include "model/canvas/LevelOverview.h"
#include "model/canvas/ZoomMapping.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

namespace mossgrove {

namespace {

const QColor kMarkColor(255, 0, 0);

// A red frame and a red corner over a marked level's picture, `scale` times as thick as at 1x.
QImage Marked(QImage picture, int scale) {
    QPainter painter(&picture);
    const int width = 2 * scale;
    const QRect all = picture.rect();
    painter.fillRect(QRect(all.left(), all.top(), all.width(), width), kMarkColor);
    painter.fillRect(QRect(all.left(), all.bottom() - width + 1, all.width(), width), kMarkColor);
    painter.fillRect(QRect(all.left(), all.top(), width, all.height()), kMarkColor);
    painter.fillRect(QRect(all.right() - width + 1, all.top(), width, all.height()), kMarkColor);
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
    resize(4 * (kLevelPictureWidth + kCellMargin) + 40, 3 * (kLevelPictureHeight + 30) + 60);
    SetZoom(1);

    connect(List, &QListWidget::itemDoubleClicked, this, &LevelOverviewWindow::ReadLevelOf);
    List->viewport()->installEventFilter(this);
    List->installEventFilter(this);
    SwapWith = new QAction(QStringLiteral("Swap with..."), List);
    SwapWith->setObjectName(QStringLiteral("mnuSwapWith"));
    List->addAction(SwapWith);
    List->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(SwapWith, &QAction::triggered, this, &LevelOverviewWindow::StartSwap);
    const RomSession& session = model_.Session();
    connect(&session, &RomSession::writeFinished, this, &LevelOverviewWindow::Invalidate);
    connect(&session, &RomSession::closed, this, &LevelOverviewWindow::Invalidate);
    connect(&model_, &EditorModel::paletteRequested, this, &LevelOverviewWindow::Invalidate);
}

void LevelOverviewWindow::SetZoom(int zoom) {
    zoom_ = zoom;
    FitPictures();
}

int LevelOverviewWindow::PictureScale() const { return List->iconSize().width() / kLevelPictureWidth; }

void LevelOverviewWindow::FitPictures() {
    // Room for one picture with its number, whether or not the scroll bar shows, so
    // its coming and going never changes the size.
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, List);
    const QSize room = List->contentsRect().size() - QSize(kCellMargin + scrollBar, kCellMargin + fontMetrics().height());
    const int scale = LargestZoomThatFits(QSize(kLevelPictureWidth, kLevelPictureHeight), room, zoom_);
    const QSize picture = QSize(kLevelPictureWidth, kLevelPictureHeight) * scale;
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
    if (stale_) Draw();
}

void LevelOverviewWindow::Invalidate() {
    stale_ = true;
    if (isVisible()) Draw();
}

void LevelOverviewWindow::Draw() {
    stale_ = false;
    pictures_.clear();
    if (!model_.Session().IsOpen()) {
        Summary->setText(QStringLiteral("No ROM is open."));
    } else {
        auto rendered = model_.RenderOverview();
        if (rendered.ok()) {
            pictures_ = std::move(rendered).value();
            Summary->setText(QStringLiteral("Double-click a level to read it."));
        } else {
            Summary->setText(rendered.error().message);
        }
    }
    List->clear();
    for (int level = 1; level <= static_cast<int>(pictures_.size()); ++level) {
        auto* item = new QListWidgetItem(QString::number(level), List);
        item->setData(kLevelRole, level);
        item->setToolTip(QStringLiteral("Level %1").arg(level));
    }
    UpdateMarks();
}

void LevelOverviewWindow::SetMarks(LevelMarks marks) {
    marks_ = std::move(marks);
    if (isVisible() && !stale_)
        UpdateMarks();
    else
        stale_ = true;
}

void LevelOverviewWindow::UpdateMarks() {
    marked_.clear();
    if (marks_ && !pictures_.empty()) marked_ = marks_();
    for (int row = 0; row < List->count(); ++row) {
        QListWidgetItem* item = List->item(row);
        const int level = item->data(kLevelRole).toInt();
        const auto mark = marked_.find(level);
        if (mark == marked_.end()) {
            item->setToolTip(QStringLiteral("Level %1").arg(level));
            item->setData(Qt::AccessibleTextRole, QVariant());
        } else {
            item->setToolTip(QStringLiteral("Level %1\n%2").arg(level).arg(mark->second));
            item->setData(Qt::AccessibleTextRole, QStringLiteral("Level %1, %2").arg(level).arg(mark->second));
        }
    }
    ShowPictures();
}

void LevelOverviewWindow::ShowPictures() {
    // Whole multiples of the level picture, pixel for pixel, like the canvas.
    for (int row = 0; row < List->count() && row < static_cast<int>(pictures_.size()); ++row) {
        QImage picture = pictures_[static_cast<std::size_t>(row)].scaled(List->iconSize(), Qt::IgnoreAspectRatio,
                                                                         Qt::FastTransformation);
        if (marked_.count(row + 1)) picture = Marked(std::move(picture), PictureScale());
        List->item(row)->setIcon(QIcon(QPixmap::fromImage(picture)));
    }
}

void LevelOverviewWindow::ReadLevelOf(QListWidgetItem* item) { emit levelChosen(item->data(kLevelRole).toInt()); }

std::optional<int> LevelOverviewWindow::LevelAt(QPoint point) const {
    const QListWidgetItem* item = List->itemAt(point);
    if (!item) return std::nullopt;
    return item->data(kLevelRole).toInt();
}

void LevelOverviewWindow::StartSwap() {
    const QListWidgetItem* item = List->currentItem();
    if (!item || !model_.Session().IsOpen()) return;
    swapFrom_ = item->data(kLevelRole).toInt();
    Summary->setText(QStringLiteral("Click the level to swap level %1 with (Esc cancels).").arg(*swapFrom_));
}

void LevelOverviewWindow::Reorder(const Result<void>& written) {
    if (!written.ok()) emit writeFailed(written.error());
}

bool LevelOverviewWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == List && event->type() == QEvent::KeyPress && swapFrom_ &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        swapFrom_.reset();
        Summary->setText(QStringLiteral("Double-click a level to read it."));
        return true;
    }
    if (watched != List->viewport()) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) return false;
        const std::optional<int> level = LevelAt(mouse->position().toPoint());
        if (swapFrom_) {
            const int from = *swapFrom_;
            swapFrom_.reset();
            if (level && *level != from) Reorder(model_.SwapLevels(from, *level));
            if (model_.Session().IsOpen()) Summary->setText(QStringLiteral("Double-click a level to read it."));
            return true;
        }
        pressedLevel_ = level;
        pressedAt_ = mouse->position().toPoint();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !pressedLevel_) return false;
        const int from = *pressedLevel_;
        pressedLevel_.reset();
        const std::optional<int> to = LevelAt(mouse->position().toPoint());
        const bool dragged =
            (mouse->position().toPoint() - pressedAt_).manhattanLength() >= QApplication::startDragDistance();
        if (dragged && to && *to != from && model_.Session().IsOpen()) Reorder(model_.MoveLevel(from, *to));
    }
    return false;
}

}  // namespace mossgrove
