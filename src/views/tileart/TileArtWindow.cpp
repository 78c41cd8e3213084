/*
 * Pixel editor for patterns. It shows the current metatile's four patterns as a 2×2 picture, or
 * one pattern chosen by number. Reload takes the stored patterns, metatile table and pattern usage
 * from the ROM. Edits go into draft_, and ShowDrawing repaints the canvas, the preview, the usage
 * lines and the button states from the draft after each change. The canvas's pressed and dragged
 * pixels pass through TileAt to a pattern and a position inside it. SavePatterns writes every
 * draft change in one model call; opening or closing a ROM discards the draft before reloading.
 */
#include "views/tileart/TileArtWindow.h"

#include "model/EditorModel.h"
#include "model/graphics/TileDecoder.h"
#include "model/tileart/MetatileUsage.h"
#include "views/tileart/TileArtCanvas.h"
#include "views/widgets/ViewHost.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QKeyEvent>
#include <QSpinBox>
#include <QVBoxLayout>
#include <set>

namespace mossgrove {

namespace {
// The preview shows the metatile at 4 screen pixels per game pixel.
constexpr int kPreviewScale = 4;
}  // namespace

TileArtWindow::TileArtWindow(EditorModel& model, ViewHost& host, QWidget* parent)
    : QWidget(parent, Qt::Window), model_(model), host_(host) {
    setObjectName(QStringLiteral("TileArtWindow"));
    setWindowTitle(QStringLiteral("Tile Art"));

    MetatileMode = new QRadioButton(QStringLiteral("Current metatile"), this);
    MetatileMode->setObjectName(QStringLiteral("tileArtMetatileMode"));
    MetatileMode->setChecked(true);
    PatternMode = new QRadioButton(QStringLiteral("Pattern"), this);
    PatternMode->setObjectName(QStringLiteral("tileArtPatternMode"));
    PatternNumber = new QSpinBox(this);
    PatternNumber->setObjectName(QStringLiteral("tileArtPatternNumber"));
    PatternNumber->setRange(0, kPatternCount - 1);
    PatternNumber->setAccessibleName(QStringLiteral("Pattern number"));
    Canvas = new TileArtCanvas(this);
    Preview = new QLabel(this);
    Preview->setObjectName(QStringLiteral("tileArtPreview"));
    Preview->setFixedSize(2 * kPatternSide * kPreviewScale, 2 * kPatternSide * kPreviewScale);
    Preview->setToolTip(QStringLiteral("The current metatile as drawn"));

    shadeGroup_ = new QButtonGroup(this);
    auto* shades = new QHBoxLayout;
    // There are four shades, 0 to 3; each button is labelled one higher and has the shade as its
    // group id. The two lightest-indexed shades get black text, the others white.
    for (int shade = 0; shade < 4; ++shade) {
        auto* button = new QPushButton(QString::number(shade + 1), this);
        button->setObjectName(QStringLiteral("tileArtShade%1").arg(shade + 1));
        button->setCheckable(true);
        button->setFixedSize(28, 28);
        button->setToolTip(QStringLiteral("Shade %1 (key %1; a right click on a pixel picks its shade)").arg(shade + 1));
        const QColor colour = QColor::fromRgb(PaletteColor(shade));
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid #404040; }"
                                             "QPushButton:checked { border: 3px solid #0000c0; }")
                                  .arg(colour.name(), shade < 2 ? QStringLiteral("black") : QStringLiteral("white")));
        shadeGroup_->addButton(button, shade);
        shades->addWidget(button);
        Shades[std::size_t(shade)] = button;
    }
    // Checks the button of the starting shade, so one shade button is checked from the start.
    SetShade(shade_);
    GridBox = new QCheckBox(QStringLiteral("Grid"), this);
    GridBox->setObjectName(QStringLiteral("tileArtGrid"));
    Usage = new QLabel(this);
    Usage->setObjectName(QStringLiteral("tileArtUsage"));
    Usage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // One unwrapped line per pattern, with room kept for the longest four: the
    // layout cannot clip them, and the window keeps its size while drawing.
    const QFontMetrics metrics(Usage->font());
    Usage->setMinimumSize(metrics.horizontalAdvance(QStringLiteral("Pattern 255: used by 255 metatiles (changed, not saved)")),
                          4 * metrics.lineSpacing());
    SaveButton = new QPushButton(QStringLiteral("Save Pattern"), this);
    SaveButton->setObjectName(QStringLiteral("tileArtSave"));
    RevertButton = new QPushButton(QStringLiteral("Revert"), this);
    RevertButton->setObjectName(QStringLiteral("tileArtRevert"));

    auto* choice = new QHBoxLayout;
    choice->addWidget(MetatileMode);
    choice->addWidget(PatternMode);
    choice->addWidget(PatternNumber);
    choice->addStretch();
    auto* side = new QVBoxLayout;
    side->addWidget(Preview);
    side->addLayout(shades);
    side->addWidget(GridBox);
    side->addStretch(1);
    side->addWidget(SaveButton);
    side->addWidget(RevertButton);
    auto* body = new QHBoxLayout;
    body->addWidget(Canvas, 0, Qt::AlignTop);
    body->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choice);
    layout->addLayout(body);
    layout->addWidget(Usage);

    // toggled fires both when MetatileMode is checked and when it is unchecked, so either mode
    // change redraws without a connection for PatternMode.
    connect(MetatileMode, &QRadioButton::toggled, this, &TileArtWindow::ShowDrawing);
    connect(PatternNumber, &QSpinBox::valueChanged, this, [this] {
        PatternMode->setChecked(true);  // runs ShowDrawing when the mode changes
        // Needed when pattern mode was already checked, since toggled does not fire then; on a
        // mode change the drawing simply runs twice.
        ShowDrawing();
    });
    connect(shadeGroup_, &QButtonGroup::idClicked, this, &TileArtWindow::SetShade);
    connect(Canvas, &TileArtCanvas::pressed, this, &TileArtWindow::Press);
    connect(Canvas, &TileArtCanvas::dragged, this, &TileArtWindow::Drag);
    connect(GridBox, &QCheckBox::toggled, Canvas, &TileArtCanvas::SetGrid);
    connect(SaveButton, &QPushButton::clicked, this, &TileArtWindow::SavePatterns);
    connect(RevertButton, &QPushButton::clicked, this, &TileArtWindow::Revert);

    connect(&model_, &EditorModel::tileSelected, this, &TileArtWindow::ShowDrawing);
    const auto reloadIfShown = [this] {
        if (isVisible()) Reload();
    };
    connect(&model_.Session(), &RomSession::writeFinished, this, reloadIfShown);
    // Also when another program changed the file and the graphics were read again.
    connect(&model_, &EditorModel::paletteRequested, this, reloadIfShown);
    // A drawing belongs to the ROM it was drawn on.
    const auto startAgain = [this, reloadIfShown] {
        // The draft is dropped even while hidden, so edits never carry over to another ROM.
        draft_.Discard();
        reloadIfShown();
    };
    connect(&model_.Session(), &RomSession::opened, this, startAgain);
    connect(&model_.Session(), &RomSession::closed, this, startAgain);
    Reload();
}

void TileArtWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Reload();
    // The canvas takes no keys, so the shade keys 1 to 4 go on to keyPressEvent.
    Canvas->setFocus();
}

void TileArtWindow::keyPressEvent(QKeyEvent* event) {
    // Keys the focused control does not take (the pattern number takes digits) pick a shade.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && event->key() >= Qt::Key_1 && event->key() <= Qt::Key_4) {
        // The key codes for 1 to 4 are consecutive; Key_3 gives shade 2, whose button reads "3".
        SetShade(event->key() - Qt::Key_1);
        return;
    }
    QWidget::keyPressEvent(event);
}

void TileArtWindow::SetShade(int shade) {
    // The mask keeps any value in 0..3, for example 6 gives 2, so indexing Shades stays in range.
    shade_ = shade & 3;
    Shades[std::size_t(shade_)]->setChecked(true);
}

std::vector<int> TileArtWindow::ShownTiles() const {
    if (PatternMode->isChecked()) return {PatternNumber->value()};
    // Without a full metatile table, the metatile view shows pattern 0 in all four quarters.
    if (table_.size() != std::size_t(kMetatileTableSize)) return {0, 0, 0, 0};
    const auto tiles = MetatileTiles(table_, model_.CurrentTile() & 0xFF);
    return {tiles[0], tiles[1], tiles[2], tiles[3]};
}

