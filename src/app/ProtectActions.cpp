/*
 * Wires the ROM-protection menu items to the editor model. Each action checks that a session is
 * open, calls one model operation (CreatePatch, FixChecksums or ReadChecksums) and turns its
 * result into a log entry and a status line through the view host, or into an error. The three
 * actions' enabled state follows the session's opened and closed signals. The Backups window is
 * made on first show and held in a QPointer, so if it is ever deleted the pointer reads null and
 * the next show makes a new one.
 */
#include "app/ProtectActions.h"

#include "model/EditorModel.h"
#include "views/widgets/ViewHost.h"
#include "model/backup/BackupStore.h"
#include "model/patch/PatchMaker.h"
#include "views/backup/BackupsWindow.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QTimer>

namespace mossgrove {

namespace {

// Two filters joined by ";;"; CreatePatch preselects the first section, the Game Boy ROMs filter.
const QString kRomFilters = QStringLiteral("Game Boy ROMs (*.gb *.gbc);;All Files (*)");
const QString kBpsFilter = QStringLiteral("BPS patch (*.bps)");
const QString kIpsFilter = QStringLiteral("IPS patch (*.ips)");

// A dollar sign and hex padded with zeros to `digits`, upper-cased as a whole: Hex(0x3c, 2) gives
// "$3C" and Hex(0x1a, 4) gives "$001A".
QString Hex(unsigned value, int digits) {
    return QStringLiteral("$%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

}  // namespace

ProtectActions::ProtectActions(EditorModel& model, ViewHost& host, QMenu* fileMenu, QAction* exitAction,
                               QMenu* editMenu, QObject* parent)
    : QObject(parent), model_(model), host_(host) {
    setObjectName(QStringLiteral("protectActions"));

    createPatch_ = new QAction(QStringLiteral("Create Patch..."), this);
    fileMenu->insertAction(exitAction, createPatch_);
    connect(createPatch_, &QAction::triggered, this, &ProtectActions::CreatePatch);

    backups_ = new QAction(QStringLiteral("Backups..."), this);
    fileMenu->insertAction(exitAction, backups_);
    connect(backups_, &QAction::triggered, this, &ProtectActions::ShowBackups);

    fixChecksums_ = new QAction(QStringLiteral("Fix Checksums"), this);
    editMenu->addAction(fixChecksums_);
    connect(fixChecksums_, &QAction::triggered, this, &ProtectActions::FixChecksums);

    // Shared by both session signals and run once right away, so the three actions start disabled
    // when no ROM is open yet.
    const auto follow = [this] {
        createPatch_->setEnabled(model_.Session().IsOpen());
        fixChecksums_->setEnabled(model_.Session().IsOpen());
        backups_->setEnabled(model_.Session().IsOpen());
    };
    connect(&model_.Session(), &RomSession::opened, this, follow);
    connect(&model_.Session(), &RomSession::closed, this, follow);
    follow();

    // backupTaken is emitted from inside a model write, so NoteBackup runs before that write
    // reports anything itself.
    connect(&model, &EditorModel::backupTaken, this, &ProtectActions::NoteBackup);
}

void ProtectActions::NoteBackup(const QString& path) {
    // Taken inside the write, before its first byte: the write's own texts follow this one.
    host_.AppendLog(QStringLiteral("Backup made: %1. ").arg(Native(path)));
    host_.SetStatus(QStringLiteral("Backup made: %1").arg(Native(path)));
    // Once the action that wrote is over, its last text stays first and the backup's place ends the line.
    QTimer::singleShot(0, this, [this, path] {
        host_.SetStatus(QStringLiteral("%1 Backup: %2").arg(host_.Status(), Native(path)));
    });
}

BackupsWindow* ProtectActions::BackupsView() const { return backupsWindow_; }

void ProtectActions::ShowBackups() {
    // Made only once while it lives; its compareRequested is forwarded so listeners of this object
    // receive Compare from the window.
    if (!backupsWindow_) {
        backupsWindow_ = new BackupsWindow(model_, host_, host_.DialogParent());
        connect(backupsWindow_, &BackupsWindow::compareRequested, this, &ProtectActions::compareRequested);
    }
    backupsWindow_->show();
    backupsWindow_->raise();
    backupsWindow_->activateWindow();
}

QString ProtectActions::OriginalBackup() const {
    const BackupStore* backups = model_.Backups();
    // With no backup store there is nothing to offer; the empty path makes the chooser start in
    // the ROM's own folder.
    if (!backups) return {};
    const BackupStore::Original original = backups->OriginalOf(model_.Session().OpenPath());
    // Another file's backup is never offered as this one's original; say why none is.
    if (!original.problem.isEmpty()) {
        host_.AppendLog(original.problem + QStringLiteral(" "));
        host_.SetStatus(QStringLiteral("No backup of this ROM file to offer as the original."));
    }
    return original.path;
}

void ProtectActions::CreatePatch() {
    if (!model_.Session().IsOpen()) return;
    const QString romPath = model_.Session().OpenPath();
    const QString romFolder = QFileInfo(romPath).absolutePath();
    UserDialogs& dialogs = host_.Dialogs();

    FileRequest originalRequest;
    originalRequest.title = QStringLiteral("Create Patch: choose the original ROM");
    originalRequest.filters = kRomFilters;
    // section(";;", 0, 0) keeps only the text before the first ";;", so the ROM filter is the one
    // preselected.
    originalRequest.selectedFilter = kRomFilters.section(QStringLiteral(";;"), 0, 0);
    // The first backup is the ROM as it was before Mossgrove first changed it.
    const QString oldest = OriginalBackup();
    originalRequest.startDirectory = oldest.isEmpty() ? romFolder : QFileInfo(oldest).absolutePath();
    originalRequest.presetName = oldest;
    const std::optional<FileChoice> original = dialogs.ChooseOpenFile(host_.DialogParent(), originalRequest);
    // A cancelled dialog or a blank path ends the action with no message and nothing written.
    if (!original || original->path.trimmed().isEmpty()) return;

    FileRequest patchRequest;
    patchRequest.title = QStringLiteral("Create Patch...");
    patchRequest.filters = kBpsFilter + QStringLiteral(";;") + kIpsFilter;
    patchRequest.selectedFilter = kBpsFilter;
    patchRequest.startDirectory = romFolder;
    // No extension, so the filter the user picks decides the format.
    patchRequest.presetName = QDir(romFolder).filePath(QFileInfo(romPath).completeBaseName());
    const std::optional<FileChoice> chosen = dialogs.ChooseSaveFile(host_.DialogParent(), patchRequest);
    if (!chosen || chosen->path.trimmed().isEmpty()) return;

    // The filter the user ended on picks the format, which ResolvePatchTarget combines with the
    // trimmed path to give the final target.
    const patch::PatchTarget target =
        patch::ResolvePatchTarget(chosen->path.trimmed(), patch::PatchFormatForFilter(chosen->selectedFilter));
    const auto made = model_.CreatePatch(original->path.trimmed(), target);
    // On failure the status line says no patch was made and the model's message is shown in an
    // error box.
    if (!made.ok()) {
        host_.SetStatus(QStringLiteral("No patch created."));
        dialogs.ShowMessage(host_.DialogParent(), made.error().message, QStringLiteral("Error"), MessageIcon::Error);
        return;
    }
    host_.AppendLog(QStringLiteral("Patch created: %1 (%2, %3 bytes) from %4. ")
                          .arg(Native(made->path), patch::PatchFormatName(made->format))
                          .arg(made->size)
                          .arg(Native(original->path.trimmed())));
    host_.SetStatus(QStringLiteral("Patch created: %1").arg(Native(made->path)));
}

void ProtectActions::FixChecksums() {
    if (!model_.Session().IsOpen()) return;
    const auto outcome = model_.FixChecksums();
    if (!outcome.ok()) {
        host_.ReportError(outcome.error());
        return;
    }
    const EditorModel::ChecksumFix& fix = outcome.value();
    // written is false when the stored checksums already match; only the stored values from before
    // are logged.
    if (!fix.written) {
        host_.AppendLog(QStringLiteral("Checksums are right: header %1, global %2. ")
                              .arg(Hex(fix.before.storedHeader, 2), Hex(fix.before.storedGlobal, 4)));
        host_.SetStatus(QStringLiteral("Checksums are right: nothing written."));
        return;
    }
    // bytes[0] is the new header checksum; bytes[1] and bytes[2] make up the global checksum, high
    // byte first, so 0x12 and 0x34 give $1234.
    host_.AppendLog(QStringLiteral("Fixed checksums: header %1 -> %2, global %3 -> %4. ")
                          .arg(Hex(fix.before.storedHeader, 2), Hex(fix.bytes[0], 2), Hex(fix.before.storedGlobal, 4),
                               Hex(static_cast<unsigned>(fix.bytes[1] << 8 | fix.bytes[2]), 4)));
    host_.SetStatus(QStringLiteral("Checksums fixed."));
}

void ProtectActions::NoteChecksumsAfterOpen() {
    const auto report = model_.ReadChecksums();
    if (!report.ok()) {
        host_.ReportError(report.error());
        return;
    }
    const patch::ChecksumReport& checksums = report.value();
    // Only the header checksum is reported here; a correct one produces no text at all.
    if (checksums.headerOk()) return;
    host_.AppendLog(QStringLiteral("Wrong header checksum: %1 stored, %2 expected; a Game Boy will not start "
                                     "this ROM. ")
                          .arg(Hex(checksums.storedHeader, 2), Hex(checksums.computedHeader, 2)));
    host_.SetStatus(QStringLiteral("Wrong header checksum: a Game Boy will not start it (Edit > Fix Checksums)."));
}

}  // namespace mossgrove
