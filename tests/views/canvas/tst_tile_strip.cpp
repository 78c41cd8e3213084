// The metatile strip and the tile palette, on a model with the tile selector
// built as the window composes it: what the strip holds before a ROM and after
// the ROM is opened and the graphics reloaded, each metatile decoded from the
// file's bytes, and that a reload shows what the file holds now. (What Close
// ROM leaves in the strip: tst_after_close_rom; the status texts of Open ROM
// and Reload GFX: tst_window_status.)

#include "support/LevelPicture.h"
#include "support/ViewTestSupport.h"

#include "views/canvas/TileSelector.h"
#include "model/core/RomLayout.h"
#include "views/widgets/PictureBox.h"

#include <QFile>
#include <QtTest>

using namespace mossgrove;
using namespace mossgrove::test;

namespace {

const QRgb kStripBackground = qRgb(192, 255, 192);
const QRgb kPaletteBackground = qRgb(128, 128, 255);

quint8 At(const QByteArray& rom, RomOffset offset) { return static_cast<quint8>(rom.at(offset)); }

QImage Cell(const QImage& strip, int cell) { return strip.copy(16 * cell, 0, 16, 16); }

}  // namespace

class TileStripTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        h = std::make_unique<ViewHarness>();
        tiles = std::make_unique<TileSelector>(*h->model, *h, h->client.get());
        h->model->Reset();
    }
    void cleanup() {
        tiles.reset();
        h.reset();
    }

    void beforeAnyRomTheStripShowsTheBuiltinArt();
    void metatileNineIsDrawnFromEntryThirtyTwo();
    void everyMetatileIsDecodedFromItsEntry();
    void paletteLaysOutTheFirst56Metatiles();
    void reloadShowsBytesChangedInTheFile_data();
    void reloadShowsBytesChangedInTheFile();

private:
    const QImage& strip() const { return h->model->Graphics().TileStrip; }
    // What Edit > "Reload GFX" runs.
    void reload() { QVERIFY(h->model->ReloadGraphics().ok()); }
    void open() { QVERIFY(h->Open()); }

    std::unique_ptr<ViewHarness> h;
    std::unique_ptr<TileSelector> tiles;
};

void TileStripTest::beforeAnyRomTheStripShowsTheBuiltinArt() {
    QCOMPARE(strip().width(), 4080);
    QCOMPARE(strip().height(), 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            QVERIFY2(strip().pixel(x, y) == (x == 0 || y == 0 ? kShade[1] : kShade[0]),
                     qPrintable(QStringLiteral("blank floor pixel %1,%2").arg(x).arg(y)));
    QVERIFY(SameCell(strip(), QPoint(16 * 11, 0), h->model->Graphics().BuiltinStrip, QPoint(16 * 11, 0)));
    QCOMPARE(Cell(strip(), 13), Cell(strip(), 254));  // past the built-in art: background only
    QCOMPARE(strip().pixel(16 * 13, 0), kStripBackground);
}

void TileStripTest::metatileNineIsDrawnFromEntryThirtyTwo() {
    open();
    reload();
    const QByteArray rom = h->rom.Bytes();
    const QImage entry32 = DecodeEntry(rom, 0x3CFE + 4 * 32);
    const QImage entry9 = DecodeEntry(rom, 0x3CFE + 4 * 9);
    QVERIFY2(entry9 != entry32, "the demo ROM's raw entry 9 must differ from entry 32 for this test to mean anything");

    QCOMPARE(Cell(strip(), 9), entry32);
    QCOMPARE(Cell(strip(), 32), entry32);
}

void TileStripTest::everyMetatileIsDecodedFromItsEntry() {
    open();
    const QByteArray rom = h->rom.Bytes();
    for (int m = 0; m < 256; ++m) {
        const int entry = m == 9 ? 32 : m;
        QVERIFY2(Cell(strip(), m) == DecodeEntry(rom, 0x3CFE + 4 * entry), qPrintable(QString::number(m)));
    }
}

void TileStripTest::paletteLaysOutTheFirst56Metatiles() {
    open();
    const QImage& palette = h->Find<PictureBox>(QStringLiteral("PicTileBox"))->Image();
    QCOMPARE(palette.size(), QSize(129, 145));
    QVERIFY(SameCell(palette, QPoint(0, 18), strip(), QPoint(16 * 7, 0)));
    QVERIFY(SameCell(palette, QPoint(108, 126), strip(), QPoint(16 * 55, 0)));
    for (int x = 124; x <= 128; ++x)
        for (int y = 0; y < 145; ++y) QCOMPARE(palette.pixel(x, y), kPaletteBackground);
    for (int y = 142; y <= 144; ++y)
        for (int x = 0; x < 129; ++x) QCOMPARE(palette.pixel(x, y), kPaletteBackground);

    // Every pixel is either part of its metatile's cell or the background gap.
    for (int y = 0; y < 145; ++y)
        for (int x = 0; x < 129; ++x) {
            const int column = x / 18, row = y / 18;
            const bool inCell = x % 18 < 16 && y % 18 < 16 && column < 7 && row < 8;
            const QRgb want = inCell ? strip().pixel(16 * (row * 7 + column) + x % 18, y % 18) : kPaletteBackground;
            QVERIFY2(palette.pixel(x, y) == want, qPrintable(QStringLiteral("palette pixel %1,%2").arg(x).arg(y)));
        }
}

void TileStripTest::reloadShowsBytesChangedInTheFile_data() {
    QTest::addColumn<bool>("patternByte");
    QTest::newRow("tile pattern byte") << true;
    QTest::newRow("metatile entry byte") << false;
}

void TileStripTest::reloadShowsBytesChangedInTheFile() {
    QFETCH(bool, patternByte);
    open();
    const QImage before = strip().copy();
    QByteArray rom = h->rom.Bytes();

    // Metatile 40's top-left tile: flip its first row, or point the entry at another tile.
    const RomOffset entry = 0x3CFE + 4 * 40;
    const RomOffset changed = patternByte ? PatternOffset(At(rom, entry)) : entry;
    const char value = patternByte ? static_cast<char>(At(rom, changed) ^ 0xFF) : static_cast<char>(At(rom, entry + 3));
    QVERIFY(value != rom.at(changed));
    rom[changed] = value;
    {
        QFile file(h->rom.Path());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(changed));
        QCOMPARE(file.write(&value, 1), 1);
    }

    QCOMPARE(strip(), before);  // the strip changes only when it is rendered
    reload();
    QVERIFY(Cell(strip(), 40) != Cell(before, 40));
    for (int m = 0; m < 256; ++m) {
        const int e = m == 9 ? 32 : m;
        QVERIFY2(Cell(strip(), m) == DecodeEntry(rom, 0x3CFE + 4 * e), qPrintable(QString::number(m)));
    }
    QVERIFY(SameCell(h->Find<PictureBox>(QStringLiteral("PicTileBox"))->Image(), QPoint(18 * 5, 18 * 5), strip(),
                     QPoint(16 * 40, 0)));
}

QTEST_MAIN(TileStripTest)
#include "tst_tile_strip.moc"
