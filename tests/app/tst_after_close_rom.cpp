// File > "Close ROM" through the real window, one row per part of the window:
// what it keeps (the level, its picture, the header panel, the selectors, the
// strip narrowed to the closed ROM's first 255 metatiles), what it drops (a
// selection, cells pasted and waiting for their click) and what it disables
// until a ROM is open again (the canvas, the header fields, Reload GFX). Each
// row is set up with the ROM open, checked once it is closed, and again after
// a ROM is opened.

#include "support/LevelPicture.h"
#include "support/TestSupport.h"
#include "views/canvas/CanvasTestSupport.h"

#include "model/canvas/TileDescriptions.h"
#include "views/canvas/LevelCanvas.h"
#include "views/canvas/TileSelector.h"
#include "views/level/LevelPanel.h"
#include "views/widgets/PictureBox.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

using namespace mossgrove;
using namespace mossgrove::test;

namespace {

const QColor kTileAreaBack(128, 128, 255);
const QRgb kStripBack = qRgb(192, 255, 192);

QPoint Centre(int column, int row) { return {16 * column + 8, 16 * row + 8}; }

// The window, shown and active, on a private copy of the demo ROM.
struct Window {
    Window() {
        h.editor->show();
        QApplication::setActiveWindow(h.editor.get());
        if (!QTest::qWaitForWindowExposed(h.editor.get())) qFatal("window not exposed");
    }
    MainEditor& editor() { return *h.editor; }
    const QImage& strip() { return h.editor->Graphics().TileStrip; }
    PictureBox* canvas() { return h.Find<PictureBox>(QStringLiteral("PicEditor")); }
    void Click(const char* button) {
        auto* target = h.Find<QPushButton>(QLatin1String(button));
        QVERIFY2(target->isEnabled(), button);
        QTest::mouseClick(target, Qt::LeftButton);
    }

    EditorHarness h;
};

// One part of the window: set up with the ROM open, checked once it is closed
// and again after the ROM is opened once more.
class Part {
public:
    virtual ~Part() = default;
    virtual void BeforeOpen(Window&) {}
    virtual void BeforeClose(Window& w) = 0;
    virtual void Closed(Window& w) = 0;
    virtual void Reopened(Window&) {}
};

// ---- The canvas keeps its picture and takes no strokes ---------------------

class CanvasPicture : public Part {
    // Neighbouring cells differ, so a cell drawn in the wrong place shows.
    static LevelMap PatternMap() {
        LevelMap map{};
        for (int i = 0; i < kLevelMapSize; ++i) map[std::size_t(i)] = static_cast<std::uint8_t>((i * 7 + 3) % 256);
        return map;
    }

public:
    void BeforeClose(Window& w) override {
        LevelSnapshot level = w.editor().Model().Document().Level();
        level.map = PatternMap();
        level.header.bytes.fill(255);
        w.editor().Model().ReplaceLevel(level, QStringLiteral("Test level"));
        w.editor().Canvas().DisplayLevel();
        picture_ = w.canvas()->Image().copy();
    }
    void Closed(Window& w) override {
        PictureBox* canvas = w.canvas();
        QVERIFY(!canvas->isEnabled());
        QCOMPARE(canvas->Image(), picture_);
        // A disabled canvas takes no strokes.
        QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(20, 20));
        MoveHeld(canvas, QPoint(60, 20));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(60, 20));
        QCOMPARE(w.editor().Model().Document().Map(), PatternMap());  // the level stays, as the picture shows it
        QCOMPARE(canvas->Image(), picture_);
    }

private:
    QImage picture_;
};

// ---- The strip keeps the closed ROM's metatiles 0..254 ---------------------

