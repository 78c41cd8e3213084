// The level check around the main window: with its window closed and Show
// Problems off nothing shows; Show Problems outlines the cells with findings;
// while it is active the status line ends with the canvas level's count and
// the Level Overview marks each stored level with an error.

#include "support/TestSupport.h"

#include "app/CheckActions.h"
#include "app/Mnemonics.h"
#include "app/ViewActions.h"
#include "views/canvas/CanvasOverlays.h"
#include "views/canvas/LevelCanvas.h"
#include "views/check/LevelCheckPanel.h"
#include "views/level/LevelPanel.h"
#include "views/overview/LevelOverviewWindow.h"
#include "views/widgets/PictureBox.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QtTest>
#include <bitset>

using namespace mossgrove;
using namespace mossgrove::test;

namespace {

QImage Grab(QWidget* widget) { return widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }

std::bitset<kLevelMapSize> Cells(std::initializer_list<QPoint> cells) {
    std::bitset<kLevelMapSize> set;
    for (const QPoint cell : cells) set.set(static_cast<std::size_t>(CellIndex(cell.x(), cell.y())));
    return set;
}

// Whether every pixel of the outline just inside `cell` has `colour`, at `zoom`.
bool InsetOutline(const QImage& canvas, QPoint cell, int zoom, QColor colour) {
    const QRect inner = QRect(QPoint(16 * cell.x() + 1, 16 * cell.y() + 1), QSize(14, 14));
    for (int i = 0; i < 14 * zoom; ++i) {
        const int x = inner.left() * zoom, y = inner.top() * zoom, last = (inner.right() + 1) * zoom - 1;
        for (const QPoint p : {QPoint(x + i, y), QPoint(x + i, (inner.bottom() + 1) * zoom - 1), QPoint(x, y + i), QPoint(last, y + i)})
            if (canvas.pixel(p) != colour.rgb()) return false;
    }
    return true;
}

struct Window {
    Window() {
        h.editor->show();
        if (!QTest::qWaitForWindowActive(h.editor.get())) qFatal("window not active");
        h.Open();
        Read(2);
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
    QAction* ShowProblems() { return editor().Action(QStringLiteral("mnuShowProblems")); }
    LevelOverviewWindow* Overview() {
        editor().View().ShowLevelOverview();
        LevelOverviewWindow* overview = editor().View().Overview();
        if (!QTest::qWaitForWindowExposed(overview)) qFatal("no overview");
        return overview;
    }
    QImage Icon(LevelOverviewWindow* overview, int level) {
        return overview->List->item(level - 1)->icon().pixmap(overview->List->iconSize()).toImage().convertToFormat(
            QImage::Format_RGB32);
    }
    QImage Picture(LevelOverviewWindow* overview, int level) {
        return overview->Pictures()[static_cast<std::size_t>(level - 1)]
            .scaled(overview->List->iconSize(), Qt::IgnoreAspectRatio, Qt::FastTransformation)
            .convertToFormat(QImage::Format_RGB32);
    }

    EditorHarness h;
};

}  // namespace

class LevelCheckInWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void menuItemsComeLast();
    void unusedTheEditorIsAsBefore();
    void showProblemsOutlinesTheCellsWithFindings();
    void overviewMarksTheLevelsWithAnError();
};

void LevelCheckInWindowTest::menuItemsComeLast() {
    Window w;
    QStringList texts;
    for (QAction* action : w.editor().Menu(QStringLiteral("menuView"))->actions())
        if (!action->isSeparator()) texts << WithoutMnemonic(action->text());
    // Only the activity log comes after them.
    QCOMPARE(texts.mid(texts.size() - 5),
             (QStringList{"Game Boy", "Mute", "Level Check", "Show Problems", "Activity Log"}));
    QVERIFY(w.ShowProblems()->isCheckable());
    QVERIFY(!w.ShowProblems()->isChecked());
}

// Level 2 has an error, yet with the window closed and Show Problems off the
// status line, the canvas and the overview show what they always did.
void LevelCheckInWindowTest::unusedTheEditorIsAsBefore() {
    Window w;
    const QImage canvas = Grab(w.editor().Canvas().PicEditor);
    QCOMPARE(w.editor().StatusLine(), w.editor().Status());
    w.Paint(5, 2, 17);
    QCOMPARE(w.editor().StatusLine(), w.editor().Status());
    LevelOverviewWindow* overview = w.Overview();
    QVERIFY(overview->Marks().empty());
    QCOMPARE(w.Icon(overview, 2), w.Picture(overview, 2));
    QCOMPARE(overview->List->item(1)->toolTip(), QStringLiteral("Level 2"));
    w.editor().Model().Undo();
    QCOMPARE(Grab(w.editor().Canvas().PicEditor), canvas);

    // The check shown and hidden again leaves nothing behind.
    w.ShowProblems()->trigger();
    w.editor().Action(QStringLiteral("mnuLevelCheck"))->trigger();
    QVERIFY(w.editor().StatusLine() != w.editor().Status());
    w.ShowProblems()->trigger();
    w.editor().Check().Panel()->close();
    QVERIFY(!w.editor().Check().Active());
    QCOMPARE(w.editor().StatusLine(), w.editor().Status());
    QCOMPARE(Grab(w.editor().Canvas().PicEditor), canvas);
    QVERIFY(overview->Marks().empty());
    QCOMPARE(w.Icon(overview, 2), w.Picture(overview, 2));
}

