// The main window's controls as laid out in the design, walked row by row
// through the real window in Advanced View: place and size in the client area,
// caption or text, colours, the small face of the header labels, what each
// kind of control holds at start-up; the four coloured panels as they are
// drawn; and the About box's labels.

#include "support/TestSupport.h"
#include "views/widgets/Controls.h"
#include "views/widgets/PictureBox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QtTest>

using namespace mossgrove;
using namespace mossgrove::test;

namespace {

// Where a row's widget lives.
enum class Place { MainWindow, Panel, AboutBox };

// Invalid QColor. A row that gives it for back or fore skips that colour's checks in row().
const QColor kNone;  // no colour set: a transparent background, or the text colour of the style

// Anchors the escaped text at both ends, so the whole caption must match exactly.
// Exactly(QString()) gives "\A\z", which matches only an empty text.
QString Exactly(const QString& text) { return QStringLiteral("\\A") + QRegularExpression::escape(text) + QStringLiteral("\\z"); }
const QString kAnyLine = QStringLiteral("\\A[^\\n]*\\S[^\\n]*\\z");  // texts the design leaves to us: one non-blank line

// Any state other than unchecked or checked, which means partially checked, reads as "grey".
QString CheckState(Qt::CheckState state) {
    return state == Qt::Unchecked ? QStringLiteral("clear") : state == Qt::Checked ? QStringLiteral("ticked") : QStringLiteral("grey");
}

// The caption or text a user reads on the widget.
QString TextOf(QWidget* w) {
    // Order matters. A check box is a QAbstractButton, so its text comes from the button branch.
    // The "client" widget reports its window's title, so the window row can be checked against the
    // client.
    if (w->isWindow()) return w->windowTitle();
    if (w->objectName() == QStringLiteral("client")) return w->window()->windowTitle();
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
    if (auto* log = qobject_cast<QPlainTextEdit*>(w)) return log->toPlainText();
    if (auto* list = qobject_cast<QComboBox*>(w)) return list->currentText();
    // Scroll bars, picture boxes and other widgets have no text, so the empty pattern is the only
    // one that matches them.
    return {};
}

// Facts about the widget, in the words of the design table.
QStringList FactsOf(QWidget* w) {
    // The first fact is always shown or hidden. isHidden reports an explicit hide, not whether an
    // ancestor is hidden, so the hidden log row reads "hidden".
    QStringList facts{w->isHidden() ? QStringLiteral("hidden") : QStringLiteral("shown")};
    if (auto* bar = qobject_cast<QScrollBar*>(w)) {
        // A scroll bar yields facts such as "1..86", "small step 1", "large step 5", "value 1" and
        // "horizontal", in the wording the rows use.
        facts << QStringLiteral("%1..%2").arg(bar->minimum()).arg(bar->maximum())
              << QStringLiteral("small step %1").arg(bar->singleStep())
              << QStringLiteral("large step %1").arg(bar->pageStep()) << QStringLiteral("value %1").arg(bar->value())
              << (bar->orientation() == Qt::Horizontal ? QStringLiteral("horizontal") : QStringLiteral("vertical"));
    }
    if (auto* list = qobject_cast<QComboBox*>(w)) {
        // Items are listed as "text=data", for example "1 Ball=0". An item without data reads as
        // 0, because toInt on an empty variant gives 0.
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << QStringLiteral("%1=%2").arg(list->itemText(i)).arg(list->itemData(i).toInt());
        facts << QStringLiteral("items ") + items.join(QStringLiteral(", "));
        // A combo box with no current item also gets "none selected". A non-editable one gets
        // "drop-down list".
        if (list->currentIndex() < 0) facts << QStringLiteral("none selected");
        if (!list->isEditable()) facts << QStringLiteral("drop-down list");
    }
    if (auto* box = qobject_cast<QCheckBox*>(w)) facts << CheckState(box->checkState());
    if (auto* edit = qobject_cast<QLineEdit*>(w)) facts << (edit->isReadOnly() ? QStringLiteral("read-only") : QStringLiteral("editable"));
    if (auto* log = qobject_cast<QPlainTextEdit*>(w)) {
        facts << (log->isReadOnly() ? QStringLiteral("read-only") : QStringLiteral("editable"));
        if (log->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) facts << QStringLiteral("vertical scroll bar");
    }
    if (auto* label = qobject_cast<QLabel*>(w)) {
        if (label->wordWrap()) facts << QStringLiteral("wraps");
        if (label->alignment() == Qt::AlignCenter) facts << QStringLiteral("centred");
        // "single border" needs both a box frame and a one-pixel line width.
        if (label->frameShape() == QFrame::Box && label->lineWidth() == 1) facts << QStringLiteral("single border");
    }
    if (!w->toolTip().isEmpty()) facts << QStringLiteral("tooltip ") + w->toolTip();
    // The list may hold more facts than a row names. row() only checks that each named fact is
    // present.
    return facts;
}

// A widget's place and size: within its parent, or its own area for a window and the client.
QRect GeometryOf(QWidget* w) {
    // A window and the client are compared by their own area at the origin, so where they sit on
    // screen does not affect the check.
    if (w->isWindow() || w->objectName() == QStringLiteral("client")) return QRect(QPoint(), w->size());
    return w->geometry();
}

// Looks only among the client's direct children and needs an exact geometry match. Returns nullptr
// when no ColorPanel sits there.
ColorPanel* PanelAt(QWidget* client, QRect geometry) {
    for (QWidget* child : client->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (auto* panel = dynamic_cast<ColorPanel*>(child); panel && panel->geometry() == geometry) return panel;
    return nullptr;
}

// Finds the About box by object name among top-level widgets. Returns nullptr until mnuAbout has
// been triggered.
QWidget* AboutBox() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("AboutForm")) return w;
    return nullptr;
}

}  // namespace

