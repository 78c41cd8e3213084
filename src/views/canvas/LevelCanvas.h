#pragma once
// The level canvas: the 9x8 map drawn from the metatile strip with the sprites
// on top. The pointer and the keyboard reach the current tool in cells; a
// right press picks a metatile with every tool, and a right drag captures a
// block of cells as the brush's stamp.

#include "model/canvas/GridGeometry.h"
#include "model/level/Stamp.h"
#include "views/canvas/CanvasTool.h"

#include <QObject>
#include <QPointF>
#include <QRect>
#include <memory>
#include <optional>

class QCheckBox;
class QKeyEvent;
class QPushButton;

namespace mossgrove {

class EditorModel;
class PictureBox;
class ViewHost;

class LevelCanvas : public QObject {
    Q_OBJECT
public:
    LevelCanvas(EditorModel& model, ViewHost& host, QWidget* client);
    ~LevelCanvas() override;

    PictureBox* PicEditor;
    QPushButton* CMDBlankLevel;
    QPushButton* CMDrefresh;
    QCheckBox* DrawSprites;

    EditorModel& Model() { return model_; }
    ViewHost& Host() { return host_; }

    // Repaints every cell from the strip, then the sprites when "Draw Sprites" is ticked.
    void DisplayLevel();
    // Clears the map in memory and paints the built-in blank floor; writes nothing.
    void BlankLevel();

    void CMDrefresh_Click();
    void CMDBlankLevel_Click();
    void PicEditor_MouseDown(Qt::MouseButton button, QPointF position);
    void PicEditor_MouseMove(QPointF position);
    void PicEditor_MouseUp();

    // The canvas's cells on the picture as it is shown now (zoom included).
    GridGeometry Geometry() const;
    // From a left press with the brush to the next release or right press.
    bool Painting() const { return tool_->InGesture(); }

    ToolKind Tool() const;
    void SetTool(ToolKind kind);

    // The selected cells as a rectangle of columns and rows; empty when none.
    QRect Selection() const { return selection_; }
    void SetSelection(QRect cells);
    // From the anchor cell (kept while extending) to `cell`.
    void SelectTo(QPoint anchor, QPoint cell);
    void ExtendSelectionTo(QPoint cell);
    void ClearSelection() { SetSelection({}); }
    void SelectAll() { SetSelection(GridGeometry::LevelCanvas().Bounds()); }
    // The selected cells, or the whole level without a selection.
    Stamp SelectedCells() const;

    // The keyboard's cell; outlined while the canvas has focus after a key moved it.
    QPoint CursorCell() const { return cursor_; }
    bool CursorShown() const;
    // A right press: the metatile under `cell` becomes the current tile.
    void PickAt(QPoint cell);
    // Puts the keyboard's cell on `cell` and shows it, as if the arrow keys had
    // led there (a list of cells points at one this way).
    void PlaceCursor(QPoint cell);
    // Runs the current tool at the cursor, as Space does.
    void ApplyAtCursor(Qt::KeyboardModifiers modifiers);
    // A left click on `input`'s cell, press and release.
    void ClickAt(const CellInput& input);
    // The cell the pointer hovers over, or the keyboard's while it is shown; none off the grid.
    std::optional<QPoint> PointerCell() const;
    // A right drag is capturing cells for the stamp.
    bool Capturing() const { return capture_.has_value(); }

    // The header whose positions the sprites are drawn at: the one last read
    // or written, or the panel's while characters are being moved.
    LevelHeader ShownHeader() const;
    // Draws the level again without a word in the status line or the log.
    void Redraw();
    // Repaints the canvas widget (its marks changed).
    void UpdateMarks();

signals:
    void toolChanged(mossgrove::ToolKind kind);
    void selectionChanged(QRect cells);
    void cursorMoved(QPoint cell);

private:
    CellInput InputAt(QPointF position, Qt::MouseButton button) const;
    void ShowChangedCells(const LevelCells& cells);
    void ShowBlankFloor();
    // Close ROM: cancels what the tool was doing, the selection and a stamp of several cells.
    void DropPendingEdits();
    bool KeyPressed(const QKeyEvent& event);
    void MoveCursor(QPoint step, bool extend);
    void PaintMarks(QPainter& painter) const;

    EditorModel& model_;
    ViewHost& host_;
    ToolKind toolKind_;
    std::unique_ptr<CanvasTool> tool_;
    Qt::MouseButtons held_;
    // A right drag: the cell it started at and the one under the pointer.
    std::optional<QRect> capture_;
    QPoint captureStart_;
    QRect selection_;
    QPoint selectionAnchor_;
    QPoint cursor_;
    bool cursorUsed_ = false;
    QPoint hover_{-1, -1};
};

}  // namespace mossgrove
