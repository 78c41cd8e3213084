// Undo and redo through the real window: the Edit menu's items and shortcuts,
// what each undone step shows on the canvas, the panel and the tile area, the
// ROM bytes an undone write leaves, the refusals reported like any other, and
// the history window. (A write that fails in an undo: tst_fault_injection.)

#include "support/TestSupport.h"

#include "app/Mnemonics.h"
#include "app/UndoActions.h"
#include "model/level/LevelRecords.h"
#include "views/widgets/PictureBox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QUndoView>
#include <QtTest>

using namespace mossgrove;
using namespace mossgrove::test;

namespace {

// Offset in the ROM of a level's map, read through the same table the editor uses.
qsizetype MapAt(int level) { return LevelMapOffset(kLevelMapTable, level); }

// The window, shown and active so that shortcuts reach it, with the demo ROM open.
struct Window {
    // The window is shown and active before Open so key presses sent to it act as shortcuts.
    Window() {
        h.editor->show();
        h.editor->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(h.editor.get()));
        h.Open();
        QVERIFY(h.editor->Rom().IsOpen());
        // The undo actions are looked up as a child object of the editor.
        actions = h.editor->findChild<UndoActions*>();
        QVERIFY(actions);
    }
    MainEditor& editor() { return *h.editor; }
    QUndoStack& stack() { return h.editor->Model().UndoStack(); }
    // A deep copy of the named picture, kept for comparison while the editor redraws its own
    // image.
    QImage Picture(const char* name) const { return h.Find<PictureBox>(QLatin1String(name))->Image().copy(); }
    QImage Canvas() const { return Picture("PicEditor"); }
    // Fails with the button's name when it is disabled, since a click on a disabled button would
    // do nothing and the test would go on.
    void Click(const char* name) const {
        auto* button = h.Find<QPushButton>(QLatin1String(name));
        QVERIFY2(button->isEnabled(), name);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void Read(int level) const {
        h.Find<QScrollBar>(QStringLiteral("HScroll1"))->setValue(level);
        Click("CMDlvlread");
    }
    // Selects the level first, since Write stores the document under the selector's number.
    void Write(int level) const {
        h.Find<QScrollBar>(QStringLiteral("HScroll1"))->setValue(level);
        Click("CMDlvlwrite");
    }
    // Press on the first cell, drag over the next ones, release: one stroke.
    void Stroke(int tile, const QList<QPoint>& cells) const {
        // The tile to paint is set first; every cell of the stroke gets it.
        h.Find<QScrollBar>(QStringLiteral("ManualTileNo"))->setValue(tile);
        QWidget* canvas = h.Find<QWidget>(QStringLiteral("PicEditor"));
        // Centre of a cell in canvas pixels: cell (2, 1) maps to (2.5, 1.5) times kCellSize.
        const auto at = [](QPoint cell) { return cell * kCellSize + QPoint(kCellSize / 2, kCellSize / 2); };
        QTest::mousePress(canvas, Qt::LeftButton, {}, at(cells.first()));
        for (const QPoint cell : cells.mid(1)) {
            // Move events are built by hand so they carry the held left button, which makes the
            // canvas treat them as a drag within the same stroke.
            QMouseEvent move(QEvent::MouseMove, at(cell), canvas->mapToGlobal(at(cell)), Qt::NoButton, Qt::LeftButton,
                             {});
            QApplication::sendEvent(canvas, &move);
        }
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, at(cells.last()));
    }
    // Sent to the window, not to a child, so a focused text box does not take it.
    void Key(QKeyCombination key) { QTest::keyClick(h.editor.get(), key.key(), key.keyboardModifiers()); }
    // Changes one byte of the ROM file outside the editor, so the file no longer matches what a
    // step left there.
    void Poke(qsizetype offset, char value) const {
        QByteArray bytes = h.rom.Bytes();
        bytes[offset] = value;
        h.rom.Write(bytes);
    }
    // Each text box of the level panel as name=text, to compare the whole panel between states.
    QStringList PanelTexts() const {
        QStringList texts;
        for (QLineEdit* box : h.editor->Client()->findChildren<QLineEdit*>()) texts << box->objectName() + u'=' + box->text();
        return texts;
    }

    EditorHarness h;
    // Set in the constructor; the Edit menu's undo, redo and history actions come from it.
    UndoActions* actions = nullptr;
};

}  // namespace

