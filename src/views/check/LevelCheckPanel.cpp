/*
 * Shows the level checker's findings in a window of its own: for the level on the canvas, or, with
 * All Levels ticked, for every stored level grouped under one row per level. Refresh rebuilds the
 * whole list from the checker when the window is shown, when the box is toggled, and when the
 * checker reports a change to the kind being listed. Each row carries its level and its optional
 * cell as item data, and a double-click or Enter turns them into levelChosen or cellChosen.
 * listed_ holds the findings that the grouping pointers refer to while the list is built.
 */
#include "views/check/LevelCheckPanel.h"

#include "model/EditorModel.h"
#include "model/rules/LevelChecker.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <map>

namespace mossgrove {

namespace {

// Empty for a finding without a cell, so that column stays blank and the accessible text drops its
// " at " part.
QString CellText(const Finding& finding) {
    return finding.cell ? QStringLiteral("(%1, %2)").arg(finding.cell->x()).arg(finding.cell->y()) : QString();
}

// Upper-cases only the first character; an empty string comes back unchanged.
QString Capitalised(QString text) {
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    return text;
}

// A cell as tall as its text wrapped at its column's width, so a long message
// shows whole on more lines (the view alone measures a cell as one line).
class WrappingDelegate : public QStyledItemDelegate {
public:
    explicit WrappingDelegate(QTreeView* view) : QStyledItemDelegate(view), view_(view) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem sized = option;
        // The column's real width replaces the option's, and the height is at least 1, so the base
        // class wraps at that width and returns the height of all lines.
        sized.rect.setSize(QSize(view_->columnWidth(index.column()), std::max(1, option.rect.height())));
        sized.features |= QStyleOptionViewItem::WrapText;
        return QStyledItemDelegate::sizeHint(sized, index);
    }

private:
    QTreeView* view_;
};

}  // namespace

LevelCheckPanel::LevelCheckPanel(const EditorModel& model, const LevelChecker& checker, QWidget* parent)
    : QWidget(parent, Qt::Window), model_(model), checker_(checker) {
    setObjectName(QStringLiteral("LevelCheckPanel"));
    setWindowTitle(QStringLiteral("Level Check"));
    setAccessibleName(QStringLiteral("Level Check"));
    AllLevels = new QCheckBox(QStringLiteral("All Levels"), this);
    AllLevels->setObjectName(QStringLiteral("checkAllLevels"));
    AllLevels->setToolTip(QStringLiteral("The findings of every level as stored in the ROM, instead of the level on the canvas"));
    Summary = new QLabel(this);
    Summary->setObjectName(QStringLiteral("checkSummary"));
    Summary->setWordWrap(true);
    List = new QTreeWidget(this);
    List->setObjectName(QStringLiteral("checkList"));
    List->setAccessibleName(QStringLiteral("Findings"));
    List->setColumnCount(4);
    List->setHeaderLabels({QStringLiteral("Severity"), QStringLiteral("Cell"), QStringLiteral("Message"), QStringLiteral("Rule")});
    List->setRootIsDecorated(false);
    List->setSelectionMode(QAbstractItemView::SingleSelection);
    List->setExpandsOnDoubleClick(false);
    List->setWordWrap(true);
    List->header()->setStretchLastSection(false);
    // Only the message column stretches and wraps, while the other three fit their contents, so
    // long messages grow taller instead of widening the table.
    List->header()->setSectionResizeMode(MessageColumn, QHeaderView::Stretch);
    List->header()->setSectionResizeMode(SeverityColumn, QHeaderView::ResizeToContents);
    List->header()->setSectionResizeMode(CellColumn, QHeaderView::ResizeToContents);
    List->header()->setSectionResizeMode(RuleColumn, QHeaderView::ResizeToContents);
    List->setItemDelegateForColumn(MessageColumn, new WrappingDelegate(List));
    // A wider or narrower message column wraps its texts again.
    connect(List->header(), &QHeaderView::sectionResized, List, [this](int column) {
        if (column == MessageColumn) List->doItemsLayout();
    });
    Summary->setBuddy(List);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(AllLevels);
    layout->addWidget(Summary);
    layout->addWidget(List);
    resize(760, 320);

    connect(List, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { Choose(item); });
    List->installEventFilter(this);
    connect(AllLevels, &QCheckBox::toggled, this, &LevelCheckPanel::Refresh);
    // Each signal refreshes only the view it affects, and only while the panel is visible; a
    // hidden panel catches up in showEvent.
    connect(&checker_, &LevelChecker::canvasChanged, this, [this] { RefreshIfShowing(false); });
    connect(&checker_, &LevelChecker::storedChanged, this, [this] { RefreshIfShowing(true); });
}

void LevelCheckPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Changes were ignored while hidden, so the list is rebuilt before anyone hears that it is
    // shown.
    Refresh();
    emit shownChanged(true);
}

void LevelCheckPanel::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    emit shownChanged(false);
}

void LevelCheckPanel::RefreshIfShowing(bool allLevels) {
    // The stored levels are read only while they are listed.
    if (isVisible() && AllLevels->isChecked() == allLevels) Refresh();
}

