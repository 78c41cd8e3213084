#pragma once
// What keeps a ROM safe to edit and to share: the backup before the first write
// named in the log and the status line, File > "Create Patch...", the note of a
// wrong header checksum when a ROM opens and Edit > "Fix Checksums".

#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QMenu;

namespace mossgrove {

class BackupsWindow;
class EditorModel;
class ViewHost;

class ProtectActions : public QObject {
    Q_OBJECT
public:
    // Puts "Create Patch..." and "Backups..." before "Exit" in the File menu and
    // "Fix Checksums" at the end of the Edit menu; they are enabled only while a ROM is open.
    ProtectActions(EditorModel& model, ViewHost& host, QMenu* fileMenu, QAction* exitAction, QMenu* editMenu,
                   QObject* parent);

    QAction* CreatePatchAction() const { return createPatch_; }
    QAction* BackupsAction() const { return backups_; }
    // The Backups window, once the menu has shown it; null before.
    BackupsWindow* BackupsView() const;
    void ShowBackups();
    QAction* FixChecksumsAction() const { return fixChecksums_; }

    // Asks for the original ROM and the patch file, then writes the patch.
    void CreatePatch();
    void FixChecksums();
    // Runs once a ROM is open and its graphics are loaded: notes a wrong header
    // checksum, since a Game Boy will not start such a cartridge.
    void NoteChecksumsAfterOpen();

signals:
    // Backups > Compare: the Changes list against this backup.
    void compareRequested(const QString& backupPath);

private:
    // The backup before a session's first write goes into the log at once and,
    // once the write's own texts are shown, at the end of the status line.
    void NoteBackup(const QString& path);
    // Where the chooser for the original starts: the original backup of the open ROM, if any.
    QString OriginalBackup() const;

    EditorModel& model_;
    ViewHost& host_;
    QAction* createPatch_ = nullptr;
    QAction* fixChecksums_ = nullptr;
    QAction* backups_ = nullptr;
    QPointer<BackupsWindow> backupsWindow_;
};

}  // namespace mossgrove