class UndoTest : public QObject {
    Q_OBJECT
private slots:
    void menuItemsNameTheirSteps();
    void strokeIsOneStep();
    void readUndoneBringsThePaintedLevelBack();
    void writeAfterAnUndoneReadGoesToTheCanvasLevel();
    void textBoxesKeepTheirOwnUndo();
    void writeUndoneLeavesTheRomAsBefore();
    void savedTileUndoneRedrawsTheGraphics();
    void undoRefusedWhenTheFileChanged();
    void historyWindowGoesToTheClickedStep();
};

void UndoTest::menuItemsNameTheirSteps() {
    Window w;
    QAction* undo = w.actions->UndoAction();
    QAction* redo = w.actions->RedoAction();

    // Undo, Redo, the clipboard's group and Shift Level, each group closed by a
    // separator, before the design's items; the history right after them (other
    // additions follow it).
    QStringList items;
    for (QAction* item : w.editor().Menu(QStringLiteral("menuEdit"))->actions())
        items << (item->isSeparator() ? QStringLiteral("|") : WithoutMnemonic(item->text()));
    // Only the first 12 items are checked; anything added after the history item may follow.
    QCOMPARE(items.mid(0, 12), (QStringList{"Undo", "Redo", "|", "Cut", "Copy", "Paste", "Delete", "Shift Level", "|",
                                            "Reload GFX", "Advanced View", "Undo History..."}));
    // Undo has one shortcut, Redo two, and both start disabled with nothing done yet.
    QCOMPARE(undo->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Z)});
    QCOMPARE(redo->shortcuts(),
             (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)}));
    QVERIFY(!undo->isEnabled());
    QVERIFY(!redo->isEnabled());

    // Each kind of step, as the menu names it to undo and, once undone, to redo.
    const auto expectNames = [&](const QString& step) {
        QCOMPARE(undo->text(), QStringLiteral("&Undo ") + step);
        QVERIFY(undo->isEnabled());
        QVERIFY(!redo->isEnabled());
        QCOMPARE(redo->text(), QStringLiteral("&Redo"));
        undo->trigger();
        QCOMPARE(redo->text(), QStringLiteral("&Redo ") + step);
        QVERIFY(redo->isEnabled());
        redo->trigger();
        QCOMPARE(undo->text(), QStringLiteral("&Undo ") + step);
    };
    w.Stroke(9, {{1, 1}});
    expectNames(QStringLiteral("Paint"));
    w.Read(7);
    expectNames(QStringLiteral("Read Level #7"));
    // Writes that change something: one that changes nothing leaves no step.
    w.Stroke(9, {{2, 2}});
    w.Write(7);
    expectNames(QStringLiteral("Write To Level #7"));
    // Each selector moves to 7, or to 8 when already 7, so Save really changes the metatile and
    // records a step.
    for (const char* name : {"HStsa1", "HStsa2"}) {
        QScrollBar* selector = w.h.Find<QScrollBar>(QLatin1String(name));
        selector->setValue(selector->value() == 7 ? 8 : 7);
    }
    w.Click("CMDSaveTSA");
    expectNames(QStringLiteral("Save Selected Tile"));
    w.Click("CMDBlankLevel");
    expectNames(QStringLiteral("Blank Level"));
    QVERIFY(w.h.dialogs.messages.empty());

    // Close ROM ends the history.
    w.editor().Action(QStringLiteral("mnuCloseROM"))->trigger();
    QVERIFY(!undo->isEnabled());
    QVERIFY(!redo->isEnabled());
    QCOMPARE(undo->text(), QStringLiteral("&Undo"));
    QCOMPARE(w.stack().count(), 0);
}

