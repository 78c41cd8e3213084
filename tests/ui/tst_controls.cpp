// Keyboard steps on the window's scroll bars go the way the arrows point.

#include "support/TestSupport.h"

#include <QScrollBar>
#include <QtTest>

using namespace mossgrove::test;

class ControlsTest : public QObject {
    Q_OBJECT
private slots:
    void arrowKeysStepTheWayTheyPoint_data();
    void arrowKeysStepTheWayTheyPoint();
};

// Each row names a scroll bar by object name, a start value, the key pressed and the value
// expected after one step.
void ControlsTest::arrowKeysStepTheWayTheyPoint_data() {
    QTest::addColumn<QString>("bar");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");

    QTest::newRow("level selector right") << "HScroll1" << 10 << int(Qt::Key_Right) << 11;
    QTest::newRow("level selector left") << "HScroll1" << 10 << int(Qt::Key_Left) << 9;
    QTest::newRow("tile number right") << "ManualTileNo" << 40 << int(Qt::Key_Right) << 41;
    QTest::newRow("tile number left") << "ManualTileNo" << 40 << int(Qt::Key_Left) << 39;
    QTest::newRow("quarter selector right") << "HStsa2" << 7 << int(Qt::Key_Right) << 8;
    // At 0 the left arrow does not stop: the value goes round to 255.
    QTest::newRow("quarter selector left wraps") << "HStsa3" << 0 << int(Qt::Key_Left) << 255;
}

void ControlsTest::arrowKeysStepTheWayTheyPoint() {
    QFETCH(QString, bar);
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, expected);

    // Each row builds its own window from cleared settings and opens the demo ROM copy.
    EditorHarness harness;
    harness.Open();
    auto* scrollBar = harness.Find<QScrollBar>(bar);
    // The check runs after the ROM is opened, so an enabled bar here means the keys can act on it.
    QVERIFY(scrollBar->isEnabled());
    scrollBar->setValue(start);
    // Sends a press and a release of the key straight to the scroll bar.
    QTest::keyClick(scrollBar, Qt::Key(key));
    QCOMPARE(scrollBar->value(), expected);
}

QTEST_MAIN(ControlsTest)
#include "tst_controls.moc"
