/*
 * Lists every cell of the stored maps of the open ROM that holds the current metatile, which is
 * the low 8 bits of the current tile. Refresh rebuilds the list from scratch. It runs on each
 * show, and also, only while the window is visible, when the current tile changes, after a write,
 * and when a ROM is opened or closed. Each item carries its level and cell in two item data roles.
 * A double-click reads those roles back and emits cellChosen.
 */
#include "views/tileart/FindMetatileWindow.h"

#include "model/EditorModel.h"
#include "model/tileart/MetatileUsage.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace mossgrove {

FindMetatileWindow::FindMetatileWindow(EditorModel& model, QWidget* parent)
    : QWidget(parent, Qt::Window), model_(model) {
    setObjectName(QStringLiteral("FindMetatileWindow"));
    setWindowTitle(QStringLiteral("Find Metatile"));
    Summary = new QLabel(this);
    Summary->setObjectName(QStringLiteral("findSummary"));
    Summary->setWordWrap(true);
    List = new QListWidget(this);
    List->setObjectName(QStringLiteral("findList"));
    List->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Summary);
    layout->addWidget(List);
    resize(320, 360);

    connect(List, &QListWidget::itemDoubleClicked, this, &FindMetatileWindow::Choose);
    // These signals go through RefreshIfShown, so a hidden window reads nothing; showEvent catches
    // up when the window appears.
    connect(&model_, &EditorModel::tileSelected, this, &FindMetatileWindow::RefreshIfShown);
    connect(&model_.Session(), &RomSession::writeFinished, this, &FindMetatileWindow::RefreshIfShown);
    connect(&model_.Session(), &RomSession::opened, this, &FindMetatileWindow::RefreshIfShown);
    connect(&model_.Session(), &RomSession::closed, this, &FindMetatileWindow::RefreshIfShown);
}

void FindMetatileWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Refresh();
}

void FindMetatileWindow::RefreshIfShown() {
    if (isVisible()) Refresh();
}

void FindMetatileWindow::Refresh() {
    // Cleared first, so both early returns below leave an empty list under their message.
    List->clear();
    // The mask keeps the value in 0..255, the index used into the usage table below.
    const int metatile = model_.CurrentTile() & 0xFF;
    if (!model_.Session().IsOpen()) {
        Summary->setText(QStringLiteral("No ROM is open."));
        return;
    }
    const auto stored = model_.StoredMaps();
    if (!stored.ok()) {
        Summary->setText(stored.error().message);
        return;
    }
    const std::vector<std::uint8_t>& maps = stored.value();
    // CountMetatileUsage gives one entry per metatile; this takes the current one's cell and level
    // totals for the summary line.
    const MetatileUsage usage = CountMetatileUsage(maps)[std::size_t(metatile)];
    Summary->setText(QStringLiteral("Metatile %1: %2. Double-click a cell to read its level.")
                         .arg(metatile)
                         .arg(UsageText(usage).toLower()));
    for (const CellRef& ref : FindMetatile(maps, metatile)) {
        // The cell index runs row by row, so the division gives the row and the remainder gives
        // the column.
        auto* item = new QListWidgetItem(QStringLiteral("Level %1, row %2, column %3")
                                             .arg(ref.level)
                                             .arg(ref.cell / kLevelColumns)
                                             .arg(ref.cell % kLevelColumns),
                                         List);
        // Choose reads these two roles back to emit cellChosen.
        item->setData(kLevelRole, ref.level);
        item->setData(kCellRole, ref.cell);
    }
}

void FindMetatileWindow::Choose(QListWidgetItem* item) {
    const int level = item->data(kLevelRole).toInt();
    const int cell = item->data(kCellRole).toInt();
    emit cellChosen(level, cell);
}

}  // namespace mossgrove
