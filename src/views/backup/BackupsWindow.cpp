/*
 * Lists the open ROM's backups in a tree and drives the three buttons from the chosen row. Refresh
 * rebuilds the whole list from SummarizeBackups when the window is shown and, while it is visible,
 * after each write, open or close of the session. The chosen row survives a rebuild through the
 * backup path stored under kPathRole, and FollowChoice resets the buttons at the end of every path
 * through Refresh. Compare only emits compareRequested with that path. Restore asks first,
 * restores through the model, and then reports to the log and the status bar.
 */
#include "views/backup/BackupsWindow.h"

#include "model/EditorModel.h"
#include "model/backup/BackupStore.h"
#include "model/backup/BackupSummary.h"
#include "views/widgets/ViewHost.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace mossgrove {

namespace {
// Paths are stored with forward slashes and converted only where the user reads them: in texts,
// tooltips and messages.
QString Native(const QString& path) { return QDir::toNativeSeparators(path); }
}  // namespace

BackupsWindow::BackupsWindow(EditorModel& model, ViewHost& host, QWidget* parent)
    : QWidget(parent, Qt::Window), model_(model), host_(host), openFolder_(&QDesktopServices::openUrl) {
    setObjectName(QStringLiteral("BackupsWindow"));
    setWindowTitle(QStringLiteral("Backups"));
    Summary = new QLabel(this);
    Summary->setObjectName(QStringLiteral("backupsSummary"));
    Summary->setWordWrap(true);
    Summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    List = new QTreeWidget(this);
    List->setObjectName(QStringLiteral("backupsList"));
    List->setRootIsDecorated(false);
    List->setHeaderLabels({QStringLiteral("Date"), QStringLiteral("Size"), QStringLiteral("Bytes differing"),
                           QStringLiteral("Note")});
    List->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    OpenFolder = new QPushButton(QStringLiteral("Open Folder"), this);
    OpenFolder->setObjectName(QStringLiteral("backupsOpenFolder"));
    Compare = new QPushButton(QStringLiteral("Compare"), this);
    Compare->setObjectName(QStringLiteral("backupsCompare"));
    Restore = new QPushButton(QStringLiteral("Restore..."), this);
    Restore->setObjectName(QStringLiteral("backupsRestore"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(OpenFolder);
    buttons->addStretch();
    buttons->addWidget(Compare);
    buttons->addWidget(Restore);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Summary);
    layout->addWidget(List);
    layout->addLayout(buttons);
    resize(520, 320);

    // Moving the current row, including to none after List->clear(), re-evaluates which buttons
    // are enabled.
    connect(List, &QTreeWidget::currentItemChanged, this, &BackupsWindow::FollowChoice);
    connect(OpenFolder, &QPushButton::clicked, this, &BackupsWindow::ShowFolder);
    connect(Compare, &QPushButton::clicked, this, [this] {
        // The emitted value is the path stored under kPathRole, not the date text the row shows;
        // nothing is emitted without a chosen row.
        if (const QString backup = ChosenBackup(); !backup.isEmpty()) emit compareRequested(backup);
    });
    connect(Restore, &QPushButton::clicked, this, &BackupsWindow::RestoreChosen);
    // A hidden window is not rebuilt on every write; showEvent brings it up to date when it
    // appears.
    const auto refreshIfShown = [this] {
        if (isVisible()) Refresh();
    };
    const RomSession& session = model_.Session();
    connect(&session, &RomSession::writeFinished, this, refreshIfShown);
    connect(&session, &RomSession::opened, this, refreshIfShown);
    connect(&session, &RomSession::closed, this, refreshIfShown);
    // Runs once at construction so the summary text and the disabled buttons match the session
    // from the start.
    Refresh();
}

void BackupsWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Refreshes after the base class has handled the event, catching up on writes, opens and
    // closes missed while hidden.
    Refresh();
}

QString BackupsWindow::Folder() const {
    const BackupStore* store = model_.Backups();
    // Empty without a backup store or without an open ROM; FollowChoice and Refresh treat an empty
    // result as there being no folder.
    return store && model_.Session().IsOpen() ? store->FolderFor(model_.Session().OpenPath()) : QString();
}

