// The window's scroll bars stepped by key, wheel, arrow and thumb, and the mouse
// wheel changing a drop-down list only while the list has the focus.

#include "support/LevelPicture.h"
#include "support/TestSupport.h"

#include "model/level/LevelRecords.h"
#include "views/widgets/PictureBox.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest>
#include <QtTest/qtestspontaneevent.h>
#include <array>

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

enum class Input { Key, Wheel, Action, ArrowClick, Thumb };

using Quad = std::array<int, 4>;

Quad Selectors(const EditorHarness& h) {
    Quad quad{};
    for (int k = 0; k < 4; ++k) quad[std::size_t(k)] = h.Find<QScrollBar>(QStringLiteral("HStsa%1").arg(k + 1))->value();
    return quad;
}

// The 33x33 preview holds the metatile of the four tiles, decoded from the file's
// patterns, doubled in its top-left 32x32; the last row and column stay background.
bool PreviewShows(const QImage& preview, const QByteArray& rom, const Quad& tiles) {
    if (preview.size() != QSize(33, 33)) return false;
    for (int y = 0; y < 33; ++y)
        for (int x = 0; x < 33; ++x) {
            const bool border = x == 32 || y == 32;  // outside the four tiles
            const QRgb want = border ? qRgb(128, 128, 255)
                                     : kShade[PatternShade(rom, tiles[std::size_t(y / 16 * 2 + x / 16)], x / 2 % 8, y / 2 % 8)];
            if (preview.pixel(x, y) != want) return false;
        }
    return true;
}

// The values a selector was set to, in the order they were set. The editor's handler
// is connected before the spy, so a nested change reaches the spy before the outer one.
QList<int> ChangesSeen(const QSignalSpy& spy) {
    QList<int> seen;
    for (const QList<QVariant>& args : spy) seen.prepend(args.at(0).toInt());
    return seen;
}

}  // namespace

Q_DECLARE_METATYPE(Input)

class ControlsTest : public QObject {
    Q_OBJECT
private slots:
    void wheelOnListsNeedsFocus_data();
    void wheelOnListsNeedsFocus();
    void selectorSteps_data();
    void selectorSteps();
};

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

// One step of a scroll bar, every way a user takes one: a key, a turn of the
// wheel, the bar's arrow (its action or a click on it), or its thumb dragged and
// let go. The arrow keys go the way they point. The metatile editor's quarter
// selectors (in view, as Advanced View shows them) keep the wheel: it moves them
// one step per event, up for a turn away from the user, whether or not they have
// the focus (they take none), and the change handler runs at once although they
// do not track a dragged thumb, which changes nothing until it is let go.
// Stepping past either end wraps; the wrap sets the value again, which runs the
// handler nested. Their label and preview follow; the ROM is never written.
void ControlsTest::selectorSteps_data() {
    QTest::addColumn<QString>("bar");
    QTest::addColumn<int>("start");
    QTest::addColumn<Input>("input");
    QTest::addColumn<int>("amount");         // a key, notches of the wheel, or the direction of the arrow (+1 up)
    QTest::addColumn<QList<int>>("moves");   // thumb positions while it is held
    QTest::addColumn<int>("expected");
    QTest::addColumn<QList<int>>("changes");  // values the bar was set to, in order; for the quarter selectors

    const QList<int> none;
    const auto key = [&](const char* name, const char* bar, int start, Qt::Key k, int expected) {
        QTest::newRow(name) << QString::fromLatin1(bar) << start << Input::Key << int(k) << none << expected << none;
    };
    key("level selector right", "HScroll1", 10, Qt::Key_Right, 11);
    key("level selector left", "HScroll1", 10, Qt::Key_Left, 9);
    key("tile number right", "ManualTileNo", 40, Qt::Key_Right, 41);
    key("tile number left", "ManualTileNo", 40, Qt::Key_Left, 39);
    key("quarter selector right", "HStsa2", 7, Qt::Key_Right, 8);
    key("quarter selector left wraps", "HStsa3", 0, Qt::Key_Left, 255);

    const auto wheel = [&](const char* name, const char* bar, int start, int notches, int expected) {
        QTest::newRow(name) << QString::fromLatin1(bar) << start << Input::Wheel << notches << none << expected << none;
    };
    wheel("HStsa1 wheel up", "HStsa1", 7, 1, 8);
    wheel("HStsa2 wheel down", "HStsa2", 7, -1, 6);
    wheel("HStsa3 wheel down past 0 wraps", "HStsa3", 0, -1, 255);
    wheel("HStsa4 wheel up past 255 wraps", "HStsa4", 255, 1, 0);
    // A notch is three lines' worth of steps, but never more than the page step of 1.
    wheel("HStsa1 three notches at once", "HStsa1", 10, 3, 11);

    const auto arrow = [&](const char* name, const char* bar, int start, Input input, int up, int expected,
                           const QList<int>& changes) {
        QTest::newRow(name) << QString::fromLatin1(bar) << start << input << up << none << expected << changes;
    };
    arrow("HStsa1 down from 0, arrow", "HStsa1", 0, Input::Action, -1, 255, {-1, 255});
    arrow("HStsa1 up from 255, arrow", "HStsa1", 255, Input::Action, 1, 0, {256, 0});
    arrow("HStsa1 down from 0, left arrow clicked", "HStsa1", 0, Input::ArrowClick, -1, 255, {-1, 255});
    arrow("HStsa1 up from 255, right arrow clicked", "HStsa1", 255, Input::ArrowClick, 1, 0, {256, 0});
    arrow("HStsa4 down from 0, arrow", "HStsa4", 0, Input::Action, -1, 255, {-1, 255});
    arrow("HStsa2 up from 7, no wrap", "HStsa2", 7, Input::Action, 1, 8, {8});

    const auto thumb = [&](const char* name, const QList<int>& moves, int expected, const QList<int>& changes) {
        QTest::newRow(name) << QStringLiteral("HStsa2") << 0 << Input::Thumb << 0 << moves << expected << changes;
    };
    thumb("HStsa2 thumb to 77", {40, 120, 77}, 77, {77});
    thumb("HStsa2 thumb to the right end", {100, 256}, 0, {256, 0});
    thumb("HStsa2 thumb to the left end", {-1}, 255, {-1, 255});
    thumb("HStsa2 thumb away and back", {50, 0}, 0, {});
}