// Cell 255 no longer fits the narrowed strip and reads as its background.
class NarrowedStrip : public Part {
    static QImage Cell(const QImage& strip, int cell) { return strip.copy(16 * cell, 0, 16, 16); }

public:
    void BeforeClose(Window& w) override {
        loaded_ = w.strip().copy();
        QVERIFY(Cell(loaded_, 255) != Cell(loaded_, 254));
    }
    void Closed(Window& w) override {
        QCOMPARE(w.strip().width(), 4080);
        QCOMPARE(w.strip(), loaded_.copy(0, 0, 4080, 16));
        QVERIFY(!w.editor().Action(QStringLiteral("mnuReloadGFX"))->isEnabled());

        QImage copied(16, 16, QImage::Format_RGB32);
        copied.fill(Qt::black);
        w.editor().Graphics().CopyStripCell(255, copied, QPoint(0, 0));
        QImage background(16, 16, QImage::Format_RGB32);
        background.fill(kStripBack);
        QCOMPARE(copied, background);
    }

private:
    QImage loaded_;
};

// ---- The tile selector's preview follows the narrowed strip ----------------

class TileSelectorPreview : public Part {
    static QScrollBar* Bar(Window& w) { return w.h.Find<QScrollBar>(QStringLiteral("ManualTileNo")); }
    static const QImage& Preview(Window& w) { return w.h.Find<PictureBox>(QStringLiteral("picTilePreview"))->Image(); }

public:
    void BeforeClose(Window& w) override {
        Bar(w)->setValue(255);
        rom255_ = w.strip().copy(255 * 16, 0, 16, 16);
        rom254_ = w.strip().copy(254 * 16, 0, 16, 16);
        QVERIFY(!AllPixels(rom255_, rom255_.rect(), kStripBack));
    }
    void Closed(Window& w) override {
        QVERIFY(Bar(w)->isEnabled());
        QVERIFY(w.h.Find<PictureBox>(QStringLiteral("PicTileBox"))->isEnabled());
        QCOMPARE(w.strip().width(), 4080);

        // Cells still in the strip keep the closed ROM's metatiles.
        Bar(w)->setValue(254);
        QVERIFY(SameCell(Preview(w), QPoint(0, 0), rom254_, QPoint(0, 0)));
        // Tile 255 lies beyond the narrowed strip: its preview is the strip's own background.
        Bar(w)->setValue(255);
        QVERIFY(AllPixels(Preview(w), QRect(0, 0, 16, 16), kStripBack));
        QVERIFY(AllPixels(Preview(w), QRect(16, 0, 1, 17), kTileAreaBack));
        QVERIFY(AllPixels(Preview(w), QRect(0, 16, 17, 1), kTileAreaBack));
        QCOMPARE(w.h.Find<QLabel>(QStringLiteral("Label4"))->text(), QStringLiteral("Tile: 255"));
        QCOMPARE(w.h.Find<QLabel>(QStringLiteral("Label1"))->text(), QStringLiteral("Unused / Undefined."));
    }
    // The metatile comes back at the next choice.
    void Reopened(Window& w) override {
        Bar(w)->setValue(254);
        Bar(w)->setValue(255);
        QVERIFY(SameCell(Preview(w), QPoint(0, 0), rom255_, QPoint(0, 0)));
    }

private:
    QImage rom255_;
    QImage rom254_;
};

// ---- The header panel, the selectors and the level read stay ---------------

// Level 10 has Snoopy, two balls and a powerup, all on the grid. Edits that are
// never written: the sprites must still follow the header as read.
class PanelAndSelectors : public Part {
    static constexpr int kLevel = 10;

