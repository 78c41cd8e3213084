// Metatile usage and the tile art window, built on a model with the views
// beside them as the window composes them: the usage note and the palette's
// tooltip, and drawing in the tile art window (pencil, fill, pick, a fast
// drag, the list of changed patterns). (Through the window's menus: Find,
// Replace, a pixel saved and undone, tiles exported and imported:
// tst_tile_art_actions.)

#include "model/backup/BackupStore.h"
#include "model/tileart/MetatileUsage.h"
#include "support/LevelViews.h"
#include "views/tileart/MetatileUsage.h"
#include "views/metatile/MetatileEditor.h"
#include "views/tileart/TileArtCanvas.h"
#include "views/tileart/TileArtWindow.h"
#include "views/widgets/PictureBox.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolTip>
#include <QtTest>
#include <set>

using namespace mossgrove;
using namespace mossgrove::test;

namespace {

// The level views and the metatile editor, with backups in a private folder
// and the demo ROM open.
struct Opened {
    Opened() {
        h.model->EnableBackups(std::make_unique<BackupStore>(backups.path()));
        const bool opened = h.Open();
        QTEST_ASSERT(opened);
    }
    void Read(int level) {
        v.level.HScroll1->setValue(level);
        v.level.CMDlvlread->click();
    }
    void Select(int metatile) { v.tiles.ManualTileNo->setValue(metatile); }
    // What Edit > "Tile Art..." does: one art window, shown and raised.
    TileArtWindow* ShowArt() {
        if (!art) art = new TileArtWindow(*h.model, h, h.client.get());
        art->show();
        art->raise();
        art->activateWindow();
        return art;
    }

    QTemporaryDir backups;
    LevelViews v;
    ViewHarness& h = v.h;
    MetatileEditor metatiles{*h.model, h, h.client.get()};
    TileArtWindow* art = nullptr;
};

}  // namespace

class TileArtTest : public QObject {
    Q_OBJECT
private slots:
    void usageNoteAndTooltipBeforeASave();
    void pencilFillAndPickInTheWindow();
    void aFastDragDrawsEveryPixelOnTheWay_data();
    void aFastDragDrawsEveryPixelOnTheWay();
    void everyChangedPatternIsListedInFull();
};

void TileArtTest::usageNoteAndTooltipBeforeASave() {
    Opened o;
    const QByteArray rom = o.h.rom.Bytes();
    QLabel* note = o.h.Find<QLabel>(QStringLiteral("lblTSAUsage"));
    QVERIFY(note);
    for (int metatile : {0, 1, 9, 55, 200}) {
        o.Select(metatile);
        const auto [cells, levels] = UsageIn(rom, metatile);
        QTRY_COMPARE(note->text(), QStringLiteral("Used in %1 %2 of %3 %4")
                                   .arg(cells)
                                   .arg(cells == 1 ? "cell" : "cells")
                                   .arg(levels)
                                   .arg(levels == 1 ? "level" : "levels"));
    }
    // The save flow is as it was; the note follows the written ROM.
    o.Select(1);
    o.Read(2);
    const int before = UsageIn(o.h.rom.Bytes(), 1).first;
    const LevelMap map = o.h.model->Document().Map();
    const int cell = int(std::find_if(map.begin(), map.end(), [](std::uint8_t m) { return m != 1; }) - map.begin());
    QTest::mouseClick(o.v.canvas.PicEditor, Qt::LeftButton, Qt::NoModifier,
                      QPoint(16 * (cell % 9) + 8, 16 * (cell / 9) + 8));
    o.v.level.CMDlvlwrite->click();
    QCOMPARE(UsageIn(o.h.rom.Bytes(), 1).first, before + 1);
    QTRY_VERIFY2(note->text().startsWith(QStringLiteral("Used in %1 cell").arg(before + 1)), qPrintable(note->text()));

    // The palette's tooltip: number and usage of the metatile under the pointer.
    PictureBox* palette = o.v.tiles.PicTileBox;
    const QPoint seventeen(18 * 3 + 5, 18 * 2 + 5);  // column 3, row 2
    QHelpEvent help(QEvent::ToolTip, seventeen, palette->mapToGlobal(seventeen));
    QCoreApplication::sendEvent(palette, &help);
    const auto [cells17, levels17] = UsageIn(o.h.rom.Bytes(), 17);
    const QString expected = QStringLiteral("Metatile 17: used in %1 %2 of %3 %4")
                                 .arg(cells17)
                                 .arg(cells17 == 1 ? "cell" : "cells")
                                 .arg(levels17)
                                 .arg(levels17 == 1 ? "level" : "levels");
    QCOMPARE(o.v.tiles.PaletteToolTip(seventeen), expected);
    QTRY_COMPARE(QToolTip::text(), expected);

    o.h.CloseRom();  // File > "Close ROM"
    QTRY_COMPARE(note->text(), QString());
    QCOMPARE(o.v.tiles.PaletteToolTip(seventeen), QStringLiteral("Metatile 17"));
}