// Lets Place serve as a QTest data column type.
Q_DECLARE_METATYPE(Place)

class ControlTableTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void row_data();
    void row();

private:
    // One harness is shared by every data row. It is built once in initTestCase, so each row reads
    // the window in its start-up state.
    std::unique_ptr<EditorHarness> h_;
    // Grabbed once after start-up. Panel rows read their border and fill pixels from this image,
    // where the controls lie on top of the panels.
    QImage client_;  // the client area as drawn
};

void ControlTableTest::initTestCase() {
    h_ = std::make_unique<EditorHarness>();
    h_->editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(h_->editor.get()));
    // Advanced View is switched on first so the client has its full height. The grab then must be
    // exactly 409 by 433, the size the window row also checks.
    h_->editor->Action(QStringLiteral("mnuDbgView"))->trigger();  // the whole design height
    QVERIFY(h_->editor->AdvancedView());
    h_->editor->Action(QStringLiteral("mnuAbout"))->trigger();
    QVERIFY(AboutBox());
    client_ = h_->editor->Client()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(client_.size(), QSize(409, 433));
}

void ControlTableTest::cleanupTestCase() {
    // The About box is a top-level widget, so it is deleted by lookup before the harness goes.
    // Deleting a null pointer does nothing.
    delete AboutBox();
    h_.reset();
}

