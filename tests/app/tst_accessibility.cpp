// Screen readers and the keyboard: every input field of the windows has a name
// a reader on Linux can read, only the controls the window shows take Tab or
// appear to a reader, and the level canvas and the tile palette say which cell
// the keyboard is on and announce when it moves.

#include "support/TestSupport.h"

#include "app/Mnemonics.h"
#include "app/ViewActions.h"
#include "views/overview/LevelOverviewWindow.h"

#include "app/TileArtActions.h"
#include "views/canvas/LevelCanvas.h"
#include "views/level/LevelPanel.h"
#include "views/metatile/MetatileEditor.h"
#include "views/tileart/ReplaceMetatileDialog.h"
#include "views/tileart/TileArtWindow.h"
#include "views/widgets/PictureBox.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QAbstractSpinBox>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QtTest>

using namespace mossgrove;
using namespace mossgrove::test;

namespace {

// Every interface under `root`, depth first.
void Walk(QAccessibleInterface* root, QList<QAccessibleInterface*>& all) {
    all << root;
    for (int i = 0; i < root->childCount(); ++i)
        if (QAccessibleInterface* child = root->child(i)) Walk(child, all);
}

bool IsInputField(QObject* object) {
    return qobject_cast<QLineEdit*>(object) || qobject_cast<QComboBox*>(object) ||
           qobject_cast<QAbstractSlider*>(object) || qobject_cast<QAbstractScrollArea*>(object) ||
           qobject_cast<QAbstractSpinBox*>(object) || qobject_cast<PictureBox*>(object);
}

// The texts of the labels a reader finds through the labelled-by relation (the labels' buddies).
QStringList LabelledBy(QAccessibleInterface* item) {
    QStringList labels;
    for (const auto& [other, relation] : item->relations(QAccessible::Label)) labels << other->text(QAccessible::Name);
    return labels;
}

// What a reader on Linux calls a field: its labels, or its own name when that is
// more than its value (Qt names a drop-down list there after its current item).
QString ReaderName(QAccessibleInterface* item) {
    const QStringList labels = LabelledBy(item);
    if (!labels.isEmpty()) return labels.join(u' ');
    const QString name = item->text(QAccessible::Name).trimmed();
    return name == item->text(QAccessible::Value).trimmed() ? QString() : name;
}

// The input fields under `root` that a reader has no name for, by object name; `inside`
// limits them to its children. `shown` counts those a reader meets (not invisible).
QStringList UnnamedFields(QWidget* root, QWidget* inside, int* shown = nullptr) {
    QList<QAccessibleInterface*> all;
    Walk(QAccessible::queryAccessibleInterface(root), all);
    QStringList unnamed;
    for (QAccessibleInterface* item : all) {
        auto* widget = qobject_cast<QWidget*>(item->object());
        // The parts inside a control (a list's view, a scroll bar's arrows) belong to it.
        if (!widget || !IsInputField(widget) || (inside && widget->parentWidget() != inside)) continue;
        if (shown && !item->state().invisible) ++*shown;
        if (ReaderName(item).isEmpty()) unnamed << widget->objectName();
    }
    return unnamed;
}

// The direct child of the client area that `widget` is, or is a part of.
QWidget* ControlOf(QWidget* widget, QWidget* client) {
    while (widget && widget->parentWidget() != client) widget = widget->parentWidget();
    return widget;
}

// Whether the window shows all of `control`: not hidden, and inside the client area as it is cut.
bool InView(QWidget* control, QWidget* client) {
    return control->isVisible() && client->rect().contains(QRect(control->mapTo(client, QPoint()), control->size()));
}


}  // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    void noInputFieldIsUnnamed_data();
    void noInputFieldIsUnnamed();
    void headerLabelsNameTheirFields();
    void fieldsOfTheOtherWindowsAreNamed();
    void onlyControlsInViewTakeTheKeyboard_data();
    void onlyControlsInViewTakeTheKeyboard();
    void canvasAndPaletteTellTheCellUnderTheKeyboard();
    void menusOpenByTheirLetters();
};