void UndoTest::strokeIsOneStep() {
    Window w;
    w.Read(7);
    const LevelMap read = w.editor().Model().Document().Map();
    const QImage readPicture = w.Canvas();
    // Four cells dragged in one press: the stack holds the read and this single stroke.
    w.Stroke(9, {{0, 0}, {1, 0}, {2, 0}, {2, 1}});
    const LevelMap painted = w.editor().Model().Document().Map();
    const QImage paintedPicture = w.Canvas();
    QCOMPARE(painted[CellIndex(2, 1)], std::uint8_t{9});
    QCOMPARE(w.stack().count(), 2);

    // One Ctrl+Z removes the whole stroke, both in the map and in the picture.
    w.Key(Qt::CTRL | Qt::Key_Z);
    QCOMPARE(w.editor().Model().Document().Map(), read);
    QCOMPARE(w.Canvas(), readPicture);
    w.Key(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    QCOMPARE(w.editor().Model().Document().Map(), painted);
    QCOMPARE(w.Canvas(), paintedPicture);
    w.Key(Qt::CTRL | Qt::Key_Z);
    // Ctrl+Y redoes just as Ctrl+Shift+Z does, ending at index 2.
    w.Key(Qt::CTRL | Qt::Key_Y);
    QCOMPARE(w.editor().Model().Document().Map(), painted);
    QCOMPARE(w.Canvas(), paintedPicture);
    QCOMPARE(w.stack().index(), 2);
    QVERIFY(w.h.dialogs.messages.empty());
}

void UndoTest::readUndoneBringsThePaintedLevelBack() {
    Window w;
    w.Read(7);
    w.Stroke(130, {{4, 4}, {5, 4}});
    // A panel value changed too, and Refresh redraws the canvas, so the snapshot covers map, panel
    // and picture.
    w.h.Find<QLineEdit>(QStringLiteral("BallXSetting"))->setText(QStringLiteral("3"));
    const LevelSnapshot painted = w.editor().Model().Document().Level();
    const QStringList panel = w.PanelTexts();
    w.Click("CMDrefresh");
    const QImage paintedPicture = w.Canvas();

    w.Read(12);
    const LevelSnapshot read = w.editor().Model().Document().Level();
    const QStringList readPanel = w.PanelTexts();
    const QImage readPicture = w.Canvas();
    QVERIFY(read.map != painted.map);
    QVERIFY(readPanel != panel);

    // Undoing the read of level 12 restores the painted level of 7 whole, including text boxes and
    // canvas.
    w.actions->UndoAction()->trigger();
    QVERIFY(w.editor().Model().Document().Level() == painted);
    QCOMPARE(w.PanelTexts(), panel);
    QCOMPARE(w.Canvas(), paintedPicture);
    // The selector and the buttons name the level on the canvas again, so Write goes there.
    QCOMPARE(w.h.Find<QScrollBar>(QStringLiteral("HScroll1"))->value(), 7);
    QCOMPARE(w.h.Find<QPushButton>(QStringLiteral("CMDlvlread"))->text(), QStringLiteral("Read Level #7"));
    QCOMPARE(w.h.Find<QPushButton>(QStringLiteral("CMDlvlwrite"))->text(), QStringLiteral("Write To Level #7"));

    w.actions->RedoAction()->trigger();
    QVERIFY(w.editor().Model().Document().Level() == read);
    QCOMPARE(w.PanelTexts(), readPanel);
    QCOMPARE(w.Canvas(), readPicture);
    QCOMPARE(w.h.Find<QScrollBar>(QStringLiteral("HScroll1"))->value(), 12);
    QCOMPARE(w.h.Find<QPushButton>(QStringLiteral("CMDlvlwrite"))->text(), QStringLiteral("Write To Level #12"));
    QVERIFY(w.h.dialogs.messages.empty());
}

// A level read from elsewhere (Level Check, the overview, Find) over unwritten
// paint, then Ctrl+Z: Write stores the painted level over its own number and
// leaves the other level alone.
void UndoTest::writeAfterAnUndoneReadGoesToTheCanvasLevel() {
    Window w;
    w.Read(2);
    w.Stroke(130, {{4, 4}, {5, 4}});
    const LevelMap painted = w.editor().Model().Document().Map();
    const QByteArray before = w.h.rom.Bytes();
    // Reads level 21 as the other windows do, without the Read button; the selector still moves to
    // 21.
    w.editor().ReadChosenLevel(21);
    QCOMPARE(w.h.Find<QScrollBar>(QStringLiteral("HScroll1"))->value(), 21);

    // Undoing that read puts back level 2's document and points the selector and Write at level 2
    // again.
    w.Key(Qt::CTRL | Qt::Key_Z);
    QCOMPARE(w.editor().Model().Document().Source(), LevelSource::Of(2));
    QCOMPARE(w.h.Find<QScrollBar>(QStringLiteral("HScroll1"))->value(), 2);
    QCOMPARE(w.h.Find<QPushButton>(QStringLiteral("CMDlvlwrite"))->text(), QStringLiteral("Write To Level #2"));
    // Redo and undo once more, so the write below follows a back-and-forth.
    w.Key(Qt::CTRL | Qt::Key_Y);
    QCOMPARE(w.h.Find<QScrollBar>(QStringLiteral("HScroll1"))->value(), 21);
    w.Key(Qt::CTRL | Qt::Key_Z);

    w.Click("CMDlvlwrite");
    QCOMPARE(ReadLevelMap(w.editor().Rom(), kLevelMapTable, 2), painted);
    // Level 21's map bytes in the ROM stay as they were before the read.
    QCOMPARE(w.h.rom.Bytes().mid(MapAt(21), kLevelMapSize), before.mid(MapAt(21), kLevelMapSize));
    QVERIFY(w.h.dialogs.messages.empty());
}

void UndoTest::textBoxesKeepTheirOwnUndo() {
    Window w;
    w.Read(7);
    w.Stroke(9, {{3, 3}});
    auto* box = w.h.Find<QLineEdit>(QStringLiteral("InLevelMusic"));
    const QString read = box->text();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClick(box, Qt::Key_7);
    QCOMPARE(box->text(), read + u'7');
    // The focused box takes Ctrl+Z for its own text; the document stays at index 2, read and
    // stroke.
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);  // the focused box takes it
    QCOMPARE(box->text(), read);
    QCOMPARE(w.stack().index(), 2);
    // From the menu it is the document's: the paint goes, the panel stays.
    QTest::keyClick(box, Qt::Key_5);
    w.actions->UndoAction()->trigger();
    QCOMPARE(w.stack().index(), 1);
    QCOMPARE(box->text(), read + u'5');
}

