// Screen readers: every input field of the window has a name, and the level
// canvas and the tile palette say which cell the keyboard is on and announce
// when it moves.

#include "support/TestSupport.h"

#include "views/widgets/PictureBox.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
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
           qobject_cast<PictureBox*>(object);
}


}  // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    void noInputFieldIsUnnamed();
    void canvasAndPaletteTellTheCellUnderTheKeyboard();
};

void AccessibilityTest::noInputFieldIsUnnamed() {
    EditorHarness h;
    h.editor->show();
    h.Open();
    QList<QAccessibleInterface*> all;
    Walk(QAccessible::queryAccessibleInterface(h.editor.get()), all);
    QStringList unnamed;
    int fields = 0;
    for (QAccessibleInterface* item : all) {
        auto* widget = qobject_cast<QWidget*>(item->object());
        // The parts inside a control (a list's view, a scroll bar's arrows) belong to it.
        if (!widget || !IsInputField(widget) || widget->parentWidget() != h.editor->Client()) continue;
        ++fields;
        if (item->text(QAccessible::Name).trimmed().isEmpty()) unnamed << widget->objectName();
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u',')));
    // 9 text boxes, 2 lists, 6 scroll bars and the five pictures (the canvas and
    // the palette take the keyboard; the previews are named too). The log is
    // hidden in the compact view, so not in the tree; it is named as well.
    QCOMPARE(fields, 22);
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
    h.editor->Model().Document().Replace(level, QStringLiteral("Test level"));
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

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