void BackupsWindow::Refresh() {
    // Read before clear() drops the current item; the row with the same path is made current again
    // below.
    const QString chosen = ChosenBackup();
    List->clear();
    const BackupStore* store = model_.Backups();
    const RomSession& session = model_.Session();
    // With no ROM or no store the list stays empty, and FollowChoice disables Compare and Restore
    // because no row is current.
    if (!session.IsOpen() || !store) {
        Summary->setText(session.IsOpen() ? QStringLiteral("Backups are off.") : QStringLiteral("No ROM is open."));
        FollowChoice();
        return;
    }
    const auto rom = model_.WholeRom();
    // When the ROM's bytes cannot be read, the error text replaces the summary and no backups are
    // listed.
    if (!rom.ok()) {
        Summary->setText(rom.error().message);
        FollowChoice();
        return;
    }
    const std::vector<BackupSummary> backups = SummarizeBackups(*store, session.OpenPath(), rom.value());
    const QLocale locale;
    for (const BackupSummary& backup : backups) {
        auto* item = new QTreeWidgetItem(List);
        item->setText(DateColumn, backup.taken.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        item->setText(SizeColumn, locale.toString(backup.size));
        // A negative count marks a backup whose bytes could not be read for the comparison.
        item->setText(DifferingColumn, backup.bytesDiffering < 0 ? QStringLiteral("cannot be read")
                                                                 : locale.toString(backup.bytesDiffering));
        // "the original" wins over the filed-by-name note when both flags are set; otherwise the
        // cell stays empty.
        item->setText(NoteColumn, backup.original          ? QStringLiteral("the original")
                                  : backup.filedByNameOnly ? QStringLiteral("filed by name only: may be another ROM's")
                                                           : QString());
        for (int column : {SizeColumn, DifferingColumn}) item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        // ChosenBackup reads the path back from the Date column under this role, so both must use
        // the same column.
        item->setData(DateColumn, kPathRole, backup.path);
        item->setToolTip(DateColumn, Native(backup.path));
        // If the previously chosen backup is gone, no row becomes current and the buttons that
        // need a choice stay disabled.
        if (backup.path == chosen) List->setCurrentItem(item);
    }
    Summary->setText(backups.empty()
                         ? QStringLiteral("No backups of %1 yet: one is made before its first write.")
                               .arg(Native(session.OpenPath()))
                         : QStringLiteral("Backups of %1, kept in %2:").arg(Native(session.OpenPath()), Native(Folder())));
    FollowChoice();
}

QString BackupsWindow::ChosenBackup() const {
    const QTreeWidgetItem* item = List->currentItem();
    return item ? item->data(DateColumn, kPathRole).toString() : QString();
}

void BackupsWindow::FollowChoice() {
    const bool chosen = !ChosenBackup().isEmpty();
    Compare->setEnabled(chosen);
    Restore->setEnabled(chosen);
    // Open Folder needs a ROM folder and either a chosen backup (whose own folder ShowFolder
    // opens) or an existing folder on disk. For example, with no backups yet and the folder never
    // created, the button is disabled.
    OpenFolder->setEnabled(!Folder().isEmpty() && (chosen || QFileInfo(Folder()).isDir()));
}

void BackupsWindow::ShowFolder() {
    // The chosen backup's folder (an old one may lie elsewhere), else the ROM's own.
    const QString backup = ChosenBackup();
    const QString folder = backup.isEmpty() ? Folder() : QFileInfo(backup).absolutePath();
    if (folder.isEmpty()) return;
    // A false result from the opener, such as the desktop refusing the URL, is reported in an
    // error dialog.
    if (!openFolder_(QUrl::fromLocalFile(folder)))
        host_.Dialogs().ShowMessage(this, QStringLiteral("The folder %1 could not be shown.").arg(Native(folder)),
                                    QStringLiteral("Error"), MessageIcon::Error);
}

void BackupsWindow::RestoreChosen() {
    const QString backup = ChosenBackup();
    // Nothing happens without a chosen row or once the ROM has been closed.
    if (backup.isEmpty() || !model_.Session().IsOpen()) return;
    // The time is formatted the same way as the Date column, so the question and the final message
    // match the list.
    const QString taken = BackupStore::TakenAt(backup).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Answering no leaves the ROM untouched.
    if (!host_.Dialogs().AskYesNo(this,
                                  QStringLiteral("Restore the ROM %1 to the backup of %2?\n\nEvery byte that differs "
                                                 "from the backup is written back. The ROM as it is now is backed up "
                                                 "first, and Edit > Undo takes the restore back.")
                                      .arg(Native(model_.Session().OpenPath()), taken),
                                  QStringLiteral("Restore Backup")))
        return;
    const auto outcome = model_.RestoreBackup(backup);
    // A failed restore is handed to the host's error reporting, and no log line or status is
    // written.
    if (!outcome.ok()) {
        host_.ReportError(outcome.error());
        return;
    }
    const qint64 changed = outcome->bytesChanged;
    // A count of 0 means every byte already matched the backup.
    const QString text = changed == 0
                             ? QStringLiteral("The ROM holds the backup's bytes already: nothing written.")
                             : QStringLiteral("Restored %1 bytes from the backup of %2.").arg(changed).arg(taken);
    // The log line also names the backup file used.
    host_.AppendLog(text + QStringLiteral(" ") + Native(backup) + QStringLiteral(" "));
    host_.SetStatus(text);
}

}  // namespace mossgrove