void UndoTest::writeUndoneLeavesTheRomAsBefore() {
    Window w;
    w.Read(7);
    w.Stroke(131, {{0, 0}, {0, 1}});
    w.h.Find<QLineEdit>(QStringLiteral("SnoopyXPos"))->setText(QStringLiteral("2"));
    const QByteArray before = w.h.rom.Bytes();
    const LevelHeader headerBefore = w.editor().Model().Document().Header();
    w.Click("CMDlvlwrite");
    const QByteArray written = w.h.rom.Bytes();
    // The write changes ROM bytes and the header, so undoing it has something to restore.
    QVERIFY(written != before);
    QVERIFY(w.editor().Model().Document().Header() != headerBefore);
    const QImage writtenPicture = w.Canvas();

    w.actions->UndoAction()->trigger();
    // Undo writes back the earlier bytes byte for byte.
    QCOMPARE(w.h.rom.Bytes(), before);
    QCOMPARE(w.editor().Model().Document().Header(), headerBefore);  // the sprites follow it again
    w.actions->RedoAction()->trigger();
    QCOMPARE(w.h.rom.Bytes(), written);
    QCOMPARE(w.Canvas(), writtenPicture);
    QVERIFY(w.h.dialogs.messages.empty());
}

void UndoTest::savedTileUndoneRedrawsTheGraphics() {
    Window w;
    w.Read(7);
    // The metatile at the canvas's top-left corner gets other tiles.
    const int tile = w.editor().Model().Document().Map()[0];
    w.h.Find<QScrollBar>(QStringLiteral("ManualTileNo"))->setValue(tile);
    const QByteArray before = w.h.rom.Bytes();
    const QImage canvas = w.Canvas(), palette = w.Picture("PicTileBox"), preview = w.Picture("picTilePreview");
    w.Click("CMDTsaEdit");
    // All four tile selectors go to 161 to 164, so the saved metatile surely differs from the old
    // one.
    for (int k = 1; k <= 4; ++k) w.h.Find<QScrollBar>(QStringLiteral("HStsa%1").arg(k))->setValue(160 + k);
    w.Click("CMDSaveTSA");
    const QImage savedCanvas = w.Canvas(), savedPreview = w.Picture("picTilePreview");
    QVERIFY(savedCanvas != canvas);
    QVERIFY(savedPreview != preview);

    // Undo restores the bytes and redraws the canvas, the palette and the preview.
    w.actions->UndoAction()->trigger();
    QCOMPARE(w.h.rom.Bytes(), before);
    QCOMPARE(w.Canvas(), canvas);
    QCOMPARE(w.Picture("PicTileBox"), palette);
    QCOMPARE(w.Picture("picTilePreview"), preview);
    w.actions->RedoAction()->trigger();
    QCOMPARE(w.Canvas(), savedCanvas);
    QCOMPARE(w.Picture("picTilePreview"), savedPreview);
    QVERIFY(w.h.dialogs.messages.empty());
}

