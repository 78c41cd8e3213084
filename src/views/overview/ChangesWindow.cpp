/*
 * Fills a summary label and a list from OriginalChanges and turns a double-click on a level item
 * into levelChosen. The window asks OriginalChanges to watch only while it is shown: showEvent
 * calls Watch(this, true) and hideEvent Watch(this, false). Every changed signal rebuilds the list
 * from scratch in ShowChanges, which checks for no open ROM, then an error, then no stored copy to
 * compare with, before listing levels, metatile entries and other bytes.
 */
#include "views/overview/ChangesWindow.h"

#include "model/EditorModel.h"
#include "model/changes/OriginalChanges.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace mossgrove {

ChangesWindow::ChangesWindow(EditorModel& model, OriginalChanges& changes, QWidget* parent)
    : QWidget(parent, Qt::Window), model_(model), changes_(changes) {
    setObjectName(QStringLiteral("ChangesWindow"));
    setWindowTitle(QStringLiteral("Changes"));
    Summary = new QLabel(this);
    Summary->setObjectName(QStringLiteral("changesSummary"));
    Summary->setWordWrap(true);
    List = new QListWidget(this);
    List->setObjectName(QStringLiteral("changesList"));
    List->setAccessibleName(tr("Changes"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Summary);
    layout->addWidget(List);
    resize(280, 320);

    connect(List, &QListWidget::itemDoubleClicked, this, &ChangesWindow::ReadLevelOf);
    // The first ShowChanges runs straight away, so the window has a summary before any changed
    // signal arrives.
    connect(&changes_, &OriginalChanges::changed, this, &ChangesWindow::ShowChanges);
    ShowChanges();
}

void ChangesWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    changes_.Watch(this, true);
}

void ChangesWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    changes_.Watch(this, false);
}

// Clearing first means each early return below leaves an empty list under its summary.
void ChangesWindow::ShowChanges() {
    List->clear();
    if (!model_.Session().IsOpen()) {
        Summary->setText(QStringLiteral("No ROM is open."));
        return;
    }
    // An error outranks a missing copy: it is shown even when HasOriginal would also be false.
    if (!changes_.Error().isEmpty()) {
        Summary->setText(changes_.Error());
        return;
    }
    if (!changes_.HasOriginal()) {
        // An empty reason falls back to the generic text, so the summary is never blank here.
        Summary->setText(changes_.NoOriginalReason().isEmpty()
                             ? QStringLiteral("No backup of this ROM yet, so nothing differs from the original.")
                             : changes_.NoOriginalReason());
        return;
    }
    const RomChanges& changes = changes_.Changes();
    // WithOriginal picks the wording only; the path shown is OriginalPath in both cases.
    const QString basis = changes_.WithOriginal() ? QStringLiteral("the original") : QStringLiteral("the backup");
    Summary->setText(changes.Any() ? QStringLiteral("Differs from %1 %2:").arg(basis, changes_.OriginalPath())
                                   : QStringLiteral("Nothing differs from %1 %2.").arg(basis, changes_.OriginalPath()));
    for (int level : changes.levels) {
        auto* item = new QListWidgetItem(QStringLiteral("Level %1").arg(level), List);
        item->setData(kLevelRole, level);
    }
    for (int entry : changes.metatileEntries) {
        auto* item = new QListWidgetItem(QStringLiteral("Metatile entry %1").arg(entry), List);
        // Non-level items carry 0, which ReadLevelOf ignores, so double-clicking them reads
        // nothing.
        item->setData(kLevelRole, 0);
    }
    if (changes.otherBytes) {
        auto* item = new QListWidgetItem(QStringLiteral("Other bytes"), List);
        item->setData(kLevelRole, 0);
    }
}

void ChangesWindow::ReadLevelOf(QListWidgetItem* item) {
    const int level = item->data(kLevelRole).toInt();
    // Only positive numbers are emitted; 0 marks an item that is not a level.
    if (level > 0) emit levelChosen(level);
}

}  // namespace mossgrove