void ControlTableTest::row_data() {
    QTest::addColumn<Place>("place");
    QTest::addColumn<QString>("name");       // a panel row: where a border and a fill pixel can be seen, "x,y x,y"
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");       // a pattern for the caption or text
    QTest::addColumn<QColor>("back");        // a panel's fill
    QTest::addColumn<QColor>("fore");        // a panel's border
    QTest::addColumn<bool>("small");         // the small face
    QTest::addColumn<QStringList>("facts");  // each must hold

    const auto M = Place::MainWindow;
    const QColor levelBack(255, 192, 192), pictureBlue(128, 128, 255), tileText(0, 0, 192);
    const QColor headerBack(192, 255, 192), headerText(0, 128, 0), metatileBack(192, 192, 255);
    const QStringList shown{QStringLiteral("shown")};
    const QStringList textBox{QStringLiteral("shown"), QStringLiteral("editable")};
    const QStringList clearBox{QStringLiteral("shown"), QStringLiteral("clear")};
    const QString empty = Exactly(QString());
    // One call adds one row. The order of the arguments follows the columns declared above.
    const auto add = [](const char* row, Place place, const QString& name, QRect geometry, const QString& text,
                        QColor back, QColor fore, bool small, const QStringList& facts) {
        QTest::newRow(row) << place << name << geometry << text << back << fore << small << facts;
    };

    // The window row is checked through the client: its geometry is the client's own area, and its
    // text is the window title.
    add("window", M, "client", {0, 0, 409, 433}, Exactly("Mossgrove v1.0"), QColor(192, 192, 192), kNone, false, shown);

    // The level panel.
    add("PicEditor", M, "PicEditor", {8, 8, 145, 129}, empty, QColor(255, 128, 128), kNone, false, shown);
    add("CMDBlankLevel", M, "CMDBlankLevel", {160, 0, 121, 25}, Exactly("Blank Level"), levelBack, kNone, false, shown);
    // The level selector runs from 1 to 86 and starts at value 1.
    add("HScroll1", M, "HScroll1", {160, 24, 121, 25}, empty, kNone, kNone, false,
        {"shown", "horizontal", "1..86", "small step 1", "large step 5", "value 1"});
    add("CMDlvlread", M, "CMDlvlread", {160, 48, 121, 25}, Exactly("Read Level #1"), levelBack, kNone, false, shown);
    add("CMDlvlwrite", M, "CMDlvlwrite", {160, 72, 121, 25}, Exactly("Write To Level #1"), levelBack, kNone, false, shown);
    add("CMDrefresh", M, "CMDrefresh", {160, 96, 121, 25}, Exactly("Refresh Display"), levelBack, kNone, false, shown);
    // Clear at creation; the start-up ticks it.
    add("DrawSprites", M, "DrawSprites", {160, 120, 121, 25}, Exactly("Draw Sprites"), levelBack, kNone, false,
        {"shown", "ticked"});

    // The tile area.
    add("picTilePreview", M, "picTilePreview", {288, 8, 17, 17}, empty, pictureBlue, kNone, false, shown);
    add("Label4", M, "Label4", {312, 8, 65, 17}, Exactly("Tile: 0"), kNone, tileText, false, shown);
    add("Label1", M, "Label1", {288, 24, 113, 113}, Exactly("Information"), kNone, tileText, false, {"shown", "wraps"});
    add("ManualTileNo", M, "ManualTileNo", {280, 128, 129, 17}, empty, kNone, kNone, false,
        {"shown", "horizontal", "0..255", "small step 1", "large step 10", "value 0"});
    add("PicTileBox", M, "PicTileBox", {280, 144, 129, 145}, empty, pictureBlue, kNone, false, shown);

    // The header panel.
    add("Label2", M, "Label2", {8, 152, 81, 17}, Exactly("In-Level Music"), kNone, headerText, true, shown);
    add("InLevelMusic", M, "InLevelMusic", {88, 152, 33, 19}, empty, headerBack, headerText, false, textBox);
    add("Label7", M, "Label7", {120, 152, 161, 24}, Exactly("< 3, 5, 19, 21, 23, 25, 27, 29, 31, 33, 35, 37"), kNone,
        headerText, true, shown);
    add("Label5", M, "Label5", {8, 176, 81, 33}, Exactly("Ball 1's Start position (in tiles)"), kNone, headerText, true,
        shown);
    add("BallXSetting", M, "BallXSetting", {88, 176, 33, 19}, empty, headerBack, headerText, false, textBox);
    add("BallYSetting", M, "BallYSetting", {120, 176, 33, 19}, empty, headerBack, headerText, false, textBox);
    add("Label6", M, "Label6", {160, 176, 33, 17}, Exactly("Ball 2"), kNone, headerText, true, shown);
    add("Ball2XSetting", M, "Ball2XSetting", {192, 176, 33, 19}, empty, headerBack, headerText, false, textBox);
    add("Ball2YSetting", M, "Ball2YSetting", {224, 176, 33, 19}, empty, headerBack, headerText, false, textBox);
    add("Label9", M, "Label9", {8, 200, 81, 25}, Exactly("Snoopy's Start Position (in tiles)"), kNone, headerText, true,
        shown);
    add("SnoopyXPos", M, "SnoopyXPos", {88, 200, 33, 19}, empty, headerBack, headerText, false, textBox);
    add("SnoopyYPos", M, "SnoopyYPos", {120, 200, 33, 19}, empty, headerBack, headerText, false, textBox);
    add("NoOfBalls", M, "NoOfBalls", {192, 200, 87, 21}, empty, headerBack, headerText, false,
        {"shown", "drop-down list", "items 1 Ball=0, 2 Balls=96, (No Setting)=255", "none selected"});
    add("Label3", M, "Label3", {8, 224, 81, 17}, Exactly("Level's Powerup"), kNone, headerText, true, shown);
    add("Combo2", M, "Combo2", {88, 224, 87, 21}, empty, headerBack, headerText, false,
        {"shown", "drop-down list", "items Power=0, Freezer=1, (No Setting)=255", "none selected"});
    add("Label8", M, "Label8", {174, 224, 41, 33}, Exactly("Location (in tiles)"), kNone, headerText, true, shown);
    add("PowerUpX", M, "PowerUpX", {214, 224, 33, 19}, empty, headerBack, headerText, false, textBox);
    add("PowerUpY", M, "PowerUpY", {246, 224, 33, 19}, empty, headerBack, headerText, false, textBox);
    add("BallSkip", M, "BallSkip", {8, 248, 65, 17}, Exactly("No balls"), headerBack, headerText, false, clearBox);
    add("SnoopyFl", M, "SnoopyFl", {88, 248, 97, 17}, Exactly("No Snoopy (?)"), headerBack, headerText, false, clearBox);
    add("PwrUpOff", M, "PwrUpOff", {192, 248, 81, 17}, Exactly("No powerup"), headerBack, headerText, false, clearBox);
    add("BlankHeader", M, "BlankHeader", {8, 264, 105, 17}, Exactly("Header is null"), headerBack, headerText, false,
        clearBox);

    // The metatile editor.
    add("CMDTsaEdit", M, "CMDTsaEdit", {136, 304, 105, 17}, Exactly("Edit Selected Tile"), metatileBack, kNone, false,
        shown);
    add("CMDSaveTSA", M, "CMDSaveTSA", {136, 320, 105, 17}, Exactly("Save Selected Tile"), metatileBack, kNone, false,
        shown);
    add("PicTSAEdit", M, "PicTSAEdit", {240, 304, 33, 33}, empty, pictureBlue, kNone, false,
        {"shown", "tooltip Current tile"});
    // All four metatile selectors share these facts, with the range from -1 to 256.
    const QStringList selector{"shown", "horizontal", "-1..256", "small step 1", "large step 1", "value 0"};
    add("lblTSA1", M, "lblTSA1", {224, 344, 33, 17}, Exactly("1"), kNone, kNone, false, {"shown", "centred"});
    add("lblTSA2", M, "lblTSA2", {256, 344, 33, 17}, Exactly("1"), kNone, kNone, false, {"shown", "centred"});
    add("HStsa1", M, "HStsa1", {224, 360, 33, 17}, empty, kNone, kNone, false, selector);
    add("HStsa2", M, "HStsa2", {256, 360, 33, 17}, empty, kNone, kNone, false, selector);
    add("lblTSA3", M, "lblTSA3", {224, 376, 33, 17}, Exactly("1"), kNone, kNone, false, {"shown", "centred"});
    add("lblTSA4", M, "lblTSA4", {256, 376, 33, 17}, Exactly("1"), kNone, kNone, false, {"shown", "centred"});
    add("HStsa3", M, "HStsa3", {224, 392, 33, 17}, empty, kNone, kNone, false, selector);
    add("HStsa4", M, "HStsa4", {256, 392, 33, 17}, empty, kNone, kNone, false, selector);

    // The status line (its text is the start-up's by now) and the hidden activity log.
    add("StatusMan", M, "StatusMan", {0, 416, 409, 17}, Exactly("Tadaaaaa! ...what?"), QColor(192, 192, 192), kNone,
        false, {"shown", "single border"});
    // The log keeps growing, so only its start, "DBG: ", is fixed. It must be hidden at start-up
    // even though Advanced View is on.
    add("Debugger", M, "Debugger", {0, 288, 129, 129}, QStringLiteral("\\ADBG: "), QColor(255, 192, 192),
        QColor(192, 0, 0), false, {"hidden", "read-only", "vertical scroll bar"});

    // The coloured panels: geometry, fill as back, border as fore; the name gives a
    // border pixel and a fill pixel that no control covers.
    const auto P = Place::Panel;
    // Panel rows encode two client-area points in the name, border first and then fill; "0,72 4,4"
    // means border (0,72) and fill (4,4). The empty text pattern and empty facts add no checks.
    add("level panel", P, "0,72 4,4", {0, 0, 161, 145}, {}, QColor(255, 192, 192), QColor(255, 128, 128), false, {});
    add("tile area panel", P, "408,2 284,4", {280, 0, 129, 145}, {}, QColor(192, 192, 255), QColor(128, 128, 255),
        false, {});
    add("header panel", P, "0,200 4,284", {0, 144, 281, 145}, {}, QColor(192, 255, 192), QColor(128, 255, 128), false,
        {});
    add("metatile editor panel", P, "128,400 132,292", {128, 288, 169, 129}, {}, QColor(192, 192, 255),
        QColor(128, 128, 255), false, {});

    // The About box.
    const auto A = Place::AboutBox;
    const QColor blue(34, 170, 255), green(34, 255, 170);
    // The About box is a window, so its geometry is its own area at the origin.
    add("About box", A, "AboutForm", {0, 0, 312, 227}, Exactly("About!"), QColor(0, 0, 68), kNone, false, shown);
    add("About name", A, "lblName", {8, 8, 105, 17}, Exactly("Mossgrove"), kNone, blue, false, shown);
    add("About author", A, "lblAuthor", {8, 24, 73, 17}, kAnyLine, kNone, blue, false, shown);
    add("About text box", A, "txtComplement", {8, 40, 297, 19},
        Exactly("Here's your complementary text box. Have a nice day."), QColor(5, 0, 102), green, false, textBox);
    // The credits must be exactly two lines: "-Special Thanks-" and then one non-blank line.
    add("About credits", A, "lblCredits", {8, 64, 297, 81}, QStringLiteral("\\A-Special Thanks-\\n[^\\n]*\\S[^\\n]*\\z"),
        kNone, blue, false, shown);
    // Only some non-blank text is required here, so the feedback may span several lines.
    add("About feedback", A, "lblFeedback", {8, 152, 297, 57}, QStringLiteral("\\S"), kNone, green, false, shown);
    add("About web address", A, "lblWeb", {8, 208, 297, 17}, kAnyLine, kNone, blue, false, shown);
}