void UndoTest::undoRefusedWhenTheFileChanged() {
    Window w;
    w.Read(7);
    w.Stroke(9, {{2, 2}});
    w.Click("CMDlvlwrite");
    // The written cell now holds a value other than the painted 9, so the file no longer holds
    // what the write stored.
    w.Poke(MapAt(7) + CellIndex(2, 2), 0x42);
    const QByteArray changed = w.h.rom.Bytes();
    const LevelSnapshot level = w.editor().Model().Document().Level();
    const QImage picture = w.Canvas();

    // The refused undo reports one error naming the step and the file, changes nothing, and stays
    // at index 3 with the write still next to undo.
    w.Key(Qt::CTRL | Qt::Key_Z);
    QCOMPARE(w.h.dialogs.messages.size(), size_t(1));
    QCOMPARE(w.h.dialogs.messages.back().icon, MessageIcon::Error);
    QVERIFY2(w.h.dialogs.LastMessage().contains(QStringLiteral("\"Write To Level #7\" cannot be undone")),
             qPrintable(w.h.dialogs.LastMessage()));
    QVERIFY(w.h.dialogs.LastMessage().contains(w.h.rom.Path()));
    QCOMPARE(w.editor().Status(), QStringLiteral("Nothing changed."));
    QCOMPARE(w.h.rom.Bytes(), changed);
    QVERIFY(w.editor().Model().Document().Level() == level);
    QCOMPARE(w.Canvas(), picture);
    QCOMPARE(w.stack().index(), 3);
    QCOMPARE(w.actions->UndoAction()->text(), QStringLiteral("&Undo Write To Level #7"));
    QVERIFY(!w.actions->RedoAction()->isEnabled());
}

void UndoTest::historyWindowGoesToTheClickedStep() {
    Window w;
    const QByteArray opened = w.h.rom.Bytes();
    w.Read(7);
    w.Stroke(9, {{2, 2}});
    w.Click("CMDlvlwrite");
    const QByteArray written = w.h.rom.Bytes();
    // The history window is made only when first asked for.
    QVERIFY(!w.actions->HistoryWindow());

    w.actions->HistoryAction()->trigger();
    QWidget* history = w.actions->HistoryWindow();
    QVERIFY(history && history->isVisible());
    QVERIFY(history->isWindow());
    QCOMPARE(history->windowModality(), Qt::NonModal);
    QVERIFY(QTest::qWaitForWindowExposed(history));
    QUndoView* view = w.actions->HistoryView();
    // Row 0 is the state as opened; rows 1 to 3 are the read, the stroke and the write.
    QCOMPARE(view->model()->rowCount(), 4);  // as opened, then the three steps
    const auto clickRow = [&](int row) {
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        QVERIFY(rect.isValid());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    };

    // Row 0 undoes everything: the ROM as opened and an empty map.
    clickRow(0);
    QCOMPARE(w.stack().index(), 0);
    QCOMPARE(w.h.rom.Bytes(), opened);
    QCOMPARE(w.editor().Model().Document().Map(), LevelMap{});
    clickRow(3);
    QCOMPARE(w.stack().index(), 3);
    QCOMPARE(w.h.rom.Bytes(), written);

    // A jump stopped by a refused step stands just after it, in the stack and in the view.
    w.Poke(MapAt(7), 0x42);
    const QByteArray changed = w.h.rom.Bytes();
    const LevelSnapshot level = w.editor().Model().Document().Level();
    // Jumping to row 1 must undo the write first, which is refused because of the changed byte, so
    // the jump stops at index 3.
    clickRow(1);
    QCOMPARE(w.h.dialogs.messages.size(), size_t(1));
    QVERIFY(w.h.dialogs.LastMessage().contains(QStringLiteral("cannot be undone")));
    QCOMPARE(w.stack().index(), 3);
    QCOMPARE(view->currentIndex().row(), 3);
    QCOMPARE(w.h.rom.Bytes(), changed);
    QVERIFY(w.editor().Model().Document().Level() == level);

    // Shown again it is the same window; Close ROM empties it.
    w.actions->HistoryAction()->trigger();
    // The same window is shown again, not a new one.
    QCOMPARE(w.actions->HistoryWindow(), history);
    w.editor().Action(QStringLiteral("mnuCloseROM"))->trigger();
    // After Close ROM only the starting row is left.
    QCOMPARE(view->model()->rowCount(), 1);
}

QTEST_MAIN(UndoTest)
#include "tst_undo.moc"
