// The "Level Check" window through the real editor: its list and the status
// line's count follow a paint, an undo and a header field; a double-click or
// Enter puts the cell cursor on a finding's cell; "All Levels" lists the
// stored levels' findings and reads the level chosen; findings from another
// source join the list. (Its names and keyboard path: tst_level_check_panel.)

#include "support/TestSupport.h"
#include "views/check/CheckRows.h"

#include "app/CheckActions.h"
#include "app/ViewActions.h"
#include "model/rules/LevelChecker.h"
#include "views/canvas/LevelCanvas.h"
#include "views/check/LevelCheckPanel.h"
#include "views/level/LevelPanel.h"
#include "views/widgets/PictureBox.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QtTest>

using namespace mossgrove;
using namespace mossgrove::test;

namespace {

// A double-click as the platform delivers it: press and release, then the double-click and release.
void DoubleClick(QTreeWidget* list, QTreeWidgetItem* item) {
    const QPoint at = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// The editor on the demo ROM with `level` read and the Level Check window open.
struct Window {
    explicit Window(int level) {
        h.editor->show();
        if (!QTest::qWaitForWindowActive(h.editor.get())) qFatal("window not active");
        h.Open();
        Read(level);
        editor().Action(QStringLiteral("mnuLevelCheck"))->trigger();
        panel = editor().Check().Panel();
        if (!panel || !QTest::qWaitForWindowExposed(panel)) qFatal("no Level Check window");
    }
    MainEditor& editor() { return *h.editor; }
    void Read(int level) {
        editor().Level().HScroll1->setValue(level);
        QTest::mouseClick(editor().Level().CMDlvlread, Qt::LeftButton);
    }
    void Paint(int column, int row, int tile) {
        editor().Model().SelectTile(tile);
        QTest::mouseClick(editor().Canvas().PicEditor, Qt::LeftButton, Qt::NoModifier,
                          QPoint(16 * column + 8, 16 * row + 8) * editor().View().Zoom());
    }
    void Type(QLineEdit* box, const QString& text) {
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }
    QStringList Listed() const { return Rows(panel->List); }
    // On the box itself: the layout makes the check box wider than its text.
    void ClickAllLevels() {
        QTest::mouseClick(panel->AllLevels, Qt::LeftButton, Qt::NoModifier, QPoint(6, panel->AllLevels->height() / 2));
    }

    EditorHarness h;
    LevelCheckPanel* panel = nullptr;
};

}  // namespace

class LevelCheckPanelInWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void followsPaintUndoAndFields();
    void doubleClickAndEnterGoToTheCell();
    void allLevelsListsTheRomAndReadsTheLevelChosen();
    void extraFindingsJoinTheList();
    void noLevelYet();
};

void LevelCheckPanelInWindowTest::followsPaintUndoAndFields() {
    Window w(3);
    QCOMPARE(w.Listed(), QStringList());
    QCOMPARE(w.panel->Summary->text(), QStringLiteral("Level 3 on the canvas: no errors, no warnings."));
    QVERIFY(w.editor().StatusLine().endsWith(QStringLiteral(" \u2014 Level check: no errors, no warnings")));

    // Snoopy starts at (3, 1) in level 3.
    w.Paint(3, 1, 33);
    QCOMPARE(w.Listed(), QStringList{QStringLiteral("Error (3, 1) snoopy-in-wall")});
    QCOMPARE(w.panel->List->topLevelItem(0)->text(LevelCheckPanel::MessageColumn),
             QStringLiteral("Snoopy starts inside a solid wall at (3, 1): nothing passes that tile."));
    QCOMPARE(w.editor().StatusLine(), w.editor().Status() + QStringLiteral(" \u2014 Level check: 1 error, no warnings"));

    w.editor().Model().Undo();
    QCOMPARE(w.Listed(), QStringList());
    QVERIFY(w.editor().StatusLine().endsWith(QStringLiteral("Level check: no errors, no warnings")));
    w.editor().Model().Redo();
    QCOMPARE(w.Listed(), QStringList{QStringLiteral("Error (3, 1) snoopy-in-wall")});
    w.editor().Model().Undo();

    // A field counts as typed, before any write; errors come before warnings.
    w.Type(w.editor().Level().SnoopyXPos, QStringLiteral("12"));
    w.Paint(5, 5, 17);
    QCOMPARE(w.Listed(), (QStringList{QStringLiteral("Error snoopy-off-grid"), QStringLiteral("Warning (5, 5) undefined-tile")}));
    QVERIFY(w.editor().StatusLine().endsWith(QStringLiteral("Level check: 1 error, 1 warning")));
    QCOMPARE(w.h.rom.Bytes(), w.h.rom.Original());  // the check writes nothing
}

void LevelCheckPanelInWindowTest::doubleClickAndEnterGoToTheCell() {
    Window w(2);
    QCOMPARE(w.Listed(), QStringList{QStringLiteral("Error (3, 1) woodstock-unreachable")});
    DoubleClick(w.panel->List, w.panel->List->topLevelItem(0));
    QCOMPARE(w.editor().Canvas().CursorCell(), QPoint(3, 1));
    QTRY_VERIFY(w.editor().Canvas().PicEditor->hasFocus());

    // A second finding, then Enter on it from the keyboard.
    w.editor().Canvas().PlaceCursor({0, 0});
    w.Paint(6, 4, 17);
    QCOMPARE(w.Listed(), (QStringList{QStringLiteral("Error (3, 1) woodstock-unreachable"),
                                      QStringLiteral("Warning (6, 4) undefined-tile")}));
    w.panel->activateWindow();
    w.panel->List->setFocus();
    w.panel->List->setCurrentItem(w.panel->List->topLevelItem(1));
    QTest::keyClick(w.panel->List, Qt::Key_Return);
    QCOMPARE(w.editor().Canvas().CursorCell(), QPoint(6, 4));
    // The level on the canvas is not read again.
    QCOMPARE(w.editor().Model().Document().Map()[CellIndex(6, 4)], std::uint8_t{17});
}