void LevelCheckInWindowTest::showProblemsOutlinesTheCellsWithFindings() {
    Window w;
    CanvasOverlays& overlays = w.editor().View().Overlays();
    w.ShowProblems()->trigger();
    QVERIFY(overlays.ShowProblems());
    QCOMPARE(overlays.ErrorCells(), Cells({{3, 1}}));
    QCOMPARE(overlays.WarningCells(), Cells({}));
    QCOMPARE(w.editor().StatusLine(), w.editor().Status() + QStringLiteral(" \u2014 Level check: 1 error, no warnings"));

    // A warning of its own; then the error's cell becomes one with a warning.
    w.Paint(5, 2, 17);
    QCOMPARE(overlays.WarningCells(), Cells({{5, 2}}));
    w.Paint(3, 1, 2);  // the walled-in Woodstock becomes "??": an unused metatile, and one Woodstock fewer
    QCOMPARE(overlays.ErrorCells(), Cells({}));
    QCOMPARE(overlays.WarningCells(), Cells({{5, 2}, {3, 1}}));
    QVERIFY(w.editor().StatusLine().endsWith(QStringLiteral("Level check: 1 error, 2 warnings")));
    w.editor().Model().Undo();
    QCOMPARE(overlays.ErrorCells(), Cells({{3, 1}}));

    w.editor().Canvas().PicEditor->repaint();
    const int zoom = w.editor().View().Zoom();
    const QImage shown = Grab(w.editor().Canvas().PicEditor);
    QVERIFY(InsetOutline(shown, {3, 1}, zoom, kProblemErrorColor));
    QVERIFY(InsetOutline(shown, {5, 2}, zoom, kProblemWarningColor));
    QVERIFY(!InsetOutline(shown, {4, 1}, zoom, kProblemErrorColor));
    QVERIFY(!InsetOutline(shown, {4, 1}, zoom, kProblemWarningColor));

    w.ShowProblems()->trigger();
    QCOMPARE(overlays.ErrorCells(), Cells({}));
    QVERIFY(!InsetOutline(Grab(w.editor().Canvas().PicEditor), {3, 1}, zoom, kProblemErrorColor));
    QCOMPARE(w.editor().StatusLine(), w.editor().Status());
}

// While the check is active the overview frames level 2 in red and says why in
// its tooltip; a write that breaks another level marks that one too.
void LevelCheckInWindowTest::overviewMarksTheLevelsWithAnError() {
    Window w;
    LevelOverviewWindow* overview = w.Overview();
    w.editor().Action(QStringLiteral("mnuLevelCheck"))->trigger();
    QCOMPARE(overview->Marks().size(), 1u);
    QCOMPARE(overview->Marks().begin()->first, 2);
    QCOMPARE(overview->List->item(1)->toolTip(),
             QStringLiteral("Level 2\n1 error: The Woodstock at (3, 1) can never be reached: solid walls close it in."));
    const QImage marked = w.Icon(overview, 2);
    QCOMPARE(QColor(marked.pixel(0, 0)), QColor(255, 0, 0));
    QCOMPARE(QColor(marked.pixel(marked.width() - 1, marked.height() / 2)), QColor(255, 0, 0));
    QCOMPARE(w.Icon(overview, 3), w.Picture(overview, 3));

    // Level 4 written without Woodstocks: marked after the write.
    w.Read(4);
    for (int cell = 0; cell < kLevelMapSize; ++cell)
        if (w.editor().Model().Document().Map()[static_cast<std::size_t>(cell)] == 16)
            w.Paint(cell % kLevelColumns, cell / kLevelColumns, 0);
    QCOMPARE(overview->Marks().size(), 1u);
    QTest::mouseClick(w.editor().Level().CMDlvlwrite, Qt::LeftButton);
    QCOMPARE(overview->Marks().size(), 2u);
    QCOMPARE(overview->Marks().at(4), QStringLiteral("1 error: The level has no Woodstock; Snoopy must collect 4."));
    QCOMPARE(QColor(w.Icon(overview, 4).pixel(0, 0)), QColor(255, 0, 0));

    // Closed, the marks go.
    w.editor().Check().Panel()->close();
    QVERIFY(overview->Marks().empty());
    QCOMPARE(w.Icon(overview, 2), w.Picture(overview, 2));
}

QTEST_MAIN(LevelCheckInWindowTest)
#include "tst_level_check_in_window.moc"