    static QString Digest(const QImage& image) {
        const QImage normal = image.convertToFormat(QImage::Format_RGB32);
        return QString::fromLatin1(
            QCryptographicHash::hash(QByteArrayView(normal.constBits(), normal.sizeInBytes()), QCryptographicHash::Md5)
                .toHex());
    }
    // The header panel, the level selector, the tile selector and the metatile editor as
    // the user sees them, one line per control.
    static QStringList PanelState(const EditorHarness& h) {
        QStringList lines;
        for (const char* name : {"BallXSetting", "BallYSetting", "Ball2XSetting", "Ball2YSetting", "PowerUpX",
                                 "PowerUpY", "SnoopyXPos", "SnoopyYPos", "InLevelMusic"})
            lines << QStringLiteral("%1 %2").arg(QLatin1String(name), h.Find<QLineEdit>(QLatin1String(name))->text());
        for (const char* name : {"BallSkip", "SnoopyFl", "PwrUpOff", "BlankHeader"})
            lines << QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(h.Find<QCheckBox>(QLatin1String(name))->checkState());
        for (const char* name : {"NoOfBalls", "Combo2"})
            lines << QStringLiteral("%1 %2").arg(QLatin1String(name), h.Find<QComboBox>(QLatin1String(name))->currentText());
        for (const char* name : {"HScroll1", "ManualTileNo", "HStsa1", "HStsa2", "HStsa3", "HStsa4"})
            lines << QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(h.Find<QScrollBar>(QLatin1String(name))->value());
        for (const char* name : {"CMDlvlread", "CMDlvlwrite"})
            lines << QStringLiteral("%1 %2").arg(QLatin1String(name), h.Find<QPushButton>(QLatin1String(name))->text());
        for (const char* name : {"Label4", "Label1", "lblTSA1", "lblTSA2", "lblTSA3", "lblTSA4"})
            lines << QStringLiteral("%1 %2").arg(QLatin1String(name), h.Find<QLabel>(QLatin1String(name))->text());
        for (const char* name : {"picTilePreview", "PicTSAEdit", "PicEditor"})
            lines << QStringLiteral("%1 %2").arg(QLatin1String(name), Digest(h.Find<PictureBox>(QLatin1String(name))->Image()));
        return lines;
    }

public:
    void BeforeOpen(Window& w) override { w.editor().Action(QStringLiteral("mnuDbgView"))->trigger(); }
    void BeforeClose(Window& w) override {
        const QByteArray rom = w.h.rom.Original();
        const auto at = [&](HeaderField x, HeaderField y) {
            const qsizetype header = LevelHeaderOffset(kLevelHeaderTable, kLevel);
            return QPoint(std::uint8_t(rom[header + x]), std::uint8_t(rom[header + y]));
        };
        const QPoint snoopy = at(SnoopyX, SnoopyY), ball1 = at(Ball1X, Ball1Y), ball2 = at(Ball2X, Ball2Y);
        QCOMPARE(std::uint8_t(rom[LevelHeaderOffset(kLevelHeaderTable, kLevel) + BallCount]), std::uint8_t{96});
        // Three different cells, none at (0, 0) where a zeroed header would put them.
        for (const QPoint cell : {snoopy, ball1, ball2}) QVERIFY(IsOnGrid(cell.x(), cell.y()) && cell != QPoint(0, 0));
        QVERIFY(snoopy != ball1 && snoopy != ball2 && ball1 != ball2);

        EditorHarness& h = w.h;
        h.Find<QScrollBar>(QStringLiteral("HScroll1"))->setValue(kLevel);
        w.Click("CMDlvlread");
        h.Find<QLineEdit>(QStringLiteral("SnoopyXPos"))->setText(QStringLiteral("0"));
        h.Find<QLineEdit>(QStringLiteral("BallXSetting"))->setText(QStringLiteral("0"));
        h.Find<QLineEdit>(QStringLiteral("InLevelMusic"))->setText(QStringLiteral("21"));
        QTest::mouseClick(h.Find<QCheckBox>(QStringLiteral("SnoopyFl")), Qt::LeftButton);
        QTest::mousePress(h.Find<QCheckBox>(QStringLiteral("BallSkip")), Qt::RightButton);  // grey
        h.Find<QComboBox>(QStringLiteral("Combo2"))->setCurrentIndex(1);
        // The tile selector, a metatile loaded into the editor and one of its quarters changed.
        h.Find<QScrollBar>(QStringLiteral("ManualTileNo"))->setValue(42);
        w.Click("CMDTsaEdit");
        h.Find<QScrollBar>(QStringLiteral("HStsa2"))->setValue(77);
        h.Find<QScrollBar>(QStringLiteral("HScroll1"))->setValue(kLevel + 5);  // moved, not read
        QVERIFY(h.dialogs.messages.empty());
        before_ = PanelState(h);
        QVERIFY(before_.contains(QStringLiteral("Label4 Tile: 42")));
        QVERIFY(before_.contains(QStringLiteral("lblTSA2 77")));
    }
    void Closed(Window& w) override { QCOMPARE(PanelState(w.h), before_); }
    // The level is seen again once a ROM is open: "Refresh Display" draws the
    // map as read with the sprites where the header read puts them.
    void Reopened(Window& w) override {
        EditorHarness& h = w.h;
        QCOMPARE(PanelState(h).filter(QStringLiteral("HScroll1 ")), before_.filter(QStringLiteral("HScroll1 ")));
        auto* drawSprites = h.Find<QCheckBox>(QStringLiteral("DrawSprites"));
        QVERIFY(drawSprites->isChecked());
        w.Click("CMDrefresh");
        const QImage withSprites = w.canvas()->Image().copy(0, 0, 144, 128).convertToFormat(QImage::Format_RGB32);
        QTest::mouseClick(drawSprites, Qt::LeftButton);  // unticked: the bare map
        QVERIFY(!drawSprites->isChecked());
        const QImage bare = w.canvas()->Image().copy(0, 0, 144, 128).convertToFormat(QImage::Format_RGB32);

        QCOMPARE(bare, HandDrawnLevel(h.rom.Original(), kLevel, false));
        QCOMPARE(withSprites, HandDrawnLevel(h.rom.Original(), kLevel, true));
        QVERIFY(h.dialogs.messages.empty());
        QCOMPARE(h.rom.Bytes(), h.rom.Original());
    }

private:
    QStringList before_;
};

