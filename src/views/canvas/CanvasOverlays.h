#pragma once
// Drawn over the level canvas, never into its picture: a grid on the cell
// edges, each cell's metatile number in hex, an outline round every cell
// whose map byte in the ROM differs from the original (the oldest backup), and
// an outline just inside every cell the level check has a finding for.

#include "model/core/RomLayout.h"

#include <QColor>
#include <QObject>
#include <bitset>

class QPainter;

namespace mossgrove {

class EditorModel;
class OriginalChanges;
class PictureBox;

inline const QColor kGridColor(0, 0, 0, 112);
inline const QColor kChangedCellColor(255, 0, 255);
inline const QColor kProblemErrorColor(255, 0, 0);
inline const QColor kProblemWarningColor(255, 160, 0);
inline const QColor kTileNumberBack(0, 0, 0, 176);
inline const QColor kTileNumberText(255, 255, 255);
// The number's box in the cell's top-left corner, in canvas pixels.
inline constexpr int kTileNumberWidth = 11;
inline constexpr int kTileNumberHeight = 7;

class CanvasOverlays : public QObject {
    Q_OBJECT
public:
    CanvasOverlays(EditorModel& model, OriginalChanges& changes, PictureBox* canvas);

    void SetGrid(bool shown);
    void SetTileNumbers(bool shown);
    // Also starts or stops the comparison behind it.
    void SetShowChanges(bool shown);
    bool Grid() const { return grid_; }
    bool TileNumbers() const { return tileNumbers_; }
    bool ShowChanges() const { return showChanges_; }

    // The cells outlined now: those of the level last displayed that differ.
    std::bitset<kLevelMapSize> OutlinedCells() const { return showChanges_ ? changedCells_ : decltype(changedCells_){}; }

    // The cells with an error and those with only warnings, outlined while
    // problems are shown; the one who checks the level keeps them up to date.
    void SetShowProblems(bool shown);
    bool ShowProblems() const { return showProblems_; }
    void SetProblemCells(const std::bitset<kLevelMapSize>& errors, const std::bitset<kLevelMapSize>& warnings);
    // The cells outlined now for an error, and for warnings alone.
    std::bitset<kLevelMapSize> ErrorCells() const { return showProblems_ ? errorCells_ : decltype(errorCells_){}; }
    std::bitset<kLevelMapSize> WarningCells() const { return showProblems_ ? warningCells_ : decltype(warningCells_){}; }

private:
    void Paint(QPainter& painter) const;
    void FollowChanges();
    void Update();

    EditorModel& model_;
    OriginalChanges& changes_;
    PictureBox* canvas_;
    bool grid_ = false;
    bool tileNumbers_ = false;
    bool showChanges_ = false;
    bool showProblems_ = false;
    std::bitset<kLevelMapSize> errorCells_;
    std::bitset<kLevelMapSize> warningCells_;
    // The level the canvas showed at its last display: the selector's value then.
    int shownLevel_ = 0;
    std::bitset<kLevelMapSize> changedCells_;
};

}  // namespace mossgrove