void AccessibilityTest::noInputFieldIsUnnamed_data() {
    QTest::addColumn<bool>("advanced");
    QTest::addColumn<int>("expectedFields");
    // 9 text boxes, 2 lists, 2 scroll bars and the three pictures of the upper part
    // (the canvas and the palette take the keyboard; the preview is named too).
    QTest::addRow("compact") << false << 16;
    // And the metatile editor's four selectors and its preview.
    QTest::addRow("advanced") << true << 21;
}

void AccessibilityTest::noInputFieldIsUnnamed() {
    QFETCH(bool, advanced);
    QFETCH(int, expectedFields);
    EditorHarness h;
    h.editor->show();
    h.Open();
    if (advanced) h.editor->mnuDbgView_Click();
    QCOMPARE(h.editor->AdvancedView(), advanced);
    // Both before a level is read (the lists show nothing) and after (they show an item).
    for (bool read : {false, true}) {
        if (read) h.editor->Level().CMDlvlread->click();
        int fields = 0;
        const QStringList unnamed = UnnamedFields(h.editor.get(), h.editor->Client(), &fields);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u',')));
        // The log is hidden in both views, so marked invisible; it is named as well.
        QCOMPARE(fields, expectedFields);
    }
}

void AccessibilityTest::headerLabelsNameTheirFields() {
    EditorHarness h;
    h.editor->show();
    h.Open();
    h.editor->Level().CMDlvlread->click();
    // Each label beside the header panel's fields, and the field it names first.
    const std::pair<const char*, const char*> labelled[] = {
        {"InLevelMusic", "In-Level Music"},
        {"BallXSetting", "Ball 1's Start position (in tiles)"},
        {"Ball2XSetting", "Ball 2"},
        {"SnoopyXPos", "Snoopy's Start Position (in tiles)"},
        {"NoOfBalls", "Balls"},
        {"Combo2", "Level's Powerup"},
        {"PowerUpX", "Location (in tiles)"},
    };
    for (const auto& [field, label] : labelled) {
        QWidget* widget = h.Find<QWidget>(QString::fromLatin1(field));
        QVERIFY2(widget, field);
        QCOMPARE(LabelledBy(QAccessible::queryAccessibleInterface(widget)), QStringList{QString::fromUtf8(label)});
    }
    // The list of music numbers tells what the music field takes.
    QCOMPARE(QAccessible::queryAccessibleInterface(h.editor->Level().InLevelMusic)->text(QAccessible::Description),
             QStringLiteral("< 3, 5, 19, 21, 23, 25, 27, 29, 31, 33, 35, 37"));
}

void AccessibilityTest::fieldsOfTheOtherWindowsAreNamed() {
    EditorHarness h;
    h.editor->show();
    h.Open();
    h.editor->Action(QStringLiteral("mnuTileArt"))->trigger();
    TileArtWindow* art = h.editor->TileArt().ArtWindow();
    QVERIFY(art && art->isVisible());
    QCOMPARE(ReaderName(QAccessible::queryAccessibleInterface(art->PatternNumber)), QStringLiteral("Pattern number"));
    QCOMPARE(UnnamedFields(art, nullptr), QStringList());

    h.editor->TileArt().ShowReplaceMetatile();
    ReplaceMetatileDialog* replace = h.editor->TileArt().ReplaceDialog();
    QVERIFY(replace && replace->isVisible());
    QCOMPARE(UnnamedFields(replace, nullptr), QStringList());
    replace->reject();

    h.editor->Action(QStringLiteral("mnuEmulator"))->trigger();
    auto* emulator = h.editor->findChild<QDialog*>(QStringLiteral("EmulatorDialog"));
    QVERIFY(emulator && emulator->isVisible());
    QCOMPARE(UnnamedFields(emulator, nullptr), QStringList());
    emulator->reject();
}

void AccessibilityTest::onlyControlsInViewTakeTheKeyboard_data() {
    QTest::addColumn<bool>("advanced");
    QTest::addRow("compact") << false;
    QTest::addRow("advanced") << true;
}

