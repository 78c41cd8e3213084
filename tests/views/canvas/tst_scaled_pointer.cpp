// Presses through the real window on a screen scaled by 2, where a logical
// pixel is two physical ones: a press on the last physical pixel of a canvas
// cell (widget position 15.5) paints that cell, not the next, and the same
// pixel of the tile palette picks that column's tile.
#include "support/TestSupport.h"

#include "views/canvas/LevelCanvas.h"
#include "views/canvas/TileSelector.h"
#include "views/widgets/PictureBox.h"

#include <QApplication>
#include <QWindow>
#include <QtTest>

using namespace mossgrove;
using namespace mossgrove::test;

namespace {

// A press and release as the window system delivers them, at a fractional
// position of `widget`; the window scales it to physical pixels and back.
void Click(QWidget* widget, QPointF at) {
    static int timestamp = 0;
    QWindow* window = widget->window()->windowHandle();
    const QPointF local = widget->mapTo(widget->window(), at);
    const QPointF global = window->mapToGlobal(local);
    timestamp += 1000;  // far apart, so no two presses make a double click
    qt_handleMouseEvent(window, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress,
                        Qt::NoModifier, timestamp);
    qt_handleMouseEvent(window, local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease,
                        Qt::NoModifier, timestamp + 10);
}

}  // namespace

class ScaledPointerTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        h = std::make_unique<EditorHarness>();
        h->Open();
        h->editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(h->editor.get()));
        QCOMPARE(h->editor->devicePixelRatio(), 2.0);
    }
    void cleanup() { h.reset(); }

    void canvasPressPaintsTheCellItsLastPhysicalPixelBelongsTo_data();
    void canvasPressPaintsTheCellItsLastPhysicalPixelBelongsTo();
    void palettePressPicksTheColumnItsLastPhysicalPixelBelongsTo_data();
    void palettePressPicksTheColumnItsLastPhysicalPixelBelongsTo();

private:
    std::unique_ptr<EditorHarness> h;
};

void ScaledPointerTest::canvasPressPaintsTheCellItsLastPhysicalPixelBelongsTo_data() {
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<int>("cell");
    QTest::newRow("last physical pixel of cell 0,0") << QPointF(15.5, 15.5) << 0;
    QTest::newRow("first physical pixel of cell 1,0") << QPointF(16.0, 15.5) << 1;
    QTest::newRow("last physical pixel of cell 1,1") << QPointF(31.5, 31.5) << 10;
    QTest::newRow("last physical pixel of the map") << QPointF(143.5, 127.5) << 71;
}

void ScaledPointerTest::canvasPressPaintsTheCellItsLastPhysicalPixelBelongsTo() {
    QFETCH(QPointF, at);
    QFETCH(int, cell);
    const int tile = 40;
    h->editor->Model().SelectTile(tile);
    const LevelMap before = h->editor->Model().Document().Map();
    QVERIFY(before[std::size_t(cell)] != tile);

    Click(h->editor->Canvas().PicEditor, at);

    LevelMap expected = before;
    expected[std::size_t(cell)] = tile;
    QCOMPARE(h->editor->Model().Document().Map(), expected);
    QVERIFY(h->dialogs.messages.empty());
}

void ScaledPointerTest::palettePressPicksTheColumnItsLastPhysicalPixelBelongsTo_data() {
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<int>("tile");
    QTest::newRow("last physical pixel of tile 0's column") << QPointF(17.5, 0.5) << 0;
    QTest::newRow("first physical pixel of tile 1's column") << QPointF(18.0, 0.5) << 1;
    QTest::newRow("last physical pixel of tile 0's row") << QPointF(0.5, 17.5) << 0;
    QTest::newRow("last physical pixel of tile 8") << QPointF(35.5, 35.5) << 8;
}

void ScaledPointerTest::palettePressPicksTheColumnItsLastPhysicalPixelBelongsTo() {
    QFETCH(QPointF, at);
    QFETCH(int, tile);
    h->editor->Model().SelectTile(30);

    Click(h->editor->Tiles().PicTileBox, at);

    QCOMPARE(h->editor->Model().CurrentTile(), tile);
}

// QTEST_MAIN would make the application before the scale could be set.
int main(int argc, char* argv[]) {
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    ScaledPointerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scaled_pointer.moc"