// ---- A selection and cells waiting to be pasted are dropped ----------------

class SelectionAndPaste : public Part {
public:
    void BeforeClose(Window& w) override {
        MainEditor& editor = w.editor();
        editor.Level().CMDlvlread->click();
        LevelCanvas& canvas = editor.Canvas();
        PictureBox* picture = canvas.PicEditor;
        // Cells selected and copied, then pasted: they wait for the click that places them.
        editor.Action(QStringLiteral("mnuSelect"))->trigger();
        QTest::mousePress(picture, Qt::LeftButton, {}, Centre(1, 2));
        MoveHeld(picture, Centre(3, 3));
        QTest::mouseRelease(picture, Qt::LeftButton, {}, Centre(3, 3));
        QCOMPARE(canvas.Selection(), QRect(1, 2, 3, 2));
        editor.Action(QStringLiteral("mnuCopy"))->trigger();
        editor.Action(QStringLiteral("mnuPaste"))->trigger();
        QVERIFY(!editor.Model().CurrentStamp().IsSingle());
        QVERIFY(editor.Status().startsWith(QStringLiteral("Pasted 3 x 2 cells: click where")));
        topLeft_ = editor.Model().CurrentStamp().TopLeft();
    }
    void Closed(Window& w) override {
        MainEditor& editor = w.editor();
        QVERIFY(editor.Canvas().Selection().isEmpty());
        QVERIFY(editor.Model().CurrentStamp().IsSingle());
        QCOMPARE(int(editor.Model().CurrentTile()), topLeft_);  // as Esc leaves it
        QVERIFY2(!editor.Status().startsWith(QStringLiteral("Pasted")), qPrintable(editor.Status()));
    }
    // A click paints one cell, not the cells pasted before.
    void Reopened(Window& w) override {
        MainEditor& editor = w.editor();
        editor.Level().CMDlvlread->click();
        const LevelMap before = editor.Model().Document().Map();
        QTest::mouseClick(editor.Canvas().PicEditor, Qt::LeftButton, {}, Centre(5, 4));
        const LevelMap after = editor.Model().Document().Map();
        for (int cell = 0; cell < kLevelMapSize; ++cell)
            if (cell != CellIndex(5, 4)) QCOMPARE(int(after[std::size_t(cell)]), int(before[std::size_t(cell)]));
        QCOMPARE(int(after[std::size_t(CellIndex(5, 4))]), topLeft_);
    }

private:
    int topLeft_ = -1;
};

