// View > "Zoom In", "Zoom Out" and "Actual Size" through the real window: the
// window and every control k times their design size, the pictures enlarged
// pixel for pixel, the Advanced View toggle at every zoom, and the zoom kept for
// the next start. (Clicks landing in the cell under the pointer: tst_pointer_cells.)

#include "support/TestSupport.h"

#include "app/Mnemonics.h"
#include "app/ViewActions.h"
#include "views/canvas/LevelCanvas.h"
#include "views/level/LevelPanel.h"
#include "views/widgets/PictureBox.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace mossgrove;
using namespace mossgrove::test;

namespace {

constexpr int kCompactHeight = kCompactStatusY + kStatusHeight;  // 305

void TriggerTimes(MainEditor& editor, const QString& action, int times) {
    for (int i = 0; i < times; ++i) editor.Action(action)->trigger();
}

// Every control on the client area: its geometry and its font, in creation order.
QStringList Layout(MainEditor& editor) {
    QStringList rows;
    for (QWidget* control : editor.Client()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect g = control->geometry();
        rows << QStringLiteral("%1 %2,%3 %4x%5 %6 %7")
                    .arg(control->objectName())
                    .arg(g.x())
                    .arg(g.y())
                    .arg(g.width())
                    .arg(g.height())
                    .arg(control->font().pixelSize())
                    .arg(control->font().pointSizeF());
    }
    return rows;
}

// The widget as it appears on the screen, at one pixel per device pixel.
QImage Grab(QWidget* widget) { return widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }

}  // namespace

class ViewZoomTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void windowIsKTimesTheDesign_data();
    void windowIsKTimesTheDesign();
    void actualSizeRestoresEveryControl();
    void zoomStopsAtOneAndFour();
    void shortcutsZoom();
    void picturesAndPanelsAreEnlargedPixelForPixel();
    void zoomIsKeptForTheNextStart();
};

void ViewZoomTest::initTestCase() {
    // Whatever a test might keep goes to the test folders, never to the user's settings.
    QStandardPaths::setTestModeEnabled(true);
}

void ViewZoomTest::windowIsKTimesTheDesign_data() {
    QTest::addColumn<int>("zoom");
    for (int zoom = 1; zoom <= 4; ++zoom) QTest::addRow("%dx", zoom) << zoom;
}

void ViewZoomTest::windowIsKTimesTheDesign() {
    QFETCH(int, zoom);
    EditorHarness h;
    MainEditor& editor = *h.editor;
    TriggerTimes(editor, QStringLiteral("mnuZoomIn"), zoom - 1);
    QCOMPARE(editor.View().Zoom(), zoom);

    auto* status = h.Find<QLabel>(QStringLiteral("StatusMan"));
    auto* canvas = h.Find<PictureBox>(QStringLiteral("PicEditor"));
    auto* read = h.Find<QPushButton>(QStringLiteral("CMDlvlread"));
    const auto check = [&](int clientHeight, int statusY) {
        QCOMPARE(editor.width(), kClientWidth * zoom);
        QCOMPARE(editor.Client()->size(), QSize(kClientWidth, clientHeight) * zoom);
        QCOMPARE(editor.height(), clientHeight * zoom + editor.menuBar()->sizeHint().height());
        QCOMPARE(status->geometry(), QRect(0, statusY * zoom, kClientWidth * zoom, kStatusHeight * zoom));
        QCOMPARE(canvas->geometry(), QRect(8 * zoom, 8 * zoom, 145 * zoom, 129 * zoom));
        QCOMPARE(read->geometry(), QRect(160 * zoom, 48 * zoom, 121 * zoom, 25 * zoom));
        QCOMPARE(read->font().pixelSize(), 10 * zoom);
        QCOMPARE(status->lineWidth(), zoom);
        QCOMPARE(canvas->Image().size(), QSize(145, 129));  // the picture itself keeps its size
    };
    check(kCompactHeight, kCompactStatusY);
    if (zoom == 2) QCOMPARE(editor.width(), 818);

    // Advanced View at this zoom, and back.
    editor.mnuDbgView_Click();
    QVERIFY(editor.AdvancedView());
    check(kClientHeight, kAdvancedStatusY);
    editor.mnuDbgView_Click();
    check(kCompactHeight, kCompactStatusY);

    // Zooming while Advanced View is on keeps the advanced height.
    editor.mnuDbgView_Click();
    editor.Action(QStringLiteral("mnuActualSize"))->trigger();
    TriggerTimes(editor, QStringLiteral("mnuZoomIn"), zoom - 1);
    check(kClientHeight, kAdvancedStatusY);
}

void ViewZoomTest::actualSizeRestoresEveryControl() {
    EditorHarness h;
    MainEditor& editor = *h.editor;
    const QStringList design = Layout(editor);
    const QSize window = editor.size();
    const QFont menuFont = editor.menuBar()->font();

    TriggerTimes(editor, QStringLiteral("mnuZoomIn"), 3);
    QVERIFY(Layout(editor) != design);
    QVERIFY(editor.menuBar()->font().pointSizeF() > menuFont.pointSizeF() ||
            editor.menuBar()->font().pixelSize() > menuFont.pixelSize());
    editor.mnuDbgView_Click();  // Advanced View on at 4x
    editor.Action(QStringLiteral("mnuActualSize"))->trigger();
    editor.mnuDbgView_Click();  // and off again at 1x

    QCOMPARE(Layout(editor), design);
    QCOMPARE(editor.size(), window);
    QCOMPARE(editor.menuBar()->font(), menuFont);
}