void TileArtWindow::Reload() {
    if (!model_.Session().IsOpen()) {
        draft_.SetStored({});
        table_.clear();
        patternUsage_ = {};
    } else {
        const auto patterns = model_.StoredPatterns();
        // The table is read only after the patterns were read; otherwise the patterns' error is
        // carried forward, so one check reports either failure.
        const auto table = patterns.ok() ? model_.StoredMetatileTable() : Result<std::vector<std::uint8_t>>(patterns.error());
        if (table.ok()) {
            draft_.SetStored(patterns.value());
            table_ = table.value();
            patternUsage_ = CountPatternUsage(table_);
        } else {
            // On a failed read the previous draft, table and usage stay as they were.
            host_.ReportError(table.error());
        }
    }
    ShowDrawing();
}

void TileArtWindow::ShowDrawing() {
    const std::vector<int> tiles = ShownTiles();
    const int side = tiles.size() == 1 ? kPatternSide : 2 * kPatternSide;
    QImage picture(side, side, QImage::Format_RGB32);
    for (std::size_t q = 0; q < tiles.size(); ++q) {
        // Quarter q lies in column q%2 and row q/2, so q=3 is bottom right; this matches the order
        // MetatileTiles returns.
        const int left = int(q % 2) * kPatternSide, top = int(q / 2) * kPatternSide;
        for (int y = 0; y < kPatternSide; ++y)
            for (int x = 0; x < kPatternSide; ++x)
                picture.setPixel(left + x, top + y, PaletteColor(draft_.Pixel(tiles[q], x, y)));
    }
    Canvas->SetPicture(picture);

    // The metatile as drawn, also while one pattern is shown.
    QImage metatile(2 * kPatternSide, 2 * kPatternSide, QImage::Format_RGB32);
    std::array<std::uint8_t, 4> quad{};
    // The quad is zero-initialised, so without a table the preview shows pattern 0 four times.
    if (table_.size() == std::size_t(kMetatileTableSize)) quad = MetatileTiles(table_, model_.CurrentTile() & 0xFF);
    for (int q = 0; q < 4; ++q)
        for (int y = 0; y < kPatternSide; ++y)
            for (int x = 0; x < kPatternSide; ++x)
                metatile.setPixel(q % 2 * kPatternSide + x, q / 2 * kPatternSide + y,
                                  PaletteColor(draft_.Pixel(quad[std::size_t(q)], x, y)));
    // Fast transformation keeps the enlarged game pixels as hard squares.
    Preview->setPixmap(QPixmap::fromImage(metatile.scaled(Preview->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation)));

    const bool open = model_.Session().IsOpen();
    QStringList lines;
    if (!open) {
        lines << QStringLiteral("No ROM is open.");
    } else {
        std::set<int> seen;
        for (int tile : tiles) {
            // A pattern used twice in one metatile gets a single line.
            if (!seen.insert(tile).second) continue;
            const int users = patternUsage_[std::size_t(tile)];
            QString line = QStringLiteral("Pattern %1: used by %2 %3")
                               .arg(tile)
                               .arg(users)
                               .arg(users == 1 ? QStringLiteral("metatile") : QStringLiteral("metatiles"));
            // Compares the draft's pattern with the stored one, marking each pattern that still
            // has unsaved edits.
            if (draft_.Pattern(tile) != draft_.Stored()[std::size_t(tile)]) line += QStringLiteral(" (changed, not saved)");
            lines << line;
        }
    }
    Usage->setText(lines.join(QLatin1Char('\n')));
    const bool changed = open && draft_.HasChanges();
    SaveButton->setEnabled(changed);
    RevertButton->setEnabled(changed);
    // Without a ROM the canvas is disabled, so it sends no presses or drags.
    Canvas->setEnabled(open);
}