void LevelCheckPanelInWindowTest::allLevelsListsTheRomAndReadsTheLevelChosen() {
    Window w(5);
    w.ClickAllLevels();
    QVERIFY(w.panel->AllLevels->isChecked());
    QTreeWidget* list = w.panel->List;
    QCOMPARE(w.Listed(), (QStringList{QStringLiteral("Level 2: 1 error, no warnings"),
                                      QStringLiteral("Level 21: no errors, 1 warning"),
                                      QStringLiteral("Level 43: no errors, 1 warning"),
                                      QStringLiteral("Level 64: no errors, 1 warning"),
                                      QStringLiteral("Level 86: no errors, 1 warning")}));
    QCOMPARE(RowText(list->topLevelItem(0)->child(0)), QStringLiteral("Error (3, 1) woodstock-unreachable"));
    QCOMPARE(RowText(list->topLevelItem(1)->child(0)), QStringLiteral("Warning null-header"));
    QVERIFY(w.panel->Summary->text().startsWith(QStringLiteral("The 86 levels in the ROM: 1 error, 4 warnings in 5 levels.")));

    DoubleClick(list, list->topLevelItem(0)->child(0));
    QCOMPARE(w.editor().Model().Document().Source(), LevelSource::Of(2));
    QCOMPARE(w.editor().Level().HScroll1->value(), 2);
    QCOMPARE(w.editor().Canvas().CursorCell(), QPoint(3, 1));

    // A level row reads that level.
    DoubleClick(list, list->topLevelItem(1));
    QCOMPARE(w.editor().Model().Document().Source(), LevelSource::Of(21));

    // Level 5 written with a wall on Snoopy's start: the list follows the write.
    w.Read(5);
    const int snoopyX = w.editor().Level().SnoopyXPos->text().toInt();
    const int snoopyY = w.editor().Level().SnoopyYPos->text().toInt();
    w.Paint(snoopyX, snoopyY, 32);
    QCOMPARE(w.Listed().size(), 5);  // the stored levels are as they were
    QTest::mouseClick(w.editor().Level().CMDlvlwrite, Qt::LeftButton);
    QCOMPARE(w.Listed().size(), 6);
    QCOMPARE(w.Listed()[1], QStringLiteral("Level 5: 1 error, no warnings"));
    QCOMPARE(RowText(list->topLevelItem(1)->child(0)),
             QStringLiteral("Error (%1, %2) snoopy-in-wall").arg(snoopyX).arg(snoopyY));
    w.editor().Model().Undo();  // the write
    QCOMPARE(w.Listed().size(), 5);

    // Off again: the canvas level.
    w.ClickAllLevels();
    QCOMPARE(w.Listed(), QStringList{QStringLiteral("Error (%1, %2) snoopy-in-wall").arg(snoopyX).arg(snoopyY)});
}

void LevelCheckPanelInWindowTest::extraFindingsJoinTheList() {
    Window w(3);
    LevelChecker& checker = w.editor().Check().Checker();
    checker.SetExtraFindings([](const LevelMap& map, const LevelHeader&, int level) {
        std::vector<Finding> found;
        if (map[0] == 33) found.push_back({QStringLiteral("corner-wall"), Severity::Warning, level, QPoint(0, 0), QStringLiteral("A wall in the corner.")});
        found.push_back({QStringLiteral("always"), Severity::Error, level, std::nullopt, QStringLiteral("Always wrong.")});
        return found;
    });
    QCOMPARE(w.Listed(), (QStringList{QStringLiteral("Error always"), QStringLiteral("Warning (0, 0) corner-wall")}));
    QVERIFY(w.editor().StatusLine().endsWith(QStringLiteral("Level check: 1 error, 1 warning")));
    w.Paint(3, 1, 33);
    QCOMPARE(w.Listed(), (QStringList{QStringLiteral("Error (3, 1) snoopy-in-wall"), QStringLiteral("Error always"),
                                      QStringLiteral("Warning (0, 0) corner-wall")}));
    // Every stored level has the extra error too.
    w.ClickAllLevels();
    QCOMPARE(w.panel->List->topLevelItemCount(), 86);
    checker.SetExtraFindings(nullptr);
    QCOMPARE(w.panel->List->topLevelItemCount(), 5);
}

void LevelCheckPanelInWindowTest::noLevelYet() {
    EditorHarness h;
    h.editor->show();
    h.Open();
    h.editor->Action(QStringLiteral("mnuLevelCheck"))->trigger();
    LevelCheckPanel* panel = h.editor->Check().Panel();
    QVERIFY(panel && panel->isVisible());
    QCOMPARE(panel->List->topLevelItemCount(), 0);
    QCOMPARE(panel->Summary->text(), QStringLiteral("No level on the canvas yet: read one, or press Blank Level."));
    QCOMPARE(h.editor->StatusLine(), h.editor->Status());
    // Without a ROM, All Levels says so.
    h.editor->CloseRom();
    panel->AllLevels->setChecked(true);
    QCOMPARE(panel->Summary->text(), QStringLiteral("No ROM is open."));
}

QTEST_MAIN(LevelCheckPanelInWindowTest)
#include "tst_level_check_panel_in_window.moc"