// ---- The header fields are disabled while no ROM is open -------------------

class HeaderFields : public Part {
    // The text boxes, the two lists and the four check boxes; the first in the wrong state, or nothing.
    static QString Misfit(LevelPanel& panel, bool enabled) {
        QList<QWidget*> fields;
        for (int field = 0; field < kPanelFieldCount; ++field) fields << panel.FieldWidget(static_cast<PanelField>(field));
        fields << panel.BallSkip << panel.SnoopyFl << panel.PwrUpOff << panel.BlankHeader;
        if (fields.size() != 15) return QStringLiteral("%1 fields").arg(fields.size());
        for (QWidget* field : fields)
            if (field->isEnabled() != enabled) return field->objectName();
        return {};
    }

public:
    void BeforeOpen(Window& w) override { QCOMPARE(Misfit(w.editor().Level(), false), QString()); }
    void BeforeClose(Window& w) override {
        QCOMPARE(Misfit(w.editor().Level(), true), QString());
        w.editor().Level().CMDlvlread->click();
        music_ = w.editor().Level().InLevelMusic->text();
    }
    void Closed(Window& w) override {
        LevelPanel& panel = w.editor().Level();
        QCOMPARE(Misfit(panel, false), QString());
        // A click and typing reach none of them.
        QTest::keyClicks(panel.InLevelMusic, QStringLiteral("9"));
        QCOMPARE(panel.InLevelMusic->text(), music_);
        const Qt::CheckState state = panel.SnoopyFl->checkState();
        QTest::mouseClick(panel.SnoopyFl, Qt::LeftButton);
        QCOMPARE(panel.SnoopyFl->checkState(), state);
    }
    void Reopened(Window& w) override { QCOMPARE(Misfit(w.editor().Level(), true), QString()); }

private:
    QString music_;
};

struct Row {
    const char* name;
    std::unique_ptr<Part> (*make)();
};

template <typename T>
std::unique_ptr<Part> Make() {
    return std::make_unique<T>();
}

const Row kRows[] = {
    {"the canvas keeps its picture and takes no strokes", Make<CanvasPicture>},
    {"the strip keeps metatiles 0..254", Make<NarrowedStrip>},
    {"the tile selector's preview follows the narrowed strip", Make<TileSelectorPreview>},
    {"the header panel, the selectors and the level read stay", Make<PanelAndSelectors>},
    {"a selection and a pending paste are dropped", Make<SelectionAndPaste>},
    {"the header fields are disabled until a ROM is open", Make<HeaderFields>},
};

}  // namespace

class AfterCloseRomTest : public QObject {
    Q_OBJECT
private slots:
    void closeRom_data();
    void closeRom();
};

void AfterCloseRomTest::closeRom_data() {
    QTest::addColumn<int>("row");
    for (int row = 0; row < int(std::size(kRows)); ++row) QTest::newRow(kRows[row].name) << row;
}

void AfterCloseRomTest::closeRom() {
    QFETCH(int, row);
    const std::unique_ptr<Part> part = kRows[row].make();
    Window w;
    part->BeforeOpen(w);
    if (QTest::currentTestFailed()) return;
    w.h.Open();
    QVERIFY(w.editor().Rom().IsOpen());
    part->BeforeClose(w);
    if (QTest::currentTestFailed()) return;

    w.editor().Action(QStringLiteral("mnuCloseROM"))->trigger();
    QVERIFY(!w.editor().Rom().IsOpen());
    part->Closed(w);
    if (QTest::currentTestFailed()) return;

    w.h.Open();
    QVERIFY(w.editor().Rom().IsOpen());
    part->Reopened(w);
}

QTEST_MAIN(AfterCloseRomTest)
#include "tst_after_close_rom.moc"
