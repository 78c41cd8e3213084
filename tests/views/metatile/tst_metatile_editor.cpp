// The metatile editor driven through its real controls: the four wrapping
// selectors, the doubled preview, "Edit Selected Tile" and "Save Selected Tile".
// It is built on a model with the views it works beside (tile selector,
// canvas, level panel), as the window composes them.
// (A selector's step by key, wheel, arrow or thumb: tst_controls; a failed read
// or save: tst_fault_injection.)

#include "support/LevelViews.h"
#include "views/metatile/MetatileEditor.h"
#include "views/widgets/PictureBox.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <array>

using namespace mossgrove;
using namespace mossgrove::test;

using Quad = std::array<int, 4>;

namespace {

// The test reads the ROM bytes at these fixed offsets itself, so the editor's own table lookup is
// checked against numbers it does not share.
constexpr int kTableStart = 0x3CFE;   // metatile entries, four tile numbers each
constexpr int kEntry32 = 0x3D7E;      // where the game reads metatile 9 from
constexpr int kMapTable = 0x60AD;     // 72 bytes per level
const QRgb kPreviewBack = qRgb(128, 128, 255);

// Each entry is four bytes, and metatile 9 is sent to entry 32: 0x3CFE + 4 * 32 = 0x3CFE + 0x80 =
// 0x3D7E, the value editAndSaveMetatile9UseEntry32 compares with kEntry32.
int EntryOffset(int metatile) { return kTableStart + 4 * (metatile == 9 ? 32 : metatile); }

// Decodes a metatile from the file bytes on its own, without the editor's decoder.
QImage Decode(const QByteArray& rom, const Quad& tiles) {
    // Pixel values 0 to 3 index this table in order.
    static const QRgb colours[4] = {qRgb(252, 232, 140), qRgb(220, 180, 92), qRgb(152, 124, 60),
                                    qRgb(76, 60, 28)};
    QImage image(16, 16, QImage::Format_RGB32);
    for (int q = 0; q < 4; ++q) {
        const int tile = tiles[q];
        // Tile numbers above 128 count back from the base: tile 255 becomes -1, so its pattern
        // starts at 0x9000 - 16. Tile 128 still counts forward.
        const int pattern = 0x9000 + 16 * (tile <= 128 ? tile : tile - 256);
        for (int y = 0; y < 8; ++y) {
            // Each pattern row takes two bytes, and a pixel takes one bit from each of them.
            const auto low = static_cast<std::uint8_t>(rom[pattern + 2 * y]);
            const auto high = static_cast<std::uint8_t>(rom[pattern + 2 * y + 1]);
            for (int x = 0; x < 8; ++x) {
                // Bit 7 is the leftmost pixel. The high byte's bit adds 2 and the low byte's bit
                // adds 1, so both bits set give colours[3].
                const int v = 2 * ((high >> (7 - x)) & 1) + ((low >> (7 - x)) & 1);
                // Quarters go left to right, then top to bottom: q 0 is top-left, 1 top-right, 2
                // bottom-left and 3 bottom-right.
                image.setPixel(8 * (q % 2) + x, 8 * (q / 2) + y, colours[v]);
            }
        }
    }
    return image;
}

Quad EntryIn(const QByteArray& rom, int metatile) {
    Quad quad{};
    // The cast to uint8_t keeps bytes above 127 as 128..255 instead of negative chars, so they
    // compare with selector values.
    for (int k = 0; k < 4; ++k) quad[k] = static_cast<std::uint8_t>(rom[EntryOffset(metatile) + k]);
    return quad;
}

// The 33x33 preview holds `tile` doubled in its top-left 32x32; the last row and column stay background.
bool PreviewShows(const QImage& preview, const QImage& tile) {
    if (preview.size() != QSize(33, 33)) return false;
    for (int y = 0; y < 33; ++y)
        for (int x = 0; x < 33; ++x) {
            // Integer halving doubles the tile, so preview pixel (5, 7) must equal tile pixel (2,
            // 3).
            const QRgb want = (x == 32 || y == 32) ? kPreviewBack : tile.pixel(x / 2, y / 2);
            if (preview.pixel(x, y) != want) return false;
        }
    return true;
}

// The level views with the metatile editor last, as the window builds them.
struct Views : LevelViews {
    // Declared after the base, so the editor is built once the harness, model and level views
    // exist.
    MetatileEditor metatiles{*h.model, h, h.client.get()};
};

int DifferingBytes(const QByteArray& a, const QByteArray& b) {
    // A size mismatch returns -1, so any comparison with an expected count fails rather than
    // indexing past the shorter array.
    if (a.size() != b.size()) return -1;
    int count = 0;
    for (qsizetype i = 0; i < a.size(); ++i) count += a[i] != b[i];
    return count;
}

}  // namespace

class MetatileEditorTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Views> v;
    ViewHarness* h = nullptr;
    MetatileEditor* m = nullptr;

    QScrollBar* Selector(int k) const { return m->HStsa[k]; }
    QString Label(int k) const { return m->lblTSA[k]->text(); }
    QImage Preview() const { return m->PicTSAEdit->Image(); }
    Quad Selectors() const {
        return {Selector(0)->value(), Selector(1)->value(), Selector(2)->value(), Selector(3)->value()};
    }
    // Palette cells sit 18 pixels apart, seven to a row, and the +8 lands inside the cell. For
    // example, metatile 33 is clicked at (98, 80).
    void ChooseFromPalette(int metatile) {
        QTest::mouseClick(v->tiles.PicTileBox, Qt::LeftButton, {},
                          QPoint(18 * (metatile % 7) + 8, 18 * (metatile / 7) + 8));
        QCOMPARE(static_cast<int>(h->model->State().currentTile), metatile);
    }
    void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    void SetSelectors(const Quad& quad) {
        for (int k = 0; k < 4; ++k) Selector(k)->setValue(quad[k]);
    }

private slots:
    // Each test function gets fresh views and a fresh ROM state. The window must be exposed before
    // any mouse click can reach it.
    void init() {
        v = std::make_unique<Views>();
        h = &v->h;
        m = &v->metatiles;
        m->SetShown(true);  // as in the window's Advanced View
        h->client->show();
        QVERIFY(QTest::qWaitForWindowExposed(h->client.get()));
    }
    // The raw pointers are cleared first, so nothing keeps pointing into the destroyed views.
    void cleanup() {
        m = nullptr;
        h = nullptr;
        v.reset();
    }

    // Before any ROM is open, every selector sits at 0 while its label reads "1". The label text
    // is not derived from the value until a change is signalled.
    void startsWithLabelsAtOneAndAnEmptyPreview() {
        for (int k = 0; k < 4; ++k) {
            QScrollBar* bar = h->Find<QScrollBar>(QStringLiteral("HStsa%1").arg(k + 1));
            QCOMPARE(bar, Selector(k));
            QCOMPARE(bar->minimum(), -1);
            QCOMPARE(bar->maximum(), 256);
            QCOMPARE(bar->singleStep(), 1);
            QCOMPARE(bar->pageStep(), 1);
            QCOMPARE(bar->value(), 0);
            // Without tracking, dragging a thumb emits valueChanged only when it is released.
            QVERIFY(!bar->hasTracking());
            QVERIFY(!bar->isEnabled());
            QCOMPARE(h->Find<QLabel>(QStringLiteral("lblTSA%1").arg(k + 1))->text(), QStringLiteral("1"));
        }
        QCOMPARE(m->PicTSAEdit->size(), QSize(33, 33));
        QCOMPARE(m->PicTSAEdit->toolTip(), QStringLiteral("Current tile"));
        QImage blank(33, 33, QImage::Format_RGB32);
        blank.fill(kPreviewBack);
        QCOMPARE(Preview(), blank);
        QVERIFY(!m->CMDTsaEdit->isEnabled());
        QVERIFY(!m->CMDSaveTSA->isEnabled());

        QVERIFY(h->Open());
        for (int k = 0; k < 4; ++k) {
            QVERIFY(Selector(k)->isEnabled());
            QCOMPARE(Label(k), QStringLiteral("1"));  // opening a ROM changes no selector
        }
        QCOMPARE(Preview(), blank);
    }

    void editAndSaveMetatile9UseEntry32() {
        QVERIFY(h->Open());
        const QByteArray original = h->rom.Original();
        const Quad stored = EntryIn(original, 32);
        QCOMPARE(EntryOffset(9), kEntry32);
        ChooseFromPalette(9);

        // Edit loads entry 32 into the selectors, because the editor and the game share the same
        // redirect for metatile 9.
        Click(m->CMDTsaEdit);
        QCOMPARE(Selectors(), stored);
        for (int k = 0; k < 4; ++k) QCOMPARE(Label(k), QString::number(stored[k]));
        QVERIFY(PreviewShows(Preview(), Decode(original, stored)));

        const Quad changed = {255, 128, 1, 20};
        // Every quarter differs from the stored value, so a quarter that was not written would
        // show up in the comparison.
        for (int k = 0; k < 4; ++k) QVERIFY(changed[k] != stored[k]);
        SetSelectors(changed);
        Click(m->CMDSaveTSA);

        const QByteArray now = h->rom.Bytes();
        QCOMPARE(EntryIn(now, 32), changed);
        QCOMPARE(DifferingBytes(now, original), 4);  // raw entry 9 and everything else untouched
        const QImage expected = Decode(now, changed);
        const QImage& strip = h->model->Graphics().TileStrip;
        // Strip cells 9 and 32 both come from entry 32, so both must show the new picture.
        QVERIFY(SameCell(strip, QPoint(16 * 9, 0), expected, QPoint(0, 0)));
        QVERIFY(SameCell(strip, QPoint(16 * 32, 0), expected, QPoint(0, 0)));
        QVERIFY(PreviewShows(Preview(), expected));
        QVERIFY(h->dialogs.messages.empty());
    }

    void editOnAnEqualEntryRunsNoHandler() {
        QVERIFY(h->Open());
        ChooseFromPalette(33);
        const Quad stored = EntryIn(h->rom.Original(), 33);
        // Selector 0 starts at 0, so the first Edit moves it to 128 and emits exactly one change.
        QCOMPARE(stored, (Quad{128, 129, 130, 131}));  // all differ from the starting 0
        {
            QSignalSpy first(Selector(0), &QScrollBar::valueChanged);
            Click(m->CMDTsaEdit);
            QCOMPARE(first.count(), 1);
        }
        // The preview is wiped, so the repaint checked below can only come from the second Edit.
        m->PicTSAEdit->Clear();

        // QSignalSpy cannot be copied, so the spies are held by pointer.
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (int k = 0; k < 4; ++k) spies.push_back(std::make_unique<QSignalSpy>(Selector(k), &QScrollBar::valueChanged));
        Click(m->CMDTsaEdit);
        // The second Edit sets values the selectors already hold, so no valueChanged fires.
        for (const auto& spy : spies) QCOMPARE(spy->count(), 0);
        QCOMPARE(Selectors(), stored);
        QVERIFY(PreviewShows(Preview(), Decode(h->rom.Bytes(), stored)));  // rendered from the entry all the same
    }

    void firstLabelStaysOneUntilItsValueChanges_data() {
        QTest::addColumn<QList<int>>("edited");
        QTest::addColumn<QString>("label");

        // Entry 0 starts with 0, which equals the selector's starting value. No change is
        // signalled, and the label keeps its "1".
        QTest::newRow("entry starting with 0 while the selector is 0") << QList<int>{0} << QStringLiteral("1");
        // Going through 33 first moves selector 0 to 128 and back to 0. Both moves signal, so the
        // label then shows "0".
        QTest::newRow("the same entry after another") << QList<int>{33, 0} << QStringLiteral("0");
    }
    void firstLabelStaysOneUntilItsValueChanges() {
        QFETCH(QList<int>, edited);
        QFETCH(QString, label);

        QVERIFY(h->Open());
        const QByteArray rom = h->rom.Original();
        // This is the precondition both rows rely on.
        QCOMPARE(EntryIn(rom, 0)[0], 0);
        for (int metatile : edited) {
            ChooseFromPalette(metatile);
            Click(m->CMDTsaEdit);
        }
        QCOMPARE(Selector(0)->value(), 0);
        QCOMPARE(Label(0), label);
        QCOMPARE(Label(2), QString::number(EntryIn(rom, 0)[2]));
        QVERIFY(PreviewShows(Preview(), Decode(rom, EntryIn(rom, 0))));
    }

    void saveShowsTheNewMetatileEverywhere_data() {
        QTest::addColumn<int>("metatile");
        QTest::newRow("flashing wall, entry 32") << 9;
        QTest::newRow("solid wall") << 33;
    }
    void saveShowsTheNewMetatileEverywhere() {
        QFETCH(int, metatile);

        QVERIFY(h->Open());
        // Untick "Draw Sprites" on its box so that no sprite covers a cell.
        QTest::mouseClick(v->canvas.DrawSprites, Qt::LeftButton, {}, QPoint(6, 12));
        QVERIFY(!v->canvas.DrawSprites->isChecked());
        Click(h->Find<QPushButton>(QStringLiteral("CMDlvlread")));  // level 1
        ChooseFromPalette(metatile);

        const Quad changed = {137, 255, 4, 160};
        SetSelectors(changed);
        Click(m->CMDSaveTSA);
        QVERIFY(h->dialogs.messages.empty());

        const QByteArray rom = h->rom.Bytes();
        const QImage expected = Decode(rom, changed);
        const QImage& strip = h->model->Graphics().TileStrip;
        // Cell 9 is checked through its own strip position here; for metatile 9, the palette check
        // below also covers 32.
        QVERIFY(SameCell(strip, QPoint(16 * metatile, 0), expected, QPoint(0, 0)));

        // Tile palette: this metatile, and for 9 also 32, which shares its entry.
        const QImage& palette = v->tiles.PicTileBox->Image();
        QList<int> sharing{metatile};
        if (metatile == 9) sharing << 32;
        for (int shown : sharing)
            QVERIFY(SameCell(palette, QPoint(18 * (shown % 7), 18 * (shown / 7)), expected, QPoint(0, 0)));

        // Canvas: every cell of level 1 holding one of them.
        const QImage& canvas = v->canvas.PicEditor->Image();
        int cells = 0;
        // Level 1 has 72 cells, nine to a row and 16 pixels each. For example, cell 10 is at (16,
        // 16).
        for (int i = 0; i < 72; ++i) {
            const int held = static_cast<std::uint8_t>(rom[kMapTable + i]);
            const QPoint at(16 * (i % 9), 16 * (i / 9));
            // Every cell must match the strip cell of the tile it holds, whether or not it was
            // saved.
            QVERIFY(SameCell(canvas, at, strip, QPoint(16 * held, 0)));
            if (!sharing.contains(held)) continue;
            QVERIFY(SameCell(canvas, at, expected, QPoint(0, 0)));
            ++cells;
        }
        // This guards against a level that never uses the metatile, which would leave the loop
        // above checking nothing.
        QVERIFY(cells > 0);

        // Tile preview in the tile area and the doubled preview.
        const QImage& tilePreview = h->Find<PictureBox>(QStringLiteral("picTilePreview"))->Image();
        QVERIFY(SameCell(tilePreview, QPoint(0, 0), expected, QPoint(0, 0)));
        QVERIFY(PreviewShows(Preview(), expected));
    }

    // Save without Edit writes whatever the selectors hold, here their starting zeros.
    void saveWithoutEditWritesTheSelectors() {
        QVERIFY(h->Open());
        ChooseFromPalette(5);
        const QByteArray original = h->rom.Original();
        // Every stored byte is nonzero, so writing zeros changes all four bytes and the count
        // below must be 4.
        for (int tile : EntryIn(original, 5)) QVERIFY(tile != 0);

        Click(m->CMDSaveTSA);

        const QByteArray now = h->rom.Bytes();
        QCOMPARE(EntryIn(now, 5), (Quad{0, 0, 0, 0}));
        QCOMPARE(DifferingBytes(now, original), 4);
        const QImage expected = Decode(now, {0, 0, 0, 0});
        QVERIFY(SameCell(h->model->Graphics().TileStrip, QPoint(16 * 5, 0), expected, QPoint(0, 0)));
        QVERIFY(PreviewShows(Preview(), expected));
        for (int k = 0; k < 4; ++k) QCOMPARE(Label(k), QStringLiteral("1"));  // saving sets no selector
    }
};

// QTEST_MAIN creates the application and runs each private slot in turn, calling init before each
// one and cleanup after.
QTEST_MAIN(MetatileEditorTest)
#include "tst_metatile_editor.moc"