void TileArtTest::pencilFillAndPickInTheWindow() {
    Opened o;
    TileArtWindow* art = o.ShowArt();
    QVERIFY(art);
    // Pattern 1 by number, one 8x8 pattern.
    art->PatternNumber->setValue(1);
    QVERIFY(art->PatternMode->isChecked());
    QCOMPARE(art->ShownTiles(), std::vector<int>{1});
    QCOMPARE(art->Canvas->Picture().size(), QSize(8, 8));

    // Right click picks the shade of a pixel.
    const int picked = art->Draft().Pixel(1, 3, 3);
    art->SetShade((picked + 1) % 4);
    QTest::mouseClick(art->Canvas, Qt::RightButton, Qt::NoModifier, TileArtCanvas::CentreOf({3, 3}));
    QCOMPARE(art->Shade(), picked);

    // Shift+click fills the pixel's area of its shade, inside this one pattern only.
    const int fill = (picked + 1) % 4;
    art->SetShade(fill);
    std::array<std::uint8_t, 64> before{};
    for (int i = 0; i < 64; ++i) before[std::size_t(i)] = art->Draft().Pixel(1, i % 8, i / 8);
    QTest::mouseClick(art->Canvas, Qt::LeftButton, Qt::ShiftModifier, TileArtCanvas::CentreOf({3, 3}));
    QCOMPARE(int(art->Draft().Pixel(1, 3, 3)), fill);
    for (int i = 0; i < 64; ++i) {
        const int now = art->Draft().Pixel(1, i % 8, i / 8);
        QVERIFY(now == before[std::size_t(i)] || (before[std::size_t(i)] == picked && now == fill));
    }
    QCOMPARE(art->Draft().Writes().size(), std::size_t{1});

    // The grid, and Revert forgets the drawing.
    art->GridBox->setChecked(true);
    QVERIFY(art->Canvas->Grid());
    QTest::mouseClick(art->RevertButton, Qt::LeftButton);
    QVERIFY(art->Draft().Writes().empty());
    QVERIFY(!art->SaveButton->isEnabled());
}

void TileArtTest::aFastDragDrawsEveryPixelOnTheWay_data() {
    // Game pixels of pattern 1: where the drag starts, where its one move lands, and the line between.
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QList<QPoint>>("line");
    QTest::addRow("across") << QPoint(0, 3) << QPoint(7, 3)
                            << QList<QPoint>{{0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {7, 3}};
    QTest::addRow("up") << QPoint(2, 7) << QPoint(2, 1)
                        << QList<QPoint>{{2, 7}, {2, 6}, {2, 5}, {2, 4}, {2, 3}, {2, 2}, {2, 1}};
    QTest::addRow("diagonal") << QPoint(7, 0) << QPoint(0, 7)
                              << QList<QPoint>{{7, 0}, {6, 1}, {5, 2}, {4, 3}, {3, 4}, {2, 5}, {1, 6}, {0, 7}};
    QTest::addRow("shallow") << QPoint(0, 0) << QPoint(6, 2)
                             << QList<QPoint>{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}};
}

void TileArtTest::aFastDragDrawsEveryPixelOnTheWay() {
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QList<QPoint>, line);
    Opened o;
    TileArtWindow* art = o.ShowArt();
    QVERIFY(art);
    art->PatternNumber->setValue(1);
    std::array<int, 64> before{};
    for (int i = 0; i < 64; ++i) before[std::size_t(i)] = art->Draft().Pixel(1, i % 8, i / 8);
    // A shade the line's end pixel does not have, so the drag changes something.
    const int shade = (before[std::size_t(to.x() + 8 * to.y())] + 1) % 4;
    art->SetShade(shade);

    // One move event from the first pixel to the last, as a fast hand makes.
    QTest::mousePress(art->Canvas, Qt::LeftButton, {}, TileArtCanvas::CentreOf(from));
    QMouseEvent move(QEvent::MouseMove, TileArtCanvas::CentreOf(to), art->Canvas->mapToGlobal(TileArtCanvas::CentreOf(to)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(art->Canvas, &move);
    QTest::mouseRelease(art->Canvas, Qt::LeftButton, {}, TileArtCanvas::CentreOf(to));

    for (int i = 0; i < 64; ++i) {
        const QPoint pixel(i % 8, i / 8);
        const int want = line.contains(pixel) ? shade : before[std::size_t(i)];
        QVERIFY2(art->Draft().Pixel(1, pixel.x(), pixel.y()) == want,
                 qPrintable(QStringLiteral("pixel %1,%2").arg(pixel.x()).arg(pixel.y())));
    }
}

void TileArtTest::everyChangedPatternIsListedInFull() {
    Opened o;
    o.h.client->show();
    // A metatile of four different patterns, each changed by a pixel: four lines of
    // "(changed, not saved)" in the list beside the drawing.
    const QByteArray rom = o.h.rom.Bytes();
    int metatile = 0;
    for (; metatile < 256; ++metatile) {
        const int entry = 0x3CFE + 4 * (metatile == 9 ? 32 : metatile);
        const std::set<std::uint8_t> tiles(rom.begin() + entry, rom.begin() + entry + 4);
        if (tiles.size() == 4) break;
    }
    QVERIFY(metatile < 256);
    o.Select(metatile);
    TileArtWindow* art = o.ShowArt();
    QVERIFY(QTest::qWaitForWindowExposed(art));
    for (const QPoint pixel : {QPoint(0, 0), QPoint(8, 0), QPoint(0, 8), QPoint(8, 8)}) {
        art->SetShade((art->Draft().Pixel(art->ShownTiles()[std::size_t(pixel.x() / 8 + 2 * (pixel.y() / 8))], 0, 0) + 1) % 4);
        QTest::mouseClick(art->Canvas, Qt::LeftButton, {}, TileArtCanvas::CentreOf(pixel));
    }
    QCOMPARE(art->Usage->text().count(QStringLiteral("(changed, not saved)")), 4);
    QCoreApplication::processEvents();  // the layout follows the new text
    // The label is as tall as its text needs at its width, and lies inside the window.
    QLabel* usage = art->Usage;
    QVERIFY2(usage->height() >= usage->heightForWidth(usage->width()),
             qPrintable(QStringLiteral("%1 pixels high, the text needs %2").arg(usage->height()).arg(usage->heightForWidth(usage->width()))));
    QVERIFY(art->rect().contains(QRect(usage->mapTo(art, QPoint()), usage->size())));
}

QTEST_MAIN(TileArtTest)
#include "tst_tile_art.moc"
