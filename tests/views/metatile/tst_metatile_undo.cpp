// Undo and redo of "Save Selected Tile" put the metatile editor back on the
// entry the ROM now holds: the four selectors, their labels and the preview,
// so a second Save cannot write the undone entry again. The editor and the
// tile selector are built on a model, as the window composes them.

#include "support/ViewTestSupport.h"
#include "views/canvas/TileSelector.h"
#include "views/metatile/MetatileEditor.h"
#include "views/widgets/PictureBox.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <array>

using namespace mossgrove;
using namespace mossgrove::test;

namespace {

constexpr int kTableStart = 0x3CFE;

struct Shown {
    std::array<int, 4> selectors{};
    QStringList labels;
    QImage preview;
};

Shown ShownBy(MetatileEditor& editor) {
    Shown shown;
    for (int k = 0; k < 4; ++k) {
        shown.selectors[k] = editor.HStsa[k]->value();
        shown.labels << editor.lblTSA[k]->text();
    }
    shown.preview = editor.PicTSAEdit->Image().copy();
    return shown;
}

std::array<int, 4> Entry(const QByteArray& rom, int metatile) {
    std::array<int, 4> entry{};
    for (int k = 0; k < 4; ++k) entry[k] = static_cast<std::uint8_t>(rom[kTableStart + 4 * metatile + k]);
    return entry;
}

QStringList Labels(const std::array<int, 4>& entry) {
    QStringList labels;
    for (int value : entry) labels << QString::number(value);
    return labels;
}

}  // namespace

class MetatileUndoTest : public QObject {
    Q_OBJECT
private slots:
    void undoShowsTheEntryTheRomHolds();
};

void MetatileUndoTest::undoShowsTheEntryTheRomHolds() {
    ViewHarness h;
    TileSelector tiles(*h.model, h, h.client.get());
    MetatileEditor editor(*h.model, h, h.client.get());
    QVERIFY(h.Open());
    QScrollBar* tileNumber = h.Find<QScrollBar>(QStringLiteral("ManualTileNo"));
    tileNumber->setValue(42);
    QTest::mouseClick(editor.CMDTsaEdit, Qt::LeftButton);
    const Shown original = ShownBy(editor);
    QCOMPARE(original.selectors, Entry(h.rom.Original(), 42));

    // Two quarters changed and saved, then another tile chosen.
    editor.HStsa[1]->setValue(original.selectors[1] == 77 ? 78 : 77);
    editor.HStsa[3]->setValue(original.selectors[3] == 5 ? 6 : 5);
    QTest::mouseClick(editor.CMDSaveTSA, Qt::LeftButton);
    const Shown saved = ShownBy(editor);
    QCOMPARE(Entry(h.rom.Bytes(), 42), saved.selectors);
    tileNumber->setValue(50);

    h.model->Undo();
    QCOMPARE(h.rom.Bytes(), h.rom.Original());
    const Shown undone = ShownBy(editor);
    QCOMPARE(undone.selectors, original.selectors);
    QCOMPARE(undone.labels, Labels(original.selectors));
    QCOMPARE(undone.preview, original.preview);
    QCOMPARE(h.model->CurrentTile(), 42);
    QCOMPARE(tileNumber->value(), 42);

    // Save again: the ROM holds that entry already, so nothing is written and redo stays.
    QTest::mouseClick(editor.CMDSaveTSA, Qt::LeftButton);
    QCOMPARE(h.rom.Bytes(), h.rom.Original());
    QVERIFY(h.model->UndoStack().canRedo());

    h.model->Redo();
    QCOMPARE(Entry(h.rom.Bytes(), 42), saved.selectors);
    const Shown redone = ShownBy(editor);
    QCOMPARE(redone.selectors, saved.selectors);
    QCOMPARE(redone.labels, Labels(saved.selectors));
    QCOMPARE(redone.preview, saved.preview);
    QVERIFY(h.dialogs.messages.empty());
    QVERIFY(h.errors.empty());
}

QTEST_MAIN(MetatileUndoTest)
#include "tst_metatile_undo.moc"