void ControlsTest::selectorSteps() {
    QFETCH(QString, bar);
    QFETCH(int, start);
    QFETCH(Input, input);
    QFETCH(int, amount);
    QFETCH(QList<int>, moves);
    QFETCH(int, expected);
    QFETCH(QList<int>, changes);

    EditorHarness h;
    h.editor->show();
    QVERIFY(QTest::qWaitForWindowActive(h.editor.get()));
    h.editor->Action(QStringLiteral("mnuDbgView"))->trigger();  // the metatile editor is in view
    h.Open();
    auto* selector = h.Find<QScrollBar>(bar);
    QVERIFY(selector->isEnabled());
    selector->setValue(start);
    const bool quarter = bar.startsWith(QStringLiteral("HStsa"));
    auto* label = quarter ? h.Find<QLabel>(QStringLiteral("lblTSA") + bar.right(1)) : nullptr;
    auto* preview = h.Find<PictureBox>(QStringLiteral("PicTSAEdit"));
    if (quarter) {
        // The first label stays 1 until its value changes.
        QCOMPARE(label->text(), start == 0 ? QStringLiteral("1") : QString::number(start));
        preview->Clear();
    }
    const QImage previewBefore = preview->Image().copy();
    QSignalSpy spy(selector, &QScrollBar::valueChanged);

    switch (input) {
    case Input::Key: QTest::keyClick(selector, Qt::Key(amount)); break;
    case Input::Wheel:
        h.Find<QLineEdit>(QStringLiteral("InLevelMusic"))->setFocus();
        QTRY_VERIFY(!selector->hasFocus());
        TurnWheel(selector, amount);
        QVERIFY(!selector->hasFocus());
        break;
    case Input::Action:
        selector->triggerAction(amount > 0 ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
        break;
    case Input::ArrowClick:
        QTest::mouseClick(selector, Qt::LeftButton, {}, QPoint(amount > 0 ? selector->width() - 3 : 2, selector->height() / 2));
        break;
    case Input::Thumb:
        selector->setSliderDown(true);
        for (int position : moves) {
            selector->setSliderPosition(position);
            QCOMPARE(spy.count(), 0);
            QCOMPARE(selector->value(), start);
            QCOMPARE(label->text(), QStringLiteral("1"));
            QCOMPARE(preview->Image(), previewBefore);
        }
        selector->setSliderDown(false);
        break;
    }

    QCOMPARE(selector->value(), expected);
    if (quarter) {
        if (input != Input::Key && input != Input::Wheel) QCOMPARE(ChangesSeen(spy), changes);
        if (spy.count() == 0) {
            QCOMPARE(label->text(), QStringLiteral("1"));
            QCOMPARE(preview->Image(), previewBefore);
        } else {
            QCOMPARE(label->text(), QString::number(expected));  // the change handler ran
            QVERIFY(PreviewShows(preview->Image(), h.rom.Bytes(), Selectors(h)));
        }
        QCOMPARE(h.rom.Bytes(), h.rom.Original());  // only the preview changes
    }
}

QTEST_MAIN(ControlsTest)
#include "tst_controls.moc"
