#pragma once
// The "Backups" window: the open ROM's backups with when they were taken, their
// size and how many bytes differ from the ROM now. "Open Folder" shows the
// folder they are kept in, "Compare" asks for the Changes list against the
// chosen one, and "Restore..." writes its differing bytes back into the ROM
// as one step that can be undone, after a question. It follows every write.

#include <QUrl>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace mossgrove {

class EditorModel;
class ViewHost;

class BackupsWindow : public QWidget {
    Q_OBJECT
public:
    // The columns of the list; each item keeps its backup's path under kPathRole.
    enum Column { DateColumn, SizeColumn, DifferingColumn, NoteColumn };
    static constexpr int kPathRole = Qt::UserRole;

    BackupsWindow(EditorModel& model, ViewHost& host, QWidget* parent);

    QLabel* Summary;
    QTreeWidget* List;
    QPushButton* OpenFolder;
    QPushButton* Compare;
    QPushButton* Restore;

    // How a folder is shown to the user; the desktop's file manager by default.
    void SetFolderOpener(std::function<bool(const QUrl&)> opener) { openFolder_ = std::move(opener); }

    // Lists the backups again.
    void Refresh();

signals:
    // The Changes list should compare the ROM with this backup.
    void compareRequested(const QString& backupPath);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString ChosenBackup() const;
    QString Folder() const;
    void FollowChoice();
    void ShowFolder();
    void RestoreChosen();

    EditorModel& model_;
    ViewHost& host_;
    std::function<bool(const QUrl&)> openFolder_;
};

}  // namespace mossgrove