std::pair<int, QPoint> TileArtWindow::TileAt(QPoint pixel) const {
    const std::vector<int> tiles = ShownTiles();
    const int side = tiles.size() == 1 ? kPatternSide : 2 * kPatternSide;
    // Positions outside the picture, including the negative ones that PixelAt floors to, give -1,
    // which Press and Drag ignore.
    if (pixel.x() < 0 || pixel.y() < 0 || pixel.x() >= side || pixel.y() >= side) return {-1, {}};
    // Pixel (kPatternSide+1, 0) lands in quarter 1 at (1,0). In pattern mode the side is
    // kPatternSide, so the quarter is always 0.
    const std::size_t quarter = std::size_t(pixel.x() / kPatternSide + 2 * (pixel.y() / kPatternSide));
    return {tiles[quarter], QPoint(pixel.x() % kPatternSide, pixel.y() % kPatternSide)};
}

void TileArtWindow::Press(Qt::MouseButton button, QPoint pixel, Qt::KeyboardModifiers modifiers) {
    const auto [tile, at] = TileAt(pixel);
    if (tile < 0 || !model_.Session().IsOpen()) return;
    if (button == Qt::RightButton) {
        // A right click picks the shade from the draft, so unsaved edits count.
        SetShade(draft_.Pixel(tile, at.x(), at.y()));
        return;
    }
    if (button != Qt::LeftButton) return;
    const auto value = static_cast<std::uint8_t>(shade_);
    // Shift with a left press fills, a plain left press paints one pixel; both report whether
    // anything changed, and only then is the drawing redone.
    const bool changed = (modifiers & Qt::ShiftModifier) ? draft_.Fill(tile, at.x(), at.y(), value)
                                                         : draft_.Paint(tile, at.x(), at.y(), value);
    if (changed) ShowDrawing();
}

void TileArtWindow::Drag(QPoint pixel) {
    const auto [tile, at] = TileAt(pixel);
    if (tile < 0 || !model_.Session().IsOpen()) return;
    // A drag always paints a single pixel; the canvas sends no drags while Shift is held.
    if (draft_.Paint(tile, at.x(), at.y(), static_cast<std::uint8_t>(shade_))) ShowDrawing();
}

bool TileArtWindow::SavePatterns() {
    const std::vector<PatternWrite> writes = draft_.Writes();
    if (writes.empty() || !model_.Session().IsOpen()) return false;
    if (auto result = model_.WritePatterns(QStringLiteral("Save Pattern"), writes); !result.ok()) {
        host_.ReportError(result.error());
        return false;
    }
    // The draft is dropped only after a successful write; a failed write keeps every edit for
    // another try.
    draft_.Discard();
    // Written: the palette, the canvas and the previews show the new art.
    if (auto result = model_.ShowChangedMetatiles(); !result.ok()) host_.ReportError(result.error());
    ShowDrawing();
    host_.SetStatus(writes.size() == 1 ? QStringLiteral("1 pattern saved.")
                                       : QStringLiteral("%1 patterns saved.").arg(writes.size()));
    return true;
}

void TileArtWindow::Revert() {
    // Redrawing after the discard brings the canvas, preview, usage lines and buttons back in line
    // with the draft.
    draft_.Discard();
    ShowDrawing();
}

}  // namespace mossgrove
