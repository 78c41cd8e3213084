/*
 * Builds the tile area's preview, two labels, scroll bar and palette picture, and keeps them in
 * step with the model's current tile. The scroll bar, a palette click and the palette's arrow keys
 * all go through model_.SelectTile, and the model's tileSelected signal drives InfoUpdater, the
 * palette repaint and the screen-reader announcement. The palette picture is filled only when the
 * model emits paletteRequested. Both inputs start disabled unless a ROM session is already open.
 */
#include "views/canvas/TileSelector.h"

#include "model/EditorModel.h"
#include "model/canvas/GridGeometry.h"
#include "model/canvas/TileDescriptions.h"
#include "model/tileart/MetatileUsage.h"
#include "views/canvas/CanvasMarks.h"
#include "views/widgets/Controls.h"
#include "views/widgets/PictureBox.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QToolTip>

namespace mossgrove {

namespace {
const QColor kTileAreaText(0, 0, 192);
const QColor kPictureBack(128, 128, 255);
}  // namespace

TileSelector::TileSelector(EditorModel& model, ViewHost&, QWidget* client) : QObject(client), model_(model) {
    picTilePreview = new PictureBox(client, QStringLiteral("picTilePreview"), QRect(288, 8, 17, 17), kPictureBack);
    picTilePreview->setAccessibleName(QStringLiteral("Current tile"));
    Label4 = controls::Label(client, QStringLiteral("Label4"), QRect(312, 8, 65, 17), QStringLiteral("Tile: 0"),
                             kTileAreaText);
    Label1 = controls::Label(client, QStringLiteral("Label1"), QRect(288, 24, 113, 113),
                             QStringLiteral("Information"), kTileAreaText);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ManualTileNo = controls::ScrollBar(client, QStringLiteral("ManualTileNo"), QRect(280, 128, 129, 17), 0, 255, 1,
                                       10, 0);
    PicTileBox = new PictureBox(client, QStringLiteral("PicTileBox"), QRect(280, 144, 129, 145), kPictureBack);

    // valueChanged also fires while the thumb is dragged (tracking), which is the scroll event.
    connect(ManualTileNo, &QScrollBar::valueChanged, this, &TileSelector::ManualTileNo_Change);
    connect(PicTileBox, &PictureBox::mousePressed, this,
            [this](Qt::MouseButton, QPointF position) { PicTileBox_MouseDown(position); });
    // Three slots listen to tileSelected (here, the repaint and the announcement), and Qt runs
    // them in the order they are connected.
    connect(&model_, &EditorModel::tileSelected, this, &TileSelector::InfoUpdater);
    PicTileBox->setFocusPolicy(Qt::StrongFocus);
    PicTileBox->SetKeyHandler([this](const QKeyEvent& event) { return PaletteKey(event); });
    PicTileBox->SetOverlay([this](QPainter& painter) { PaintHighlight(painter); });
    connect(&model_, &EditorModel::tileSelected, PicTileBox, qOverload<>(&QWidget::update));
    // The description is built from the current tile each time it is asked for, so it follows
    // selection changes without being set again.
    PicTileBox->DescribeSelf(QStringLiteral("Tile palette"), [this] {
        return QStringLiteral("Tile %1: %2").arg(model_.CurrentTile()).arg(QString::fromUtf8(TileDescription(model_.CurrentTile())));
    });
    connect(&model_, &EditorModel::tileSelected, PicTileBox, &PictureBox::AnnounceValue);
    ManualTileNo->setAccessibleName(QStringLiteral("Tile number"));
    connect(&model_, &EditorModel::paletteRequested, this, &TileSelector::PaintPalette);
    // The filter replaces the palette's default tooltips with PaletteToolTip's text.
    PicTileBox->installEventFilter(this);
    // Usable from the first open on; after Close ROM the palette stays usable
    // (it still shows the last graphics).
    if (!model_.Session().IsOpen()) {
        PicTileBox->setEnabled(false);
        ManualTileNo->setEnabled(false);
    }
    connect(&model_.Session(), &RomSession::opened, this, [this] {
        PicTileBox->setEnabled(true);
        ManualTileNo->setEnabled(true);
    });
}

QString TileSelector::PaletteToolTip(QPointF position) const {
    const GridGeometry palette = GridGeometry::Palette();
    const int tile = palette.IndexOf(palette.PixelToCell(position));
    // Negative coordinates are refused by sign as well as by index, so a point left of or above
    // the picture gives no tooltip whatever cell PixelToCell maps it to.
    if (position.x() < 0 || position.y() < 0 || tile < 0 || tile >= palette.CellCount()) return {};
    const QString number = QStringLiteral("Metatile %1").arg(tile);
    if (!model_.Session().IsOpen()) return number;
    const auto maps = model_.StoredMaps();
    // Without an open ROM, or when the stored maps cannot be read, the tooltip stops at the
    // number.
    if (!maps.ok()) return number;
    // Usage is counted over all stored maps for each tooltip and indexed by the tile number, which
    // was checked to be in range above.
    return number + QStringLiteral(": ") + UsageText(CountMetatileUsage(maps.value())[std::size_t(tile)]).toLower();
}

bool TileSelector::eventFilter(QObject* watched, QEvent* event) {
    if (watched == PicTileBox && event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        // The help position is in widget pixels; dividing by the zoom gives palette pixels, e.g.
        // at zoom 2 a hover at (40, 20) looks up (20, 10).
        const QString text = PaletteToolTip(QPointF(help->pos()) / PicTileBox->Zoom());
        if (text.isEmpty()) {
            QToolTip::hideText();
        } else {
            QToolTip::showText(help->globalPos(), text, PicTileBox);
        }
        // The event is consumed even without text, so the palette never shows a tooltip of its
        // own.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void TileSelector::ManualTileNo_Change() {
    // InfoUpdater's setValue also lands here, so the model is told the tile it already has; the
    // nesting ends because setValue then sees no change.
    const int value = ManualTileNo->value();
    Label4->setText(QStringLiteral("Tile: %1").arg(value));
    model_.SelectTile(value);  // runs InfoUpdater
}

void TileSelector::PicTileBox_MouseDown(QPointF position) {
    const GridGeometry palette = GridGeometry::Palette();
    model_.SelectTile(palette.IndexOf(palette.PixelToCell(position)));
}

bool TileSelector::PaletteKey(const QKeyEvent& event) {
    const GridGeometry palette = GridGeometry::Palette();
    int step = 0;
    switch (event.key()) {
    case Qt::Key_Left: step = -1; break;
    case Qt::Key_Right: step = 1; break;
    // Up and Down step by a whole row, e.g. with 8 columns tile 10 goes to 2 or 18.
    case Qt::Key_Up: step = -palette.Columns(); break;
    case Qt::Key_Down: step = palette.Columns(); break;
    default: return false;
    }
    const int tile = model_.CurrentTile() + step;
    // A step that would leave the palette still counts as handled but keeps the tile, so Left on
    // tile 0 does nothing.
    if (tile >= 0 && tile < palette.CellCount()) model_.SelectTile(tile);
    return true;
}

void TileSelector::PaintHighlight(QPainter& painter) const {
    // Only for the keyboard: with the focus elsewhere the palette is as drawn.
    const GridGeometry palette = GridGeometry::Palette();
    const int tile = model_.CurrentTile();
    if (!PicTileBox->hasFocus() || tile < 0 || tile >= palette.CellCount()) return;
    OutlineRect(painter, palette.CellToRect(palette.CellOf(tile)), kCursorColor);
}

void TileSelector::InfoUpdater() {
    const int tile = model_.CurrentTile();
    ManualTileNo->setValue(tile);  // runs ManualTileNo_Change, nested, when the value differs
    // After Close ROM the strip is one cell short: tile 255 then previews as the strip's
    // background, plainly "no graphics", rather than a stale picture.
    model_.Graphics().CopyStripCell(tile, picTilePreview->Image(), QPoint(0, 0));
    picTilePreview->update();
    Label1->setText(QString::fromUtf8(TileDescription(tile)));
}

void TileSelector::PaintPalette() {
    const GridGeometry palette = GridGeometry::Palette();
    // Each palette cell is copied from the strip cell of the same number to that cell's top-left
    // pixel, followed by a single repaint.
    for (int i = 0; i < palette.CellCount(); ++i)
        model_.Graphics().CopyStripCell(i, PicTileBox->Image(), palette.CellToRect(palette.CellOf(i)).topLeft());
    PicTileBox->update();
}

}  // namespace mossgrove
