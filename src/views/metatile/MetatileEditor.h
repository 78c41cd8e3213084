#pragma once
// The metatile editor: load the four tile numbers of the current metatile,
// change them with a live doubled preview, and save them into the ROM.

#include <QObject>
#include <array>
#include <cstdint>

class QLabel;
class QPushButton;
class QScrollBar;

namespace mossgrove {

class EditorModel;
class PictureBox;
class ViewHost;

class MetatileEditor : public QObject {
    Q_OBJECT
public:
    MetatileEditor(EditorModel& model, ViewHost& host, QWidget* client);

    std::array<QScrollBar*, 4> HStsa{};  // top-left, top-right, bottom-left, bottom-right
    std::array<QLabel*, 4> lblTSA{};
    PictureBox* PicTSAEdit;
    QPushButton* CMDTsaEdit;
    QPushButton* CMDSaveTSA;
    // How many cells of how many levels hold the current metatile, as stored in the ROM.
    QLabel* lblTSAUsage;

    void CMDTsaEdit_Click();
    void CMDSaveTSA_Click();
    // quarter 0..3: the change handler of HStsa1..HStsa4.
    void HStsa_Change(int quarter);
    // Renders the preview from the four selectors.
    void UpdTSAEdit();
    // Writes the selectors into the ROM and renders the preview. false when the write failed (reported).
    bool SaveTSAEdit();
    // Counts the current metatile's cells in the stored maps; empty without a ROM.
    void ShowUsage();
    // ShowUsage once control is back in the event loop: the several signals of
    // one edit (a write, the graphics, the tile selected again) read the maps once.
    void ScheduleUsage();
    // Shows or hides every control of the editor (the window's Advanced View).
    void SetShown(bool shown);

private:
    // Puts the selectors, their labels and the preview on `entry` (after an undo or redo).
    void ShowEntry(const std::array<std::uint8_t, 4>& entry);
    bool RenderPreview(const std::array<std::uint8_t, 4>& quadTiles);

    EditorModel& model_;
    ViewHost& host_;
    // Set by a preview render whose pattern read failed, so callers up the
    // nested change handlers stop instead of reporting the same failure again.
    bool previewFailed_ = false;
    bool usageScheduled_ = false;
};

}  // namespace mossgrove
