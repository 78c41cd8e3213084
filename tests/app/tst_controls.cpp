// Keyboard steps on the window's scroll bars go the way the arrows point, and
// the mouse wheel changes a drop-down list only while the list has the focus.

#include "support/TestSupport.h"

#include "model/level/LevelRecords.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest>
#include <QtTest/qtestspontaneevent.h>

using namespace mossgrove;
using namespace mossgrove::test;

namespace {

constexpr int kLevel = 3;

// Turns the wheel as the platform does: a spontaneous event given to the
// window at a point over the widget, which Qt routes to the widget under it,
// gives the focus by the widget's policy, and passes on to the parent when
// the widget ignores it. notches > 0 turns away from the user ("up").
void TurnWheel(QWidget* over, int notches) {
    QWidget* window = over->window();
    const QPoint local = over->rect().center();
    QWheelEvent event(QPointF(over->mapTo(window, local)), QPointF(over->mapToGlobal(local)), QPoint(),
                      QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent would mark it as synthesized, which Qt neither focuses by nor propagates; QTest's
    // own key and mouse events go through notify() for the same reason.
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(window->windowHandle(), &event);
}

// Counts the wheel events that reach a widget.
class WheelCounter : public QObject {
public:
    explicit WheelCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Wheel) ++count;
        return false;
    }
};

}  // namespace

class ControlsTest : public QObject {
    Q_OBJECT
private slots:
    void arrowKeysStepTheWayTheyPoint_data();
    void arrowKeysStepTheWayTheyPoint();
    void wheelOnListsNeedsFocus_data();
    void wheelOnListsNeedsFocus();
    void wheelOnMetatileSelectors_data();
    void wheelOnMetatileSelectors();
};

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
    QTest::newRow("quarter selector left wraps") << "HStsa3" << 0 << int(Qt::Key_Left) << 255;
}

void ControlsTest::arrowKeysStepTheWayTheyPoint() {
    QFETCH(QString, bar);
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, expected);

    EditorHarness harness;
    harness.Open();
    auto* scrollBar = harness.Find<QScrollBar>(bar);
    QVERIFY(scrollBar->isEnabled());
    scrollBar->setValue(start);
    QTest::keyClick(scrollBar, Qt::Key(key));
    QCOMPARE(scrollBar->value(), expected);
}

void ControlsTest::wheelOnListsNeedsFocus_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("field");  // the header byte the list is written to
    QTest::addColumn<int>("start");  // item index before the wheel
    QTest::addColumn<int>("notches");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<int>("expected");  // item index after the wheel
    QTest::addColumn<int>("written");   // the header byte a write then stores

    // NoOfBalls: "1 Ball" 0, "2 Balls" 96, "(No Setting)" 255; Combo2: "Power" 0, "Freezer" 1, "(No Setting)" 255.
    QTest::newRow("ball count, no focus, down") << "NoOfBalls" << int(BallCount) << 0 << -1 << false << 0 << 0;
    QTest::newRow("ball count, no focus, up") << "NoOfBalls" << int(BallCount) << 2 << 1 << false << 2 << 255;
    QTest::newRow("ball count, focused, down") << "NoOfBalls" << int(BallCount) << 0 << -1 << true << 1 << 96;
    QTest::newRow("ball count, focused, up") << "NoOfBalls" << int(BallCount) << 2 << 1 << true << 1 << 96;
    QTest::newRow("powerup, no focus, down") << "Combo2" << int(PowerUpType) << 1 << -1 << false << 1 << 1;
    QTest::newRow("powerup, focused, down") << "Combo2" << int(PowerUpType) << 1 << -1 << true << 2 << 255;
    QTest::newRow("powerup, focused, up") << "Combo2" << int(PowerUpType) << 1 << 1 << true << 0 << 0;
}

