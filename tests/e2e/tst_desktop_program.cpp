// What makes the editor a desktop program: the window icon, the Ctrl+O and
// Ctrl+Q shortcuts, the file dialog's filters, and game pixels that stay sharp
// on a high-DPI screen. Runs with the device pixel ratio at 2.

#include "support/TestSupport.h"

#include "views/canvas/LevelCanvas.h"
#include "views/canvas/TileSelector.h"
#include "views/level/LevelPanel.h"
#include "app/OpenSave.h"
#include "views/widgets/PictureBox.h"

#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

using namespace mossgrove;
using namespace mossgrove::test;

namespace {

// Screen pixels (at twice the size) that are not the colour of the image pixel they show.
int UnsharpPixels(const QImage& shown, const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            for (const QPoint d : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)})
                count += shown.pixel(2 * x + d.x(), 2 * y + d.y()) != image.pixel(x, y);
    return count;
}

}  // namespace

class DesktopProgramTest : public QObject {
    Q_OBJECT
private slots:
    void windowIconIsCompiledIn();
    void shortcutsReachOpenAndExit();
    void fileDialogOffersGameBoyRomsFirst();
    void gamePixelsStaySharpWhenScaled_data();
    void gamePixelsStaySharpWhenScaled();
};

void DesktopProgramTest::windowIconIsCompiledIn() {
    EditorHarness h;
    const QIcon icon = h.editor->windowIcon();
    QVERIFY(!icon.isNull());
    QVERIFY(icon.availableSizes().contains(QSize(256, 256)));
    // The drawing's corners are transparent, its middle is the tree.
    const QImage image = icon.pixmap(QSize(256, 256), 1.0).toImage();
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(128, 128)), 255);
}

void DesktopProgramTest::shortcutsReachOpenAndExit() {
    EditorHarness h;
    MainEditor& editor = *h.editor;
    QCOMPARE(editor.Action(QStringLiteral("mnuOpenROM"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    QCOMPARE(editor.Action(QStringLiteral("mnuquit"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    editor.show();
    QVERIFY(QTest::qWaitForWindowActive(&editor));

    // Ctrl+O runs File > Open ROM...: the dialog is asked for, the ROM opens.
    h.dialogs.fileAnswers.push_back(h.rom.Path());
    QTest::keyClick(&editor, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(h.dialogs.fileRequests.size(), std::size_t{1});
    QVERIFY(editor.Rom().IsOpen());

    // Ctrl+Q runs File > Exit: No keeps everything, Yes closes the ROM and the window.
    h.dialogs.yesNoAnswers = {false, true};
    QTest::keyClick(&editor, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(h.dialogs.questionsAsked, 1);
    QVERIFY(editor.isVisible());
    QVERIFY(editor.Rom().IsOpen());
    QTest::keyClick(&editor, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(h.dialogs.questionsAsked, 2);
    QVERIFY(!editor.isVisible());
    QVERIFY(!editor.Rom().IsOpen());
}

void DesktopProgramTest::fileDialogOffersGameBoyRomsFirst() {
    EditorHarness h;
    h.Open();
    h.editor->mnuCloseROM_Click();
    h.dialogs.fileAnswers.push_back(QString());
    h.editor->OpenRom();  // cancelled this time; the chooser is the same object
    QCOMPARE(h.dialogs.fileRequests.size(), std::size_t{2});
    for (const FileRequest& request : h.dialogs.fileRequests) {
        QCOMPARE(request.filters, QStringLiteral("Game Boy ROMs (*.gb *.gbc);;All Files (*)"));
        QCOMPARE(request.selectedFilter, QStringLiteral("Game Boy ROMs (*.gb *.gbc)"));
    }
    QCOMPARE(h.editor->FileChooser()->Filter(), QStringLiteral("Game Boy ROMs (*.gb *.gbc)|*.gb;*.gbc|All Files (*.*)|*.*"));
}

void DesktopProgramTest::gamePixelsStaySharpWhenScaled_data() {
    QTest::addColumn<QString>("picture");
    QTest::newRow("level canvas") << QStringLiteral("PicEditor");
    QTest::newRow("tile palette") << QStringLiteral("PicTileBox");
    QTest::newRow("tile preview") << QStringLiteral("picTilePreview");
}

// Every pixel of the picture's image becomes a 2x2 block of exactly its colour
// on the screen: nearest-neighbour scaling, no smoothing at the edges.
void DesktopProgramTest::gamePixelsStaySharpWhenScaled() {
    QFETCH(QString, picture);
    QCOMPARE(qApp->devicePixelRatio(), 2.0);
    EditorHarness h;
    h.editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(h.editor.get()));
    h.Open();
    LevelPanel& level = h.editor->Level();
    level.HScroll1->setValue(6);
    level.CMDlvlread->click();
    h.editor->Tiles().ManualTileNo->setValue(38);

    auto* box = h.Find<PictureBox>(picture);
    QVERIFY(box);
    const QImage shown = box->grab().toImage();
    QCOMPARE(shown.size(), box->size() * 2);
    QCOMPARE(UnsharpPixels(shown, box->Image()), 0);

    // The same picture drawn with smoothing would not pass.
    QImage smoothed(box->size() * 2, QImage::Format_RGB32);
    smoothed.setDevicePixelRatio(2);
    QPainter painter(&smoothed);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), box->size()), box->Image());
    painter.end();
    QVERIFY(UnsharpPixels(smoothed, box->Image()) > 0);
}

int main(int argc, char* argv[]) {
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    DesktopProgramTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktop_program.moc"
