#pragma once
// File > "Play Level" (F5): starts an emulator on a copy of the ROM whose
// level 1 is the level being edited; Edit > "Emulator..." chooses the
// emulator. The ROM file itself is only read.

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>

class QMenu;
class QWidget;

namespace mossgrove {

class EditorModel;
class LevelPanel;
class ViewHost;

class PlayLevel : public QObject {
    Q_OBJECT
public:
    PlayLevel(EditorModel& model, ViewHost& host, LevelPanel& panel, QObject* parent = nullptr);

    // Adds "Play Level" to `file` and "Emulator..." to `edit`.
    void AddMenuItems(QMenu* file, QMenu* edit);

    void Play();
    // Shows the emulator dialog without blocking; OK stores its command.
    void ChooseEmulator();
    QDialog* EmulatorDialog() const { return dialog_; }

    // The command chosen in the dialog; empty when none was.
    static QString StoredCommand();
    static void StoreCommand(const QString& command);
    // Where the copies to play are written: the user's cache folder, unless set.
    QString CopyFolder() const;
    void SetCopyFolder(const QString& folder) { copyFolder_ = folder; }

private:
    EditorModel& model_;
    ViewHost& host_;
    LevelPanel& panel_;
    QPointer<QDialog> dialog_;
    QString copyFolder_;
};

}  // namespace mossgrove