void ControlTableTest::row() {
    QFETCH(Place, place);
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(QColor, back);
    QFETCH(QColor, fore);
    QFETCH(bool, small);
    QFETCH(QStringList, facts);

    // Panel rows follow their own path and return early. Their text, small-face and fact columns
    // are not used.
    if (place == Place::Panel) {
        ColorPanel* panel = PanelAt(h_->editor->Client(), geometry);
        QVERIFY2(panel, "no panel at that place");
        // Drawn on its own: a one-pixel border round a filled inside.
        const QImage drawn = panel->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(drawn.size(), geometry.size());
        // Every pixel is checked. The outer one-pixel ring must be the border colour and
        // everything inside the fill. For the 161 by 145 level panel, x of 0 or 160 and y of 0 or
        // 144 are border.
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const bool edge = x == 0 || y == 0 || x == drawn.width() - 1 || y == drawn.height() - 1;
                if (drawn.pixel(x, y) != (edge ? fore : back).rgb())
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2 of the panel").arg(x).arg(y)));
            }
        // In the window, where the controls lie on top of it.
        const QStringList points = name.split(u' ');
        const auto point = [](const QString& xy) { return QPoint(xy.section(u',', 0, 0).toInt(), xy.section(u',', 1, 1).toInt()); };
        const QPoint border = point(points[0]), fill = point(points[1]);
        // Both sample points must lie inside the panel's geometry in client coordinates; otherwise
        // the pixel colour checks would not be reading this panel.
        QVERIFY(geometry.contains(border) && geometry.contains(fill));
        QCOMPARE(QColor(client_.pixel(border)), fore);
        QCOMPARE(QColor(client_.pixel(fill)), back);
        return;
    }

    QWidget* w = nullptr;
    if (place == Place::AboutBox) {
        QWidget* box = AboutBox();
        // The About box row names the box itself. Every other About row names a child of the box.
        w = name == box->objectName() ? box : box->findChild<QWidget*>(name);
    } else {
        w = name == QStringLiteral("client") ? h_->editor->Client() : h_->Find<QWidget>(name);
    }
    QVERIFY2(w, "no such widget");

    QCOMPARE(GeometryOf(w), geometry);
    const QString shownText = TextOf(w);
    QVERIFY2(QRegularExpression(text).match(shownText).hasMatch(), qPrintable(QStringLiteral("text: ") + shownText));

    // A picture box keeps its colour in Background(). Other widgets must fill their background,
    // with the same colour in the window, button and base roles.
    if (back.isValid()) {
        if (auto* picture = qobject_cast<PictureBox*>(w)) {
            QCOMPARE(picture->Background(), back);
        } else {
            QVERIFY(w->autoFillBackground());
            for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button, QPalette::Base})
                QCOMPARE(w->palette().color(role), back);
        }
    } else if (qobject_cast<QLabel*>(w)) {
        // A label row with no colour must leave the background unfilled, so the panel beneath
        // shows through.
        QVERIFY2(!w->autoFillBackground(), "a label without a colour is transparent");
    }
    if (fore.isValid())
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            QCOMPARE(w->palette().color(role), fore);
    // The small face must match the flag both ways: a row without it fails if the widget uses the
    // small font.
    QCOMPARE(w->font() == controls::SmallFont(), small);

    const QStringList actual = FactsOf(w);
    for (const QString& fact : facts)
        QVERIFY2(actual.contains(fact), qPrintable(QStringLiteral("'%1' not among: %2").arg(fact, actual.join(" | "))));
}

QTEST_MAIN(ControlTableTest)
#include "tst_control_table.moc"