void AccessibilityTest::onlyControlsInViewTakeTheKeyboard() {
    QFETCH(bool, advanced);
    EditorHarness h;
    MainEditor& editor = *h.editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    h.Open();
    if (advanced) editor.mnuDbgView_Click();
    QCOMPARE(editor.AdvancedView(), advanced);
    editor.Level().CMDlvlread->click();  // every control that works on a level is enabled
    QWidget* client = editor.Client();
    const QByteArray rom = h.rom.Bytes();

    // Once round the Tab chain, from the canvas back to it.
    QWidget* start = editor.Canvas().PicEditor;
    start->setFocus(Qt::TabFocusReason);
    QSet<QWidget*> reached{start};
    QList<QWidget*> order{start};
    for (int presses = 0; presses < 100; ++presses) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        if (focus == start) break;
        QWidget* control = ControlOf(focus, client);
        QVERIFY2(control, qPrintable(focus->objectName()));
        QVERIFY2(InView(control, client), qPrintable(control->objectName() + QStringLiteral(" has the focus")));
        reached << control;
        if (!order.contains(control)) order << control;
    }
    QCOMPARE(QApplication::focusWidget(), start);
    // Every control the window shows and Tab can reach is reached.
    for (QWidget* control : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!InView(control, client) || !control->isEnabled() || !(control->focusPolicy() & Qt::TabFocus)) continue;
        QVERIFY2(reached.contains(control), qPrintable(control->objectName() + QStringLiteral(" is never reached")));
    }
    const MetatileEditor& metatiles = editor.Metatiles();
    QCOMPARE(reached.contains(metatiles.CMDTsaEdit), advanced);
    QCOMPARE(reached.contains(metatiles.CMDSaveTSA), advanced);
    // The scroll bars too: the level selector right before its Read and Write
    // buttons, the tile number, and in the advanced view the metatile's four.
    const LevelPanel& level = editor.Level();
    QVERIFY(reached.contains(level.HScroll1));
    QCOMPARE(order.indexOf(level.CMDlvlread), order.indexOf(level.HScroll1) + 1);
    QCOMPARE(order.indexOf(level.CMDlvlwrite), order.indexOf(level.HScroll1) + 2);
    QVERIFY(reached.contains(h.Find<QScrollBar>(QStringLiteral("ManualTileNo"))));
    for (QScrollBar* bar : metatiles.HStsa) QCOMPARE(reached.contains(bar), advanced);
    // A scroll bar in focus takes the arrow keys: the selector steps to level 2.
    level.HScroll1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(level.HScroll1, Qt::Key_Right);
    QCOMPARE(level.HScroll1->value(), 2);
    QCOMPARE(level.CMDlvlread->text(), QStringLiteral("Read Level #2"));
    QCOMPARE(h.rom.Bytes(), rom);

    // A screen reader meets only what the window shows: the rest is marked invisible
    // (on Linux neither "visible" nor "showing"), as the hidden log always was.
    QList<QAccessibleInterface*> all;
    Walk(QAccessible::queryAccessibleInterface(&editor), all);
    QSet<QWidget*> exposed;
    for (QAccessibleInterface* item : all) {
        auto* widget = qobject_cast<QWidget*>(item->object());
        QWidget* control = widget ? ControlOf(widget, client) : nullptr;
        if (!control || item->state().invisible) continue;
        exposed << control;
        QVERIFY2(InView(control, client), qPrintable(control->objectName() + QStringLiteral(" is exposed")));
    }
    QCOMPARE(exposed.contains(metatiles.CMDSaveTSA), advanced);
    QCOMPARE(exposed.contains(metatiles.HStsa[0]), advanced);
}

