#include "views/metatile/MetatileEditor.h"

#include "model/EditorModel.h"
#include "model/tileart/MetatileUsage.h"
#include "views/widgets/Controls.h"
#include "views/widgets/PictureBox.h"
#include "views/widgets/ViewHost.h"

#include <initializer_list>

namespace mossgrove {

namespace {
const QColor kMetatileButtonBack(192, 192, 255);
// One wider than a byte at both ends, so stepping past either end wraps round.
constexpr int kSelectorMinimum = -1;
constexpr int kSelectorMaximum = 256;
}  // namespace

MetatileEditor::MetatileEditor(EditorModel& model, ViewHost& host, QWidget* client)
    : QObject(client), model_(model), host_(host) {
    CMDTsaEdit = controls::Button(client, QStringLiteral("CMDTsaEdit"), QRect(136, 304, 105, 17),
                                  QStringLiteral("Edit Selected Tile"), kMetatileButtonBack);
    CMDSaveTSA = controls::Button(client, QStringLiteral("CMDSaveTSA"), QRect(136, 320, 105, 17),
                                  QStringLiteral("Save Selected Tile"), kMetatileButtonBack);
    PicTSAEdit = new PictureBox(client, QStringLiteral("PicTSAEdit"), QRect(240, 304, 33, 33), QColor(128, 128, 255));
    PicTSAEdit->setToolTip(QStringLiteral("Current tile"));
    PicTSAEdit->setAccessibleName(QStringLiteral("Current tile's four tiles"));

    const std::array<QPoint, 4> places = {QPoint(224, 344), QPoint(256, 344), QPoint(224, 376), QPoint(256, 376)};
    for (int k = 0; k < 4; ++k) {
        lblTSA[k] = controls::Label(client, QStringLiteral("lblTSA%1").arg(k + 1), QRect(places[k], QSize(33, 17)),
                                    QStringLiteral("1"), Qt::black);
        lblTSA[k]->setAlignment(Qt::AlignCenter);
        HStsa[k] = controls::ScrollBar(client, QStringLiteral("HStsa%1").arg(k + 1),
                                       QRect(places[k] + QPoint(0, 16), QSize(33, 17)), kSelectorMinimum,
                                       kSelectorMaximum, 1, 1, 0);
        // No reaction while the thumb is held: one change when it is released.
        HStsa[k]->setTracking(false);
        HStsa[k]->setAccessibleName(QStringLiteral("Tile number of quarter %1").arg(k + 1));
        connect(HStsa[k], &QScrollBar::valueChanged, this, [this, k] { HStsa_Change(k); });
    }

    connect(&model_, &EditorModel::metatileEntryShown, this, &MetatileEditor::ShowEntry);
    // Saving an entry changes every level that uses the metatile: say how many before.
    lblTSAUsage = controls::Label(client, QStringLiteral("lblTSAUsage"), QRect(136, 344, 81, 49), QString(), Qt::black,
                                  true);
    connect(&model_, &EditorModel::tileSelected, this, &MetatileEditor::ScheduleUsage);
    connect(&model_.Session(), &RomSession::writeFinished, this, &MetatileEditor::ScheduleUsage);
    connect(&model_.Session(), &RomSession::opened, this, &MetatileEditor::ScheduleUsage);
    connect(&model_.Session(), &RomSession::closed, this, &MetatileEditor::ScheduleUsage);
    // The preview is drawn from the patterns: it follows when they are written.
    connect(&model_, &EditorModel::patternsChanged, this, &MetatileEditor::UpdTSAEdit);

    controls::FollowOpenRom(model_.Session(), this, [this](bool open) {
        CMDTsaEdit->setEnabled(open);
        CMDSaveTSA->setEnabled(open);
        for (QScrollBar* selector : HStsa) selector->setEnabled(open);
    });
    connect(CMDTsaEdit, &QPushButton::clicked, this, &MetatileEditor::CMDTsaEdit_Click);
    connect(CMDSaveTSA, &QPushButton::clicked, this, &MetatileEditor::CMDSaveTSA_Click);
}

void MetatileEditor::HStsa_Change(int quarter) {
    QScrollBar* selector = HStsa[quarter];
    if (selector->value() == kSelectorMaximum || selector->value() == kSelectorMinimum) {
        previewFailed_ = false;
        selector->setValue(selector->value() == kSelectorMaximum ? 0 : 255);  // runs this handler again, nested
        if (previewFailed_) return;  // the nested run already reported the failed read
    }
    lblTSA[quarter]->setText(QString::number(selector->value()));
    UpdTSAEdit();
}

void MetatileEditor::UpdTSAEdit() {
    std::array<std::uint8_t, 4> quadTiles{};
    for (int k = 0; k < 4; ++k) quadTiles[k] = static_cast<std::uint8_t>(HStsa[k]->value());
    RenderPreview(quadTiles);
}

bool MetatileEditor::RenderPreview(const std::array<std::uint8_t, 4>& quadTiles) {
    const auto drawn = model_.DrawMetatile(quadTiles);
    if (!drawn.ok()) {
        previewFailed_ = true;
        host_.ReportError(drawn.error());
        return false;
    }
    previewFailed_ = false;
    QImage& preview = PicTSAEdit->Image();
    for (int y = 0; y < 2 * kCellSize; ++y)
        for (int x = 0; x < 2 * kCellSize; ++x) preview.setPixel(x, y, drawn.value().pixel(x / 2, y / 2));
    PicTSAEdit->update();
    return true;
}

void MetatileEditor::CMDTsaEdit_Click() {
    std::array<std::uint8_t, 4> quadTiles{};
    for (int k = 0; k < 4; ++k) {
        // Byte by byte, each selector set as soon as its byte is read: a change
        // runs the selector's handler at once, which renders the preview.
        const auto tile = model_.ReadMetatileTile(k);
        if (!tile.ok()) {
            host_.ReportError(tile.error());
            return;
        }
        quadTiles[k] = tile.value();
        previewFailed_ = false;
        HStsa[k]->setValue(quadTiles[k]);  // runs HStsa_Change when the value differs
        if (previewFailed_) return;        // one failed read, one report
    }
    RenderPreview(quadTiles);
}

void MetatileEditor::ShowEntry(const std::array<std::uint8_t, 4>& entry) {
    for (int k = 0; k < 4; ++k) {
        previewFailed_ = false;
        HStsa[k]->setValue(entry[k]);  // runs HStsa_Change when the value differs
        if (previewFailed_) return;    // one failed read, one report
        lblTSA[k]->setText(QString::number(entry[k]));
    }
    RenderPreview(entry);
}

bool MetatileEditor::SaveTSAEdit() {
    std::array<std::uint8_t, 4> quadTiles{};
    for (int k = 0; k < 4; ++k) quadTiles[k] = static_cast<std::uint8_t>(HStsa[k]->value());
    if (auto result = model_.SaveMetatileEntry(quadTiles); !result.ok()) {
        host_.ReportError(result.error());
        return false;
    }
    return RenderPreview(quadTiles);
}

void MetatileEditor::ScheduleUsage() {
    if (usageScheduled_) return;
    usageScheduled_ = true;
    QMetaObject::invokeMethod(this, &MetatileEditor::ShowUsage, Qt::QueuedConnection);
}

void MetatileEditor::ShowUsage() {
    usageScheduled_ = false;
    if (!model_.Session().IsOpen()) {
        lblTSAUsage->clear();
        return;
    }
    const auto maps = model_.StoredMaps();
    if (maps.ok())
        lblTSAUsage->setText(UsageText(CountMetatileUsage(maps.value())[std::size_t(model_.CurrentTile() & 0xFF)]));
    else  // a note, not an operation: the next read or write reports the file's trouble
        lblTSAUsage->setText(QStringLiteral("Usage unknown: the ROM could not be read."));
}

void MetatileEditor::SetShown(bool shown) {
    for (QWidget* control : std::initializer_list<QWidget*>{CMDTsaEdit, CMDSaveTSA, PicTSAEdit, lblTSAUsage})
        control->setVisible(shown);
    for (int k = 0; k < 4; ++k) {
        lblTSA[k]->setVisible(shown);
        HStsa[k]->setVisible(shown);
    }
}

void MetatileEditor::CMDSaveTSA_Click() {
    if (!SaveTSAEdit()) return;
    if (auto result = model_.ShowChangedMetatiles(); !result.ok()) host_.ReportError(result.error());
}

}  // namespace mossgrove