void ControlsTest::wheelOnListsNeedsFocus() {
    QFETCH(QString, list);
    QFETCH(int, field);
    QFETCH(int, start);
    QFETCH(int, notches);
    QFETCH(bool, focused);
    QFETCH(int, expected);
    QFETCH(int, written);

    EditorHarness h;
    h.editor->show();
    QVERIFY(QTest::qWaitForWindowActive(h.editor.get()));
    h.Open();
    h.Find<QScrollBar>(QStringLiteral("HScroll1"))->setValue(kLevel);
    h.Find<QPushButton>(QStringLiteral("CMDlvlread"))->click();

    auto* box = h.Find<QComboBox>(list);
    box->setCurrentIndex(start);
    auto* elsewhere = h.Find<QLineEdit>(QStringLiteral("InLevelMusic"));
    if (focused) {
        QTest::mouseClick(box, Qt::LeftButton);  // opens the drop-down; Escape closes it again
        QTRY_VERIFY(QApplication::activePopupWidget());
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
    } else {
        elsewhere->setFocus();
    }
    QTRY_COMPARE(box->hasFocus(), focused);
    QCOMPARE(box->currentIndex(), start);

    WheelCounter parentSees(h.editor->Client());
    TurnWheel(box, notches);
    QCOMPARE(box->currentIndex(), expected);
    // The wheel takes no focus; an unfocused list lets the wheel go on to its parent.
    QCOMPARE(box->hasFocus(), focused);
    QCOMPARE(elsewhere->hasFocus(), !focused);
    QCOMPARE(parentSees.count, focused ? 0 : 1);

    h.Find<QPushButton>(QStringLiteral("CMDlvlwrite"))->click();
    QVERIFY2(h.dialogs.messages.empty(), qPrintable(h.dialogs.LastMessage()));
    const QByteArray rom = h.rom.Bytes();
    QCOMPARE(std::uint8_t(rom[LevelHeaderOffset(kLevelHeaderTable, kLevel) + field]), std::uint8_t(written));
}

// The quarter selectors are scroll bars and keep the wheel: it moves them one
// step per event, up for a turn away from the user, whether or not they have
// the focus (they take none), and the change handler runs at once although
// they do not track a dragged thumb. Stepping past either end wraps, as the
// arrows do.
void ControlsTest::wheelOnMetatileSelectors_data() {
    QTest::addColumn<QString>("bar");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("notches");
    QTest::addColumn<int>("expected");

    QTest::newRow("HStsa1 up") << "HStsa1" << 7 << 1 << 8;
    QTest::newRow("HStsa2 down") << "HStsa2" << 7 << -1 << 6;
    QTest::newRow("HStsa3 down past 0 wraps") << "HStsa3" << 0 << -1 << 255;
    QTest::newRow("HStsa4 up past 255 wraps") << "HStsa4" << 255 << 1 << 0;
    // A notch is three lines' worth of steps, but never more than the page step of 1.
    QTest::newRow("HStsa1 three notches at once") << "HStsa1" << 10 << 3 << 11;
}

void ControlsTest::wheelOnMetatileSelectors() {
    QFETCH(QString, bar);
    QFETCH(int, start);
    QFETCH(int, notches);
    QFETCH(int, expected);

    EditorHarness h;
    h.editor->show();
    QVERIFY(QTest::qWaitForWindowActive(h.editor.get()));
    h.editor->Action(QStringLiteral("mnuDbgView"))->trigger();  // the metatile editor is in view
    h.Open();
    auto* selector = h.Find<QScrollBar>(bar);
    selector->setValue(start);
    auto* label = h.Find<QLabel>(QStringLiteral("lblTSA") + bar.right(1));
    h.Find<QLineEdit>(QStringLiteral("InLevelMusic"))->setFocus();
    QTRY_VERIFY(!selector->hasFocus());

    TurnWheel(selector, notches);
    QCOMPARE(selector->value(), expected);
    QCOMPARE(label->text(), QString::number(expected));  // the change handler ran
    QVERIFY(!selector->hasFocus());
    QCOMPARE(h.rom.Bytes(), h.rom.Original());  // only the preview changes
}

QTEST_MAIN(ControlsTest)
#include "tst_controls.moc"
