#include "views/canvas/TileSelector.h"

#include "model/EditorModel.h"
#include "model/canvas/PointerMapping.h"
#include "model/canvas/TileDescriptions.h"
#include "model/tileart/MetatileUsage.h"
#include "views/widgets/Controls.h"
#include "views/widgets/PictureBox.h"

#include <QHelpEvent>
#include <QToolTip>

namespace mossgrove {

namespace {
const QColor kTileAreaText(0, 0, 192);
const QColor kPictureBack(128, 128, 255);
}  // namespace

TileSelector::TileSelector(EditorModel& model, ViewHost&, QWidget* client) : QObject(client), model_(model) {
    picTilePreview = new PictureBox(client, QStringLiteral("picTilePreview"), QRect(288, 8, 17, 17), kPictureBack);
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
    connect(&model_, &EditorModel::tileSelected, this, &TileSelector::InfoUpdater);
    connect(&model_, &EditorModel::paletteRequested, this, &TileSelector::PaintPalette);
    PicTileBox->installEventFilter(this);
}

QString TileSelector::PaletteToolTip(QPointF position) const {
    const int tile = PaletteIndexAt(position);
    if (position.x() < 0 || position.y() < 0 || tile < 0 || tile >= kPaletteTiles) return {};
    const QString number = QStringLiteral("Metatile %1").arg(tile);
    if (!model_.Session().IsOpen()) return number;
    try {
        const auto maps = ReadStoredMaps(model_.Session().File(), model_.State().levelMapBase);
        return number + QStringLiteral(": ") + UsageText(CountMetatileUsage(maps)[std::size_t(tile)]).toLower();
    } catch (const RomError&) {
        return number;
    }
}

bool TileSelector::eventFilter(QObject* watched, QEvent* event) {
    if (watched == PicTileBox && event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString text = PaletteToolTip(QPointF(help->pos()) / PicTileBox->Zoom());
        if (text.isEmpty()) {
            QToolTip::hideText();
        } else {
            QToolTip::showText(help->globalPos(), text, PicTileBox);
        }
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void TileSelector::ManualTileNo_Change() {
    const int value = ManualTileNo->value();
    Label4->setText(QStringLiteral("Tile: %1").arg(value));
    model_.SelectTile(value);  // runs InfoUpdater
}

void TileSelector::PicTileBox_MouseDown(QPointF position) { model_.SelectTile(PaletteIndexAt(position)); }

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
    for (int i = 0; i < kPaletteTiles; ++i) {
        const QPoint at(kPaletteSpacing * (i % kPaletteColumns), kPaletteSpacing * (i / kPaletteColumns));
        model_.Graphics().CopyStripCell(i, PicTileBox->Image(), at);
    }
    PicTileBox->update();
}

}  // namespace mossgrove