void AccessibilityTest::canvasAndPaletteTellTheCellUnderTheKeyboard() {
    EditorHarness h;
    h.editor->show();
    h.Open();
    auto* canvas = h.Find<PictureBox>(QStringLiteral("PicEditor"));
    QAccessibleInterface* canvasItem = QAccessible::queryAccessibleInterface(canvas);
    QCOMPARE(canvasItem->role(), QAccessible::Canvas);
    QCOMPARE(canvasItem->text(QAccessible::Name), QStringLiteral("Level canvas"));

    LevelSnapshot level = h.editor->Model().Document().Level();
    level.map[CellIndex(1, 0)] = 33;
    h.editor->Model().ReplaceLevel(level, QStringLiteral("Test level"));
    canvas->setFocus(Qt::TabFocusReason);
    // What a screen reader is told (the platform's bridge is not there offscreen).
    QSignalSpy canvasSays(canvas, &PictureBox::valueAnnounced);
    QTest::keyClick(canvas, Qt::Key_Right);
    QCOMPARE(canvasItem->text(QAccessible::Value), QStringLiteral("Column 1, row 0: metatile 33"));
    QCOMPARE(canvasSays.size(), 1);
    QCOMPARE(canvasSays.first().first().toString(), QStringLiteral("Column 1, row 0: metatile 33"));

    auto* palette = h.Find<PictureBox>(QStringLiteral("PicTileBox"));
    QAccessibleInterface* paletteItem = QAccessible::queryAccessibleInterface(palette);
    QCOMPARE(paletteItem->text(QAccessible::Name), QStringLiteral("Tile palette"));
    palette->setFocus(Qt::TabFocusReason);
    QSignalSpy paletteSays(palette, &PictureBox::valueAnnounced);
    QCOMPARE(int(h.editor->Model().CurrentTile()), 0);
    QTest::keyClick(palette, Qt::Key_Down);
    QCOMPARE(paletteItem->text(QAccessible::Value),
             QStringLiteral("Tile 7: Right Pusher. When stepped on, this tile pushes Snoopy to the right."));
    QVERIFY(!paletteSays.isEmpty());
    QCOMPARE(paletteSays.last().first().toString(), paletteItem->text(QAccessible::Value));
}

// Alt and a menu's letter opens it, and an item's letter in the open menu
// chooses it; each caption keeps its words, and no two neighbours share a letter.
void AccessibilityTest::menusOpenByTheirLetters() {
    EditorHarness h;
    MainEditor& editor = *h.editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    h.Open();
    const auto letters = [](const QList<QAction*>& actions) {
        QStringList taken;
        for (const QAction* action : actions) {
            if (action->isSeparator()) continue;
            const QKeySequence key = QKeySequence::mnemonic(action->text());
            if (key.isEmpty()) return QStringList{QStringLiteral("none: ") + action->text()};
            if (taken.contains(key.toString())) return QStringList{QStringLiteral("twice: ") + action->text()};
            taken << key.toString();
        }
        return taken;
    };
    const QList<QAction*> menus = editor.menuBar()->actions();
    QVERIFY2(!letters(menus).join(u' ').contains(u':'), qPrintable(letters(menus).join(u' ')));
    for (QAction* menu : menus)
        QVERIFY2(!letters(menu->menu()->actions()).join(u' ').contains(u':'), qPrintable(WithoutMnemonic(menu->text())));
    QCOMPARE(editor.Menu(QStringLiteral("menuView"))->menuAction()->text(), QStringLiteral("&View"));
    // A caption's "&" stays text (shown once), and the mnemonic goes before one of its letters.
    QCOMPARE(WithoutMnemonic(QStringLiteral("Save && E&xit")), QStringLiteral("Save & Exit"));

    // Alt+V, then Level Overview's letter.
    QMenu* view = editor.Menu(QStringLiteral("menuView"));
    QTest::keyClick(&editor, Qt::Key_V, Qt::AltModifier);
    QTRY_VERIFY(view->isVisible());
    QAction* overview = editor.Action(QStringLiteral("mnuLevelOverview"));
    const QKeySequence letter = QKeySequence::mnemonic(overview->text());
    QVERIFY(!letter.isEmpty());
    QTest::keyClick(view, letter[0].key());
    QTRY_VERIFY(!view->isVisible());
    QVERIFY(editor.View().Overview() && editor.View().Overview()->isVisible());
}

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
