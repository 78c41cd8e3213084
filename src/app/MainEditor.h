#pragma once
// The editor's one working window. It owns the editor state, the open ROM, the
// off-screen images and the views; the views' behaviour lives with their data
// (canvas/, level/, metatile/), this class only builds the window and runs the
// start-up, the ROM open and close, the menus and the status line.

#include "model/core/EditorState.h"
#include "model/core/RomFile.h"
#include "model/graphics/TileGraphics.h"
#include "views/widgets/UserDialogs.h"

#include <QMainWindow>
#include <QPointer>
#include <memory>

class QAction;
class QLabel;
class QPlainTextEdit;

namespace mossgrove {

class AboutForm;
class LevelCanvas;
class LevelPanel;
class MetatileEditor;
class OpenSave;
class TileSelector;

inline constexpr int kClientWidth = 409;
inline constexpr int kClientHeight = 433;
inline constexpr int kCompactStatusY = 288;
inline constexpr int kAdvancedStatusY = 416;
inline constexpr int kStatusHeight = 17;

class MainEditor : public QMainWindow {
    Q_OBJECT
public:
    explicit MainEditor(UserDialogs& dialogs, QWidget* parent = nullptr);
    ~MainEditor() override;

    EditorState& State() { return state_; }
    RomFile& Rom() { return rom_; }
    TileGraphics& Graphics() { return graphics_; }
    UserDialogs& Dialogs() { return dialogs_; }
    QWidget* Client() const { return client_; }

    LevelCanvas& Canvas() { return *canvas_; }
    TileSelector& Tiles() { return *tiles_; }
    LevelPanel& Level() { return *level_; }
    MetatileEditor& Metatiles() { return *metatiles_; }

    // Status line and activity log.
    void SetStatus(const QString& text);
    QString Status() const;
    void AppendLog(const QString& text);
    QString ActivityLog() const;

    // Tells the user that a file access failed; the status line says so too.
    void ReportRomError(const RomError& error);

    // Start-up sequence; runs when the window is created and again on Close ROM.
    void Form_Load();
    void OpenRom();
    void CloseRom();
    void mnuCloseROM_Click();
    // Renders all metatiles and the tile palette. false when a read failed (already reported).
    bool LoadTileGraphics();
    void mnuDbgView_Click();
    void mnuAbout_Click();

    bool AdvancedView() const;
    OpenSave* FileChooser() const { return fileChooser_.get(); }
    QAction* Action(const QString& name) const;

signals:
    // Every text the status line is given, including those replaced before the next paint.
    void statusChanged(const QString& text);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
    void SetEditingEnabled(bool enabled);
    void SetClientHeight(int height);

    UserDialogs& dialogs_;
    EditorState state_;
    RomFile rom_;
    TileGraphics graphics_;
    std::unique_ptr<OpenSave> fileChooser_;

    QWidget* client_ = nullptr;
    QLabel* statusMan_ = nullptr;
    QPlainTextEdit* debugger_ = nullptr;
    QAction* mnuReloadGFX_ = nullptr;
    QAction* mnuDbgView_ = nullptr;
    QPointer<AboutForm> about_;
    QString log_ = QStringLiteral("DBG: ");

    LevelCanvas* canvas_ = nullptr;
    TileSelector* tiles_ = nullptr;
    LevelPanel* level_ = nullptr;
    MetatileEditor* metatiles_ = nullptr;
};

}  // namespace mossgrove
