// The zoom against the screen, on a 1280x800 laptop screen with a 3840x2400
// monitor beside it (the test's platform is set up with both): a zoom step
// whose window would not fit is disabled and says why, Advanced View steps the
// zoom down when the taller window would not fit, a zoom kept from a larger
// screen starts at the largest that fits, and so does a window moved from the
// monitor to the laptop.

#include "support/TestSupport.h"

#include "app/ViewActions.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

using namespace mossgrove;
using namespace mossgrove::test;

namespace {

// The window with its frame lies inside the screen's free area.
bool FitsTheScreen(MainEditor& editor) {
    return editor.screen()->availableGeometry().size().boundedTo(editor.frameGeometry().size()) ==
           editor.frameGeometry().size();
}

void ShowAndWait(MainEditor& editor) {
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
}

}  // namespace

class ZoomFitsScreenTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void zoomInStopsAtTheLargestStepThatFits();
    void advancedViewStepsTheZoomDownWhenTooTall();
    void keptZoomStartsAtTheLargestThatFits();
    void movedToASmallerScreenTheZoomStepsDown();
};

void ZoomFitsScreenTest::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), QSize(1280, 800));
}

void ZoomFitsScreenTest::zoomInStopsAtTheLargestStepThatFits() {
    EditorHarness h;
    MainEditor& editor = *h.editor;
    ShowAndWait(editor);
    QVERIFY(!editor.AdvancedView());
    QAction* in = editor.Action(QStringLiteral("mnuZoomIn"));
    QVERIFY(in->isEnabled());
    QVERIFY(in->toolTip().isEmpty() || in->toolTip() == QStringLiteral("Zoom In"));

    // 2x (818 wide, 610 and the menu tall) fits; 3x (1227 by over 915) does not.
    in->trigger();
    QCOMPARE(editor.View().Zoom(), 2);
    QVERIFY(FitsTheScreen(editor));
    QVERIFY(!in->isEnabled());
    QVERIFY2(in->toolTip().startsWith(QStringLiteral("At 3x the window would be 1227×")), qPrintable(in->toolTip()));
    QVERIFY(editor.Menu(QStringLiteral("menuView"))->toolTipsVisible());

    // Neither the shortcut nor a zoom asked for from code goes past it.
    QTest::keyClick(&editor, Qt::Key_Plus, Qt::ControlModifier);
    editor.View().SetZoom(4);
    QCOMPARE(editor.View().Zoom(), 2);
    QCOMPARE(editor.width(), 2 * kClientWidth);

    // Back at 1x the step is there again, without a tooltip.
    editor.Action(QStringLiteral("mnuActualSize"))->trigger();
    QCOMPARE(editor.View().Zoom(), 1);
    QVERIFY(in->isEnabled());
    QVERIFY(in->toolTip().isEmpty() || in->toolTip() == QStringLiteral("Zoom In"));
    QVERIFY(!editor.Action(QStringLiteral("mnuZoomOut"))->isEnabled());  // nothing to zoom out of at 1x
}

void ZoomFitsScreenTest::advancedViewStepsTheZoomDownWhenTooTall() {
    EditorHarness h;
    MainEditor& editor = *h.editor;
    ShowAndWait(editor);
    editor.View().SetZoom(2);
    QCOMPARE(editor.View().Zoom(), 2);

    // Advanced View at 2x would be 866 and the menu tall: the window goes back to 1x, whole.
    editor.mnuDbgView_Click();
    QVERIFY(editor.AdvancedView());
    QCOMPARE(editor.View().Zoom(), 1);
    QCOMPARE(editor.Client()->size(), QSize(kClientWidth, kClientHeight));
    QVERIFY(FitsTheScreen(editor));
    QVERIFY(!editor.Action(QStringLiteral("mnuZoomIn"))->isEnabled());

    // Without it, 2x is offered again; the zoom stays where it went.
    editor.mnuDbgView_Click();
    QCOMPARE(editor.View().Zoom(), 1);
    QVERIFY(editor.Action(QStringLiteral("mnuZoomIn"))->isEnabled());
}

void ZoomFitsScreenTest::keptZoomStartsAtTheLargestThatFits() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("view.ini"));
    QSettings(file, QSettings::IniFormat).setValue(QLatin1String(ViewActions::kZoomKey), 4);

    EditorHarness h;
    h.editor->View().RememberZoomIn(std::make_unique<QSettings>(file, QSettings::IniFormat));
    QCOMPARE(h.editor->View().Zoom(), 2);
    ShowAndWait(*h.editor);
    QVERIFY(FitsTheScreen(*h.editor));
    // What was kept stays kept, for a start on a larger screen.
    QCOMPARE(QSettings(file, QSettings::IniFormat).value(QLatin1String(ViewActions::kZoomKey)).toInt(), 4);
}

void ZoomFitsScreenTest::movedToASmallerScreenTheZoomStepsDown() {
    const QList<QScreen*> screens = QGuiApplication::screens();
    QCOMPARE(screens.size(), 2);
    QScreen* laptop = screens[0];
    QScreen* monitor = screens[1];
    EditorHarness h;
    MainEditor& editor = *h.editor;
    editor.setScreen(monitor);
    editor.move(monitor->geometry().topLeft() + QPoint(40, 40));
    ShowAndWait(editor);
    QCOMPARE(editor.screen(), monitor);
    editor.View().SetZoom(4);
    QCOMPARE(editor.View().Zoom(), 4);

    editor.windowHandle()->setScreen(laptop);
    QCOMPARE(editor.screen(), laptop);
    QCOMPARE(editor.View().Zoom(), 2);
    QVERIFY(FitsTheScreen(editor));
    QVERIFY(!editor.Action(QStringLiteral("mnuZoomIn"))->isEnabled());

    // Back on the monitor the larger steps are offered again; the zoom stays until asked.
    editor.windowHandle()->setScreen(monitor);
    QCOMPARE(editor.View().Zoom(), 2);
    QVERIFY(editor.Action(QStringLiteral("mnuZoomIn"))->isEnabled());
}

QTEST_MAIN(ZoomFitsScreenTest)
#include "tst_zoom_fits_screen.moc"