void ViewZoomTest::zoomStopsAtOneAndFour() {
    EditorHarness h;
    MainEditor& editor = *h.editor;
    QAction* in = editor.Action(QStringLiteral("mnuZoomIn"));
    QAction* out = editor.Action(QStringLiteral("mnuZoomOut"));
    QAction* actual = editor.Action(QStringLiteral("mnuActualSize"));
    // At 1x there is nothing to zoom out of: both items are disabled, and their shortcuts do nothing.
    QVERIFY(!out->isEnabled() && !actual->isEnabled());
    out->trigger();
    QCOMPARE(editor.View().Zoom(), 1);
    QCOMPARE(editor.width(), kClientWidth);
    TriggerTimes(editor, QStringLiteral("mnuZoomIn"), 5);
    QCOMPARE(editor.View().Zoom(), 4);
    QCOMPARE(editor.width(), 4 * kClientWidth);
    // At 4x there is nothing larger: Zoom In is disabled, without a tooltip about the screen.
    QVERIFY(!in->isEnabled() && out->isEnabled() && actual->isEnabled());
    QVERIFY(!in->toolTip().contains(QStringLiteral("screen")));
    TriggerTimes(editor, QStringLiteral("mnuZoomOut"), 2);
    QCOMPARE(editor.View().Zoom(), 2);
    QCOMPARE(editor.width(), 818);
    QVERIFY(in->isEnabled() && out->isEnabled() && actual->isEnabled());
    out->trigger();
    QVERIFY(!out->isEnabled() && !actual->isEnabled());
    // The View menu holds the zoom items in this order, ahead of the overlays; the Game Boy's, then the level
    // check's, then the activity log last.
    QStringList texts;
    for (QAction* action : editor.Menu(QStringLiteral("menuView"))->actions())
        if (!action->isSeparator()) texts << WithoutMnemonic(action->text());
    QCOMPARE(texts, (QStringList{"Zoom In", "Zoom Out", "Actual Size", "Grid", "Tile Numbers", "Show Changes",
                                 "Changes...", "Level Overview", "Find Metatile...", "Game Boy", "Mute",
                                 "Level Check", "Show Problems", "Activity Log"}));
}

void ViewZoomTest::shortcutsZoom() {
    EditorHarness h;
    MainEditor& editor = *h.editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    QTest::keyClick(&editor, Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(editor.View().Zoom(), 2);
    QTest::keyClick(&editor, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(editor.View().Zoom(), 3);
    QTest::keyClick(&editor, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(editor.View().Zoom(), 2);
    QTest::keyClick(&editor, Qt::Key_Plus, Qt::ControlModifier);
    QTest::keyClick(&editor, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(editor.View().Zoom(), 1);
    QCOMPARE(editor.width(), kClientWidth);
}

void ViewZoomTest::picturesAndPanelsAreEnlargedPixelForPixel() {
    EditorHarness h;
    MainEditor& editor = *h.editor;
    h.Open();
    h.Find<QScrollBar>(QStringLiteral("HScroll1"))->setValue(5);
    h.Find<QPushButton>(QStringLiteral("CMDlvlread"))->click();
    for (int zoom = 2; zoom <= 4; ++zoom) {
        editor.Action(QStringLiteral("mnuZoomIn"))->trigger();
        for (const char* name : {"PicEditor", "PicTileBox", "picTilePreview"}) {
            auto* box = h.Find<PictureBox>(QString::fromLatin1(name));
            const QImage shown = Grab(box);
            const QImage& image = box->Image();
            QCOMPARE(shown.size(), image.size() * zoom);
            int unsharp = 0;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x) unsharp += shown.pixel(x, y) != image.pixel(x / zoom, y / zoom);
            QVERIFY2(unsharp == 0, qPrintable(QStringLiteral("%1 at %2x: %3 pixels").arg(name).arg(zoom).arg(unsharp)));
        }
        // The level panel's one-pixel border is `zoom` pixels wide, its fill starts right after.
        const QImage client = Grab(editor.Client());
        QCOMPARE(QColor(client.pixel(zoom - 1, zoom - 1)), QColor(255, 128, 128));
        QCOMPARE(QColor(client.pixel(zoom, zoom)), QColor(255, 192, 192));
    }
}

void ViewZoomTest::zoomIsKeptForTheNextStart() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("view.ini"));
    {
        EditorHarness h;
        h.editor->View().RememberZoomIn(std::make_unique<QSettings>(file, QSettings::IniFormat));
        QCOMPARE(h.editor->View().Zoom(), 1);  // nothing kept yet
        TriggerTimes(*h.editor, QStringLiteral("mnuZoomIn"), 2);
    }
    QCOMPARE(QSettings(file, QSettings::IniFormat).value(QLatin1String(ViewActions::kZoomKey)).toInt(), 3);
    {
        EditorHarness h;
        QCOMPARE(h.editor->width(), kClientWidth);  // an editor without settings starts at 1x
        h.editor->View().RememberZoomIn(std::make_unique<QSettings>(file, QSettings::IniFormat));
        QCOMPARE(h.editor->View().Zoom(), 3);
        QCOMPARE(h.editor->width(), 3 * kClientWidth);
        QCOMPARE(h.editor->Client()->height(), 3 * kCompactHeight);
    }
    // A value kept out of range starts at the nearest zoom there is.
    QSettings(file, QSettings::IniFormat).setValue(QLatin1String(ViewActions::kZoomKey), 9);
    EditorHarness h;
    h.editor->View().RememberZoomIn(std::make_unique<QSettings>(file, QSettings::IniFormat));
    QCOMPARE(h.editor->View().Zoom(), 4);
}

QTEST_MAIN(ViewZoomTest)
#include "tst_view_zoom.moc"