void LevelCheckPanel::Refresh() {
    // The keyboard stays on the same row, as far as there is one.
    const QModelIndex current = List->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    const int parentRow = current.isValid() && current.parent().isValid() ? current.parent().row() : -1;

    List->clear();
    listed_.clear();
    List->setRootIsDecorated(AllLevels->isChecked());
    if (AllLevels->isChecked())
        ListStoredLevels();
    else
        ListCanvasLevel();

    // An empty list has no row to restore.
    if (List->topLevelItemCount() == 0) return;
    QTreeWidgetItem* restored = nullptr;
    if (parentRow >= 0) {
        // Numbers are clamped to the new list: e.g. child 5 of group 2 becomes child 2 of group 1
        // when two groups of three findings remain.
        QTreeWidgetItem* group = List->topLevelItem(std::min(parentRow, List->topLevelItemCount() - 1));
        // After a switch to the flat view the top-level rows have no children, so the row at the
        // old group's number is chosen.
        restored = group->childCount() > 0 ? group->child(std::min(row, group->childCount() - 1)) : group;
    } else {
        // After a switch to the grouped view the old flat row number picks a group.
        restored = List->topLevelItem(std::min(row, List->topLevelItemCount() - 1));
    }
    List->setCurrentItem(restored);
}

void LevelCheckPanel::ListCanvasLevel() {
    if (!checker_.HasCanvasLevel()) {
        Summary->setText(QStringLiteral("No level on the canvas yet: read one, or press Blank Level."));
        return;
    }
    listed_ = checker_.CanvasFindings();
    for (const Finding& finding : listed_) List->addTopLevelItem(FindingRow(finding, nullptr));
    QString text = QStringLiteral("Level %1 on the canvas: %2.").arg(model_.ShownLevel()).arg(CountText(CountFindings(listed_)));
    // The hint appears only when there is a finding to choose.
    if (!listed_.empty()) text += QStringLiteral(" Double-click a finding, or press Enter, to put the cursor on its cell.");
    Summary->setText(text);
}

void LevelCheckPanel::ListStoredLevels() {
    Result<std::vector<Finding>> found = checker_.StoredFindings();
    if (!found.ok()) {
        Summary->setText(found.error().message);
        return;
    }
    listed_ = std::move(found).value();
    // std::map orders the groups by level number; inside a group the findings keep the checker's
    // order.
    std::map<int, std::vector<const Finding*>> byLevel;
    for (const Finding& finding : listed_) byLevel[finding.level].push_back(&finding);
    for (const auto& [level, findings] : byLevel) {
        FindingCount count;
        // Any severity other than Error counts as a warning.
        for (const Finding* finding : findings) ++(finding->severity == Severity::Error ? count.errors : count.warnings);
        auto* group = new QTreeWidgetItem(List);
        group->setText(SeverityColumn, QStringLiteral("Level %1: %2").arg(level).arg(CountText(count)));
        // The group row carries its level but no cell, so choosing it emits levelChosen without a
        // cell.
        group->setData(SeverityColumn, kLevelRole, level);
        // Spanning all columns keeps the group's text from being cut off by the narrow severity
        // column.
        group->setFirstColumnSpanned(true);
        for (const Finding* finding : findings) FindingRow(*finding, group);
        group->setExpanded(true);
    }
    Summary->setText(QStringLiteral("The %1 levels in the ROM: %2 in %3. Double-click a level or a finding, or press "
                                    "Enter, to read that level.")
                         .arg(kLevelCount)
                         .arg(CountText(CountFindings(listed_)))
                         .arg(byLevel.size() == 1 ? QStringLiteral("1 level") : QStringLiteral("%1 levels").arg(byLevel.size())));
}

QTreeWidgetItem* LevelCheckPanel::FindingRow(const Finding& finding, QTreeWidgetItem* group) {
    // Without a group the item is created without a parent, and the caller adds it as a top-level
    // row.
    auto* item = group ? new QTreeWidgetItem(group) : new QTreeWidgetItem();
    const bool error = finding.severity == Severity::Error;
    item->setIcon(SeverityColumn, style()->standardIcon(error ? QStyle::SP_MessageBoxCritical : QStyle::SP_MessageBoxWarning));
    item->setText(SeverityColumn, Capitalised(SeverityName(finding.severity)));
    item->setText(CellColumn, CellText(finding));
    item->setText(MessageColumn, finding.message);
    item->setToolTip(MessageColumn, finding.message);
    item->setText(RuleColumn, finding.rule);
    item->setData(SeverityColumn, kLevelRole, finding.level);
    // Rows without a cell lack kCellRole, so Choose reads an invalid variant and passes no point.
    if (finding.cell) item->setData(SeverityColumn, kCellRole, *finding.cell);
    // A screen reader reads the row as one sentence.
    item->setData(SeverityColumn, Qt::AccessibleTextRole,
                  QStringLiteral("%1%2: %3")
                      .arg(Capitalised(SeverityName(finding.severity)),
                           finding.cell ? QStringLiteral(" at ") + CellText(finding) : QString(), finding.message));
    return item;
}

void LevelCheckPanel::Choose(QTreeWidgetItem* item) {
    if (!item) return;
    const QVariant cell = item->data(SeverityColumn, kCellRole);
    const std::optional<QPoint> point = cell.isValid() ? std::optional<QPoint>(cell.toPoint()) : std::nullopt;
    // With All Levels ticked any chosen row asks for its level, with the cell when it has one; in
    // the canvas view only a row with a cell emits anything.
    if (AllLevels->isChecked()) {
        emit levelChosen(item->data(SeverityColumn, kLevelRole).toInt(), point);
    } else if (point) {
        emit cellChosen(*point);
    }
}

bool LevelCheckPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == List && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return and keypad Enter are consumed; any other key goes on to the tree's own handling.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Choose(List->currentItem());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace mossgrove
