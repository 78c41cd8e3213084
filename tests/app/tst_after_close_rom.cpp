// File > "Close ROM" through the real window: what was under way on the canvas
// (a selection, cells pasted and waiting for their click) is dropped with the
// status text that asked for the click, and the header fields, like Read and
// Write, are disabled until a ROM is open again.

#include "views/canvas/CanvasTestSupport.h"

#include "views/canvas/LevelCanvas.h"
#include "views/level/LevelPanel.h"
#include "views/widgets/PictureBox.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

using namespace mossgrove;
using namespace mossgrove::test;

namespace {

QPoint Centre(int column, int row) { return {16 * column + 8, 16 * row + 8}; }

// The header panel's fields: the text boxes, the two lists and the four check boxes.
QList<QWidget*> HeaderFields(LevelPanel& panel) {
    QList<QWidget*> fields;
    for (int field = 0; field < kPanelFieldCount; ++field) fields << panel.FieldWidget(static_cast<PanelField>(field));
    fields << panel.BallSkip << panel.SnoopyFl << panel.PwrUpOff << panel.BlankHeader;
    return fields;
}

}  // namespace

class AfterCloseRomTest : public QObject {
    Q_OBJECT
private slots:
    void closeDropsTheSelectionAndThePendingPaste();
    void headerFieldsFollowTheOpenRom();
};

void AfterCloseRomTest::closeDropsTheSelectionAndThePendingPaste() {
    EditorHarness h;
    MainEditor& editor = *h.editor;
    editor.show();
    QApplication::setActiveWindow(&editor);
    h.Open();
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
    const int topLeft = editor.Model().CurrentStamp().TopLeft();

    editor.Action(QStringLiteral("mnuCloseROM"))->trigger();
    QVERIFY(canvas.Selection().isEmpty());
    QVERIFY(editor.Model().CurrentStamp().IsSingle());
    QCOMPARE(int(editor.Model().CurrentTile()), topLeft);  // as Esc leaves it
    QVERIFY2(!editor.Status().startsWith(QStringLiteral("Pasted")), qPrintable(editor.Status()));

    // Open again: a click paints one cell, not the cells pasted before.
    h.Open();
    editor.Level().CMDlvlread->click();
    const LevelMap before = editor.Model().Document().Map();
    QTest::mouseClick(picture, Qt::LeftButton, {}, Centre(5, 4));
    const LevelMap after = editor.Model().Document().Map();
    for (int cell = 0; cell < kLevelMapSize; ++cell)
        if (cell != CellIndex(5, 4)) QCOMPARE(int(after[std::size_t(cell)]), int(before[std::size_t(cell)]));
    QCOMPARE(int(after[std::size_t(CellIndex(5, 4))]), topLeft);
}

void AfterCloseRomTest::headerFieldsFollowTheOpenRom() {
    EditorHarness h;
    MainEditor& editor = *h.editor;
    editor.show();
    const QList<QWidget*> fields = HeaderFields(editor.Level());
    QCOMPARE(fields.size(), 15);
    const auto enabled = [&](bool expected) {
        for (QWidget* field : fields)
            if (field->isEnabled() != expected) return field->objectName();
        return QString();
    };
    QCOMPARE(enabled(false), QString());  // nothing is open at start
    h.Open();
    QCOMPARE(enabled(true), QString());
    editor.Level().CMDlvlread->click();
    const QString music = editor.Level().InLevelMusic->text();

    editor.Action(QStringLiteral("mnuCloseROM"))->trigger();
    QCOMPARE(enabled(false), QString());
    // A click and typing reach none of them.
    QTest::keyClicks(editor.Level().InLevelMusic, QStringLiteral("9"));
    QCOMPARE(editor.Level().InLevelMusic->text(), music);
    const Qt::CheckState state = editor.Level().SnoopyFl->checkState();
    QTest::mouseClick(editor.Level().SnoopyFl, Qt::LeftButton);
    QCOMPARE(editor.Level().SnoopyFl->checkState(), state);
    h.Open();
    QCOMPARE(enabled(true), QString());
}

QTEST_MAIN(AfterCloseRomTest)
#include "tst_after_close_rom.moc"
