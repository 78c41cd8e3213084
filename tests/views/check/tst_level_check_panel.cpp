// The "Level Check" window built on a model with the level views, as the
// window opens it: every row is named for a screen reader and reachable with
// the keyboard. (Its list following edits, the status line's count and the
// way to a finding's cell, through the real editor: tst_level_check_panel_in_window.)

#include "support/LevelViews.h"
#include "views/check/CheckRows.h"

#include "model/rules/LevelChecker.h"
#include "views/check/LevelCheckPanel.h"
#include "views/widgets/PictureBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QtTest>

using namespace mossgrove;
using namespace mossgrove::test;

namespace {

// The level views with the check's window beside them, as Level Check opens
// it: the demo ROM open, `level` read and the window shown.
struct Window {
    explicit Window(int level) {
        h.client->show();
        if (!QTest::qWaitForWindowActive(h.client.get())) qFatal("views not active");
        const bool opened = h.Open();
        QTEST_ASSERT(opened);
        Read(level);
        panel = new LevelCheckPanel(*h.model, checker, h.client.get());
        panel->show();
        panel->raise();
        panel->activateWindow();
        if (!QTest::qWaitForWindowExposed(panel)) qFatal("no Level Check window");
    }
    void Read(int level) {
        v.level.HScroll1->setValue(level);
        QTest::mouseClick(v.level.CMDlvlread, Qt::LeftButton);
    }
    void Paint(int column, int row, int tile) {
        h.model->SelectTile(tile);
        QTest::mouseClick(v.canvas.PicEditor, Qt::LeftButton, Qt::NoModifier, QPoint(16 * column + 8, 16 * row + 8));
    }
    QStringList Listed() const { return Rows(panel->List); }

    LevelViews v;
    ViewHarness& h = v.h;
    LevelChecker checker{*h.model};
    LevelCheckPanel* panel = nullptr;
};

}  // namespace

class LevelCheckPanelTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void namedAndReachableWithTheKeyboard();
};

void LevelCheckPanelTest::namedAndReachableWithTheKeyboard() {
    Window w(2);
    w.Paint(5, 2, 17);
    w.Paint(6, 2, 17);
    QCOMPARE(w.panel->accessibleName(), QStringLiteral("Level Check"));
    QCOMPARE(w.panel->List->accessibleName(), QStringLiteral("Findings"));
    QCOMPARE(w.panel->List->topLevelItem(0)->data(LevelCheckPanel::SeverityColumn, Qt::AccessibleTextRole).toString(),
             QStringLiteral("Error at (3, 1): The Woodstock at (3, 1) can never be reached: solid walls close it in."));
    // Tab from the All Levels box reaches the list, and the arrows every row.
    w.panel->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.panel));
    w.panel->AllLevels->setFocus();
    QTest::keyClick(w.panel->AllLevels, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.panel->List);
    QTreeWidget* list = w.panel->List;
    QCOMPARE(list->currentItem(), list->topLevelItem(0));
    QStringList visited{RowText(list->currentItem())};
    for (int i = 1; i < list->topLevelItemCount(); ++i) {
        QTest::keyClick(list, Qt::Key_Down);
        visited << RowText(list->currentItem());
    }
    QCOMPARE(visited, w.Listed());
    QCOMPARE(visited.size(), 3);
    // The All Levels box itself is a key away.
    QTest::keyClick(list, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), w.panel->AllLevels);
    QTest::keyClick(w.panel->AllLevels, Qt::Key_Space);
    QVERIFY(w.panel->AllLevels->isChecked());
}

QTEST_MAIN(LevelCheckPanelTest)
#include "tst_level_check_panel.moc"
