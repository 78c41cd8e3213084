/*
 * Owns the level picture box and its buttons. It turns pointer and key events into cells for the
 * current tool and keeps the canvas's own state: the selection with its anchor, the keyboard
 * cursor, the hover cell and the right-button capture. Right presses are handled here for every
 * tool: they pick the metatile and start a capture that becomes the stamp on release if it spans
 * several cells. Redraw renders the whole level, while an open stroke only copies its changed
 * cells. Tools come from the CanvasTools table and are replaced whole by SetTool.
 */
#include "views/canvas/LevelCanvas.h"

#include "model/EditorModel.h"
#include "model/canvas/LevelRenderer.h"
#include "views/canvas/CanvasMarks.h"
#include "views/canvas/CanvasTools.h"
#include "views/widgets/Controls.h"
#include "views/widgets/PictureBox.h"
#include "views/widgets/ViewHost.h"

#include <QKeyEvent>
#include <initializer_list>

namespace mossgrove {

namespace {
const QColor kLevelButtonBack(255, 192, 192);

// The rectangle covering two cells in any order, edges included: for (5,3) and (2,1) it runs from
// (2,1) to (5,3), 4x3 cells.
QRect Spanning(QPoint a, QPoint b) {
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

// A header position the panel describes; anything that is not a number lies off the grid.
std::uint8_t PanelPosition(const std::string& text) {
    // Text that does not parse gives kNoSetting, which the renderer receives like any other header
    // byte.
    const ByteText parsed = ParseByteText(text);
    return parsed.ok() ? parsed.value : kNoSetting;
}
}  // namespace

LevelCanvas::LevelCanvas(EditorModel& model, ViewHost& host, QWidget* client)
    : QObject(client),
      model_(model),
      host_(host),
      toolKind_(CanvasTools().front().kind),
      tool_(CanvasTools().front().make(*this)) {
    PicEditor = new PictureBox(client, QStringLiteral("PicEditor"), QRect(8, 8, 145, 129), QColor(255, 128, 128));
    CMDBlankLevel = controls::Button(client, QStringLiteral("CMDBlankLevel"), QRect(160, 0, 121, 25),
                                     QStringLiteral("Blank Level"), kLevelButtonBack);
    CMDrefresh = controls::Button(client, QStringLiteral("CMDrefresh"), QRect(160, 96, 121, 25),
                                  QStringLiteral("Refresh Display"), kLevelButtonBack);
    DrawSprites = controls::CheckBox(client, QStringLiteral("DrawSprites"), QRect(160, 120, 121, 25),
                                     QStringLiteral("Draw Sprites"), kLevelButtonBack);
    PicEditor->setFocusPolicy(Qt::StrongFocus);
    PicEditor->setMouseTracking(true);  // a stamp shows where it would land
    PicEditor->setCursor(tool_->Cursor());
    // The canvas's own marks are drawn by PaintMarks, registered at level 1.
    PicEditor->SetOverlay([this](QPainter& painter) { PaintMarks(painter); }, 1);
    // Returning false leaves a key unhandled, for example Esc with nothing to cancel.
    PicEditor->SetKeyHandler([this](const QKeyEvent& event) { return KeyPressed(event); });
    PicEditor->DescribeSelf(QStringLiteral("Level canvas"), [this] {
        // The description reads the map at the keyboard cursor each time it is asked for.
        const int tile = model_.Document().Map()[static_cast<std::size_t>(CellIndex(cursor_.x(), cursor_.y()))];
        return QStringLiteral("Column %1, row %2: metatile %3").arg(cursor_.x()).arg(cursor_.y()).arg(tile);
    });
    connect(this, &LevelCanvas::cursorMoved, PicEditor, &PictureBox::AnnounceValue);

    connect(CMDBlankLevel, &QPushButton::clicked, this, &LevelCanvas::CMDBlankLevel_Click);
    connect(CMDrefresh, &QPushButton::clicked, this, &LevelCanvas::CMDrefresh_Click);
    // A change of the box's state, by the user or from code, counts as a click.
    connect(DrawSprites, &QCheckBox::toggled, this, &LevelCanvas::DisplayLevel);
    connect(PicEditor, &PictureBox::mousePressed, this, &LevelCanvas::PicEditor_MouseDown);
    connect(PicEditor, &PictureBox::mouseMoved, this, &LevelCanvas::PicEditor_MouseMove);
    connect(PicEditor, &PictureBox::mouseReleased, this, &LevelCanvas::PicEditor_MouseUp);

    // Without an open ROM every control is disabled, which is why closing drops any half-done edit
    // below.
    controls::FollowOpenRom(model_.Session(), this, [this](bool open) {
        for (QWidget* control : std::initializer_list<QWidget*>{DrawSprites, PicEditor, CMDBlankLevel, CMDrefresh})
            control->setEnabled(open);
    });
    connect(&model_.Session(), &RomSession::closed, this, &LevelCanvas::DropPendingEdits);
    connect(&model_, &EditorModel::displayRequested, this, &LevelCanvas::DisplayLevel);
    connect(&model_, &EditorModel::stampChanged, this, &LevelCanvas::UpdateMarks);
    connect(&model_.Document(), &LevelDocument::cellsChanged, this, &LevelCanvas::ShowChangedCells);
    connect(&model_.Document(), &LevelDocument::blanked, this, &LevelCanvas::ShowBlankFloor);
    connect(&model_.Document(), &LevelDocument::panelChanged, this, [this] {
        // Panel edits move the drawn sprites only for a tool that shows them at the panel's
        // positions.
        if (tool_->SpritesFollowPanel()) Redraw();
    });
}

LevelCanvas::~LevelCanvas() = default;

GridGeometry LevelCanvas::Geometry() const { return GridGeometry::LevelCanvas(PicEditor->Zoom()); }

LevelHeader LevelCanvas::ShownHeader() const {
    LevelHeader header = model_.Document().Header();
    // A copy of the header in which six position bytes are taken from the panel only while the
    // tool asks for it; the document's header is never changed.
    if (!tool_->SpritesFollowPanel()) return header;
    const PanelValues& panel = model_.Document().Panel();
    header[SnoopyX] = PanelPosition(panel.snoopyX);
    header[SnoopyY] = PanelPosition(panel.snoopyY);
    header[Ball1X] = PanelPosition(panel.ballX);
    header[Ball1Y] = PanelPosition(panel.ballY);
    header[Ball2X] = PanelPosition(panel.ball2X);
    header[Ball2Y] = PanelPosition(panel.ball2Y);
    return header;
}

void LevelCanvas::Redraw() {
    const LevelDocument& document = model_.Document();
    // The whole picture is rendered again, with the sprites as the checkbox says and the second
    // ball as the panel's ball count says.
    RenderLevel(model_.Graphics(), document.Map(), ShownHeader(),
                {DrawSprites->isChecked(), SecondBallShown(document.Panel().noOfBalls)}, PicEditor->Image());
    PicEditor->update();
}

void LevelCanvas::DisplayLevel() {
    host_.SetStatus(QStringLiteral("Displaying Level %1 ...").arg(model_.ShownLevel()));
    host_.AppendLog(QStringLiteral("Displaying level. "));
    Redraw();
    host_.SetStatus(QStringLiteral("Finished."));
    host_.AppendLog(QStringLiteral("Done. "));
}

void LevelCanvas::BlankLevel() { model_.BlankLevel(); }

void LevelCanvas::ShowBlankFloor() {
    // Paints only the empty floor instead of rendering the blanked map.
    RenderBlankFloor(model_.Graphics(), PicEditor->Image());
    PicEditor->update();
}

void LevelCanvas::ShowChangedCells(const LevelCells& cells) {
    // Outside a stroke a full Redraw keeps the sprites drawn above the changed cells.
    if (!model_.Document().InStroke()) {
        // A fill, paste or cut: the sprites stay on top.
        Redraw();
        return;
    }
    // A stroke paints over the sprites until the button is released, shown at once.
    const GridGeometry grid = GridGeometry::LevelCanvas();
    for (int index = 0; index < kLevelMapSize; ++index)
        if (cells[static_cast<std::size_t>(index)])
            model_.Graphics().CopyStripCell(model_.Document().Map()[static_cast<std::size_t>(index)],
                                            PicEditor->Image(), grid.CellToRect(grid.CellOf(index)).topLeft());
    // repaint() rather than update(), so each painted cell appears during the drag.
    PicEditor->repaint();
}

void LevelCanvas::CMDrefresh_Click() {
    host_.AppendLog(QStringLiteral("Refresh initiated. "));
    DisplayLevel();
}

void LevelCanvas::CMDBlankLevel_Click() {
    host_.AppendLog(QStringLiteral("Level clear initiated. "));
    BlankLevel();
}

ToolKind LevelCanvas::Tool() const { return toolKind_; }

void LevelCanvas::SetTool(ToolKind kind) {
    // Choosing the current tool again keeps it and its gesture.
    if (kind == Tool()) return;
    tool_->Cancel();
    std::unique_ptr<CanvasTool> next = CanvasToolOf(kind).make(*this);
    toolKind_ = kind;
    // The new tool is made before the old one is dropped, so both are asked whether the sprites
    // follow the panel; a full Redraw runs only when the answers differ.
    const bool spritesMove = tool_->SpritesFollowPanel() != next->SpritesFollowPanel();
    tool_ = std::move(next);
    PicEditor->setCursor(tool_->Cursor());
    if (spritesMove) Redraw();
    UpdateMarks();
    // Emitted after the swap, so listeners see the new tool in place.
    emit toolChanged(kind);
}

CellInput LevelCanvas::InputAt(QPointF position, Qt::MouseButton button) const {
    const GridGeometry grid = GridGeometry::LevelCanvas();  // positions come in picture pixels
    // `cell` is clamped onto the grid for editing; `unclamped` keeps positions off the canvas,
    // which hover tracking uses.
    return {grid.ClampedCellAt(position), grid.PixelToCell(position), button, PicEditor->PointerModifiers()};
}

void LevelCanvas::PicEditor_MouseDown(Qt::MouseButton button, QPointF position) {
    // Buttons accumulate until any release clears them all.
    held_ |= button;
    const CellInput input = InputAt(position, button);
    if (button == Qt::RightButton) {
        // The tool ends its gesture and any open stroke is closed before the pick, so the right
        // press never joins a left-button edit.
        tool_->RightPressed();
        model_.EndStroke();
        PickAt(input.cell);
        captureStart_ = input.cell;
        capture_ = QRect(input.cell, input.cell);
        return;
    }
    // Only the left button reaches the tool; other buttons are only recorded in held_.
    if (button == Qt::LeftButton) tool_->Press(input);
}

void LevelCanvas::PicEditor_MouseMove(QPointF position) {
    const CellInput input = InputAt(position, Qt::NoButton);
    if (!held_) {
        // Hover changes only when the cell does; off the grid it becomes (-1,-1), so PointerCell
        // yields nothing.
        if (input.unclamped != hover_) {
            hover_ = Geometry().Contains(input.unclamped) ? input.unclamped : QPoint(-1, -1);
            UpdateMarks();
        }
        return;
    }
    // While a right-button capture is open, a drag resizes the capture and never reaches the tool.
    if (capture_) {
        const QRect spanned = Spanning(captureStart_, input.cell);
        if (spanned != *capture_) {
            capture_ = spanned;
            UpdateMarks();
        }
        return;
    }
    tool_->Move(input);
}

void LevelCanvas::PicEditor_MouseUp() {
    held_ = Qt::NoButton;
    // Every release closes the stroke, whichever button it was.
    model_.EndStroke();
    if (capture_) {
        // More than one cell: the block becomes what the brush paints.
        if (capture_->width() * capture_->height() > 1)
            model_.SetStamp(Stamp::FromMap(model_.Document().Map(), *capture_));
        capture_.reset();
        UpdateMarks();
        host_.SetStatus(QString());
    } else {
        host_.SetStatus(QString());
        // The tool gets an empty input, so Release must not depend on its cell.
        tool_->Release({});
    }
    // A stroke painted over the sprites (see ShowChangedCells), so with sprites drawn the whole
    // level is shown again.
    if (DrawSprites->isChecked()) DisplayLevel();
}

void LevelCanvas::DropPendingEdits() {
    // The canvas is disabled without a ROM: nothing may stay half done on it.
    tool_->Cancel();
    held_ = Qt::NoButton;
    capture_.reset();
    ClearSelection();
    // A stamp of several cells becomes its top-left metatile, so nothing is left waiting to be
    // placed.
    if (!model_.CurrentStamp().IsSingle()) {
        model_.SelectTile(model_.CurrentStamp().TopLeft());
        host_.SetStatus(QStringLiteral("ROM closed: the cells waiting to be placed were dropped."));
    }
    UpdateMarks();
}

void LevelCanvas::PickAt(QPoint cell) {
    const int tile = model_.Document().Map()[static_cast<std::size_t>(CellIndex(cell.x(), cell.y()))];
    host_.SetStatus(QStringLiteral("Tile: %1").arg(tile));
    model_.SelectTile(tile);
}

void LevelCanvas::SetSelection(QRect cells) {
    // Clipped to the grid first; an unchanged result emits no signal.
    cells = cells.intersected(GridGeometry::LevelCanvas().Bounds());
    if (cells == selection_) return;
    selection_ = cells;
    UpdateMarks();
    emit selectionChanged(selection_);
}

void LevelCanvas::SelectTo(QPoint anchor, QPoint cell) {
    selectionAnchor_ = anchor;
    SetSelection(Spanning(anchor, cell));
}

void LevelCanvas::ExtendSelectionTo(QPoint cell) {
    // With no selection the anchor is the keyboard cursor, so Shift+arrow starts a selection where
    // the cursor stands.
    SelectTo(selection_.isEmpty() ? cursor_ : selectionAnchor_, cell);
}

Stamp LevelCanvas::SelectedCells() const {
    // With no selection, the whole grid is taken.
    return Stamp::FromMap(model_.Document().Map(),
                          selection_.isEmpty() ? GridGeometry::LevelCanvas().Bounds() : selection_);
}

// Shown only after the keyboard has been used on the canvas and while the canvas has focus.
bool LevelCanvas::CursorShown() const { return cursorUsed_ && PicEditor->hasFocus(); }

void LevelCanvas::MoveCursor(QPoint step, bool extend) {
    const QPoint next = GridGeometry::LevelCanvas().Clamp(cursor_ + step);
    // The anchor is captured before the cursor moves, so the first extended step spans the old and
    // new cells.
    if (extend && selection_.isEmpty()) selectionAnchor_ = cursor_;
    const bool wasShown = CursorShown();
    cursorUsed_ = true;
    // A step that goes nowhere still continues when the cursor was hidden, so it gets drawn and
    // announced; a zero step from PlaceCursor relies on this.
    if (next == cursor_ && wasShown) return;
    cursor_ = next;
    if (extend) SelectTo(selectionAnchor_, cursor_);
    UpdateMarks();
    const int tile = model_.Document().Map()[static_cast<std::size_t>(CellIndex(cursor_.x(), cursor_.y()))];
    host_.SetStatus(QStringLiteral("%1 x %2: tile %3").arg(cursor_.x()).arg(cursor_.y()).arg(tile));
    emit cursorMoved(cursor_);
}

void LevelCanvas::PlaceCursor(QPoint cell) {
    cursor_ = GridGeometry::LevelCanvas().Clamp(cell);
    // Cleared so that MoveCursor's zero step below sees a hidden cursor and announces the placed
    // cell.
    cursorUsed_ = false;
    PicEditor->window()->activateWindow();
    PicEditor->setFocus(Qt::OtherFocusReason);
    MoveCursor({0, 0}, false);
}

void LevelCanvas::ApplyAtCursor(Qt::KeyboardModifiers modifiers) {
    cursorUsed_ = true;
    // The cursor's cell serves as both the clamped and the unclamped cell, always as a left click.
    tool_->KeyApply({cursor_, cursor_, Qt::LeftButton, modifiers});
}

void LevelCanvas::ClickAt(const CellInput& input) {
    // Runs a whole left click: the press, then the same release path as the mouse, which ends the
    // stroke.
    held_ = Qt::LeftButton;
    tool_->Press(input);
    PicEditor_MouseUp();
}

std::optional<QPoint> LevelCanvas::PointerCell() const {
    // The keyboard cursor wins over the hover cell whenever it is shown.
    const QPoint at = CursorShown() ? cursor_ : hover_;
    if (!GridGeometry::LevelCanvas().Contains(at)) return std::nullopt;
    return at;
}

// The default KeyApply is a left click at the cursor through ClickAt.
void CanvasTool::KeyApply(const CellInput& input) { canvas_.ClickAt(input); }

bool LevelCanvas::KeyPressed(const QKeyEvent& event) {
    const bool shift = event.modifiers() & Qt::ShiftModifier;
    switch (event.key()) {
    // Each arrow moves the cursor one cell; with Shift it also extends the selection.
    case Qt::Key_Left: MoveCursor({-1, 0}, shift); return true;
    case Qt::Key_Right: MoveCursor({1, 0}, shift); return true;
    case Qt::Key_Up: MoveCursor({0, -1}, shift); return true;
    case Qt::Key_Down: MoveCursor({0, 1}, shift); return true;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter: ApplyAtCursor(event.modifiers()); return true;
    case Qt::Key_P:
        cursorUsed_ = true;
        PickAt(cursor_);
        return true;
    case Qt::Key_Escape:
        // Esc ends the first of these that applies: the tool's gesture, the selection, then a
        // stamp of several cells; otherwise the key stays unhandled.
        if (tool_->Cancel()) return true;
        if (!selection_.isEmpty()) {
            ClearSelection();
            return true;
        }
        if (!model_.CurrentStamp().IsSingle()) {
            model_.SelectTile(model_.CurrentStamp().TopLeft());
            return true;
        }
        return false;
    default: return false;
    }
}

void LevelCanvas::UpdateMarks() { PicEditor->update(); }

void LevelCanvas::PaintMarks(QPainter& painter) const {
    const GridGeometry grid = GridGeometry::LevelCanvas();
    // Drawn in order: selection, capture, the tool's marks, and the cursor last, so it stays on
    // top.
    if (!selection_.isEmpty()) OutlineRect(painter, grid.CellsToRect(selection_), kSelectionColor);
    // A single-cell capture is only a pick, so it gets no outline.
    if (capture_ && capture_->width() * capture_->height() > 1)
        OutlineRect(painter, grid.CellsToRect(*capture_), kStampColor);
    tool_->Paint(painter);
    if (CursorShown()) OutlineRect(painter, grid.CellToRect(cursor_), kCursorColor);
}

}  // namespace mossgrove
