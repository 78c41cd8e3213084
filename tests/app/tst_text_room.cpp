// No text of the window or of the windows it opens is cut: at each zoom, with
// a ROM open and a level read, every caption, drop-down item, menu item (with
// its shortcut) and list cell has the room it needs; a status longer than its
// line ends in an ellipsis and shows whole in its tooltip.

#include "support/TestSupport.h"
#include "support/TextRoom.h"

#include "app/CheckActions.h"
#include "app/ViewActions.h"
#include "views/check/LevelCheckPanel.h"
#include "views/level/LevelPanel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTreeWidget>
#include <QtTest>

using namespace mossgrove;
using namespace mossgrove::test;

namespace {

// One of the longest status texts the window sets, and the level check's count shown after it.
const QString kLongStatus = QStringLiteral("ROM file replaced by one Mossgrove cannot edit: closed, level kept.");
const QString kCheckNote = QStringLiteral("Level check: 1 error, no warnings");

QString Lines(const QStringList& cut) { return QStringLiteral("\n") + cut.join(QLatin1Char('\n')); }

}  // namespace

class TextRoomTest : public QObject {
    Q_OBJECT
private slots:
    void noTextOfTheWindowIsCut_data();
    void noTextOfTheWindowIsCut();
    void aLongStatusEndsInAnEllipsisAndShowsWholeInItsTooltip();
};

void TextRoomTest::noTextOfTheWindowIsCut_data() {
    QTest::addColumn<int>("zoom");
    QTest::addRow("1x") << 1;
    QTest::addRow("2x") << 2;
}

void TextRoomTest::noTextOfTheWindowIsCut() {
    QFETCH(int, zoom);
    EditorHarness h;
    MainEditor& editor = *h.editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    h.Open();
    editor.View().SetZoom(zoom);
    QCOMPARE(editor.View().Zoom(), zoom);
    if (!editor.AdvancedView()) editor.mnuDbgView_Click();
    // Level 21 has a null header: the drop-down lists show "(No Setting)", the check says why.
    editor.Level().HScroll1->setValue(21);
    editor.Level().CMDlvlread->click();
    QCOMPARE(editor.Level().Combo2->currentText(), QStringLiteral("(No Setting)"));
    editor.SetStatusNote(kCheckNote);
    editor.SetStatus(kLongStatus);
    // Undo names the step, the longest item of the Edit menu.
    QVERIFY(editor.Menu(QStringLiteral("menuEdit")));
    QVERIFY2(CutTexts(&editor).isEmpty(), qPrintable(Lines(CutTexts(&editor))));

    // The windows the View menu opens, as the user first sees them.
    editor.Action(QStringLiteral("mnuLevelCheck"))->trigger();
    auto* check = editor.findChild<LevelCheckPanel*>();
    QVERIFY(check && check->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(check));
    QVERIFY(check->List->topLevelItemCount() > 0);
    QVERIFY2(CutTexts(check).isEmpty(), qPrintable(Lines(CutTexts(check))));
    check->AllLevels->setChecked(true);
    QVERIFY2(CutTexts(check).isEmpty(), qPrintable(Lines(CutTexts(check))));

    for (const char* item : {"mnuChanges", "mnuLevelOverview", "mnuActivityLog", "mnuTileArt"}) {
        editor.Action(QString::fromLatin1(item))->trigger();
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible() || window == &editor || window == check || qobject_cast<QMenu*>(window)) continue;
            QVERIFY(QTest::qWaitForWindowExposed(window));
            const QStringList cut = CutTexts(window);
            QVERIFY2(cut.isEmpty(), qPrintable(QString::fromLatin1(item) + Lines(cut)));
        }
    }
}

void TextRoomTest::aLongStatusEndsInAnEllipsisAndShowsWholeInItsTooltip() {
    EditorHarness h;
    MainEditor& editor = *h.editor;
    editor.show();
    h.Open();
    auto* status = h.Find<QLabel>(QStringLiteral("StatusMan"));
    editor.SetStatusNote(kCheckNote);
    editor.SetStatus(kLongStatus);
    const QString whole = kLongStatus + QStringLiteral(" \u2014 ") + kCheckNote;
    // The label's text, read by a screen reader, is the whole line; the tooltip too while it is cut.
    QCOMPARE(status->text(), whole);
    QCOMPARE(status->toolTip(), whole);
    QVERIFY(CutTexts(status).isEmpty());
    // What fits has no tooltip.
    editor.SetStatus(QStringLiteral("Finished."));
    QCOMPARE(status->toolTip(), QString());
}

QTEST_MAIN(TextRoomTest)
#include "tst_text_room.moc"
