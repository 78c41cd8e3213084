// The level selector, "Read Level #n", "Write To Level #n" and the header
// panel, driven through the real widgets on a private copy of the demo ROM;
// the panel is built with the canvas and tile selector on a model, as the
// window composes them.

#include "support/LevelViews.h"

#include "views/canvas/LevelCanvas.h"
#include "demorom/DemoRom.h"
#include "views/level/LevelPanel.h"
#include "views/widgets/PictureBox.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>
#include <cerrno>

using namespace mossgrove;
using namespace mossgrove::test;

namespace {

// Where a level's map and header start in the ROM file, as indexes straight into the file's bytes;
// the suites build every expected file from these two.
qsizetype MapAt(int level) { return LevelMapOffset(kLevelMapTable, level); }
qsizetype HeaderAt(int level) { return LevelHeaderOffset(kLevelHeaderTable, level); }

// Takes the bytes by value and returns the changed copy, so the caller's ROM stays as it was;
// `field` counts from the header's start and `value` keeps only its low eight bits.
QByteArray WithHeaderByte(QByteArray rom, int level, int field, int value) {
    rom[HeaderAt(level) + field] = static_cast<char>(value);
    return rom;
}

// Overwrites the level's whole header in a copy of the ROM; callers pass exactly kLevelHeaderSize
// bytes, so the file keeps its length.
QByteArray WithHeader(QByteArray rom, int level, const QByteArray& header) {
    rom.replace(HeaderAt(level), kLevelHeaderSize, header);
    return rom;
}

// The three states of a box as the words the data tables use; the empty string after the switch is
// reached only for a value outside the three states.
QString BoxText(const QCheckBox* box) {
    switch (box->checkState()) {
    case Qt::Unchecked: return QStringLiteral("clear");
    case Qt::PartiallyChecked: return QStringLiteral("grey");
    case Qt::Checked: return QStringLiteral("ticked");
    }
    return {};
}

// The level views with the demo ROM (or the given bytes) open and shown.
struct Session {
    // `v` must stay declared first: members start in declaration order, so `h` and `panel` can
    // only bind to parts of `v` once it exists.
    LevelViews v;
    ViewHarness& h = v.h;
    LevelPanel& panel = v.level;

    // Non-empty bytes are stored into the harness's ROM file before it is opened, so the session
    // reads them; with none it opens the plain demo ROM. A failed open stops the whole test.
    explicit Session(const QByteArray& bytes = QByteArray()) {
        if (!bytes.isEmpty()) h.rom.Write(bytes);
        h.client->show();
        const bool opened = h.Open();
        QTEST_ASSERT(opened);
    }

    EditorModel& model() { return *h.model; }
    // The log text added after `mark`; tests take h.log.size() just before a command, so text
    // logged while opening is left out.
    QString LogSince(qsizetype mark) const { return h.log.mid(mark); }

    // Moving the selector alone only changes the captions, so both helpers set it and then click
    // the button that acts on that level.
    void Read(int level) {
        panel.HScroll1->setValue(level);
        QTest::mouseClick(panel.CMDlvlread, Qt::LeftButton);
    }
    void Write(int level) {
        panel.HScroll1->setValue(level);
        QTest::mouseClick(panel.CMDlvlwrite, Qt::LeftButton);
    }
    QImage Canvas() { return v.canvas.PicEditor->Image(); }
    // Whether the canvas shows exactly the map's metatiles, with no sprite on top.
    bool CanvasShowsBareMap() {
        const QImage canvas = Canvas();
        for (int r = 0; r < kLevelRows; ++r)
            for (int c = 0; c < kLevelColumns; ++c) {
                const int tile = model().Document().Map()[CellIndex(c, r)];
                if (!SameCell(canvas, QPoint(16 * c, 16 * r), model().Graphics().TileStrip, QPoint(16 * tile, 0)))
                    return false;
            }
        return true;
    }
};

// The tail of the log after every read and every write, once the level is shown on the canvas.
const QString kDisplayed = QStringLiteral("Displaying level. \r\nDone. \r\n");

// A write logs one "Bk" line for each map byte from 1 to kLevelMapSize, even for bytes that keep
// their value, then "Done." and the display lines.
QString WriteLog() {
    QString log;
    for (int k = 1; k <= kLevelMapSize; ++k) log += QStringLiteral("B%1 \r\n").arg(k);
    return log + QStringLiteral("Done. \r\n") + kDisplayed;
}

}  // namespace

class LevelCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void selectorChangesOnlyTheCaptions();
    void listsStartWithNothingSelected();
    void readShowsCodesAndWriteStoresThem_data();
    void readShowsCodesAndWriteStoresThem();
    void headerIsNullOnlyForAll255_data();
    void headerIsNullOnlyForAll255();
    void unknownBallFlagKeepsTheBox_data();
    void unknownBallFlagKeepsTheBox();
    void everyLevelRoundTrips();
    void writeAfterPaintingChangesOnlyPaintedCells();
    void badInputWritesNothing_data();
    void badInputWritesNothing();
    void nullHeaderWriteStores255sAndDropsSprites();
    void logAndStatusTextsOfBothCommands();
    void statusNamesTheLevelOnTheCanvasNotTheSelector();
    void ballSkipMouse();
};

// Everything a command could touch is captured after reading level 5, so moving the selector to 86
// must change nothing but the two captions.
void LevelCommandsTest::selectorChangesOnlyTheCaptions() {
    Session s;
    s.Read(5);
    const QString log = s.h.log;
    const QString status = s.h.Status();
    const LevelSnapshot state = s.model().Document().Level();
    const PanelValues values = s.panel.Values();
    const QImage canvas = s.Canvas();
    const QByteArray file = s.h.rom.Bytes();

    s.panel.HScroll1->setValue(86);
    QCOMPARE(s.panel.CMDlvlread->text(), QStringLiteral("Read Level #86"));
    QCOMPARE(s.panel.CMDlvlwrite->text(), QStringLiteral("Write To Level #86"));
    QCOMPARE(s.h.log, log);
    QCOMPARE(s.h.Status(), status);
    QVERIFY(s.model().Document().Map() == state.map);
    QVERIFY(s.model().Document().Header() == state.header);
    QVERIFY(s.panel.Values() == values);
    QCOMPARE(s.Canvas(), canvas);
    QCOMPARE(s.h.rom.Bytes(), file);
    QVERIFY(s.h.dialogs.messages.empty());

    // The steps of the bar: a small step of 1 and a large one of 5.
    s.panel.HScroll1->setValue(1);
    s.panel.HScroll1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    s.panel.HScroll1->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(s.panel.CMDlvlread->text(), QStringLiteral("Read Level #7"));
    QCOMPARE(s.panel.CMDlvlwrite->text(), QStringLiteral("Write To Level #7"));
}

// Both lists start with no item chosen, so a panel that has never been read can never pass a
// write.
void LevelCommandsTest::listsStartWithNothingSelected() {
    Session s;
    QCOMPARE(s.panel.NoOfBalls->currentIndex(), -1);
    QCOMPARE(s.panel.Combo2->currentIndex(), -1);

    // Before any read the panel is empty: a write names the first field and writes nothing.
    s.Write(3);
    QCOMPARE(s.h.dialogs.LastMessage(), QStringLiteral("Ball 1's start X must be a number from 0 to 255."));
    for (QLineEdit* box : {s.panel.BallXSetting, s.panel.BallYSetting, s.panel.Ball2XSetting, s.panel.Ball2YSetting,
                           s.panel.PowerUpX, s.panel.PowerUpY, s.panel.SnoopyXPos, s.panel.SnoopyYPos,
                           s.panel.InLevelMusic})
        box->setText(QStringLiteral("1"));
    s.Write(3);
    QCOMPARE(s.h.dialogs.LastMessage(), QStringLiteral("Number of balls must have an item selected."));
    s.panel.NoOfBalls->setCurrentIndex(0);
    s.Write(3);
    QCOMPARE(s.h.dialogs.LastMessage(), QStringLiteral("Level's powerup must have an item selected."));
    QCOMPARE(s.h.dialogs.messages.size(), size_t(3));
    QCOMPARE(s.h.rom.Bytes(), s.h.rom.Original());
}

// Each row stores one header byte, then names the control that shows it, the text or box state
// that control shows, and the byte a write stores back. Where `written` differs from `stored`, as
// with ball count 50 becoming 96 or powerup type 7 becoming 255, the write stores the code for
// what the control shows, not the byte that was read.
void LevelCommandsTest::readShowsCodesAndWriteStoresThem_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("written");

    QTest::newRow("BallCount 0") << int(BallCount) << 0 << "NoOfBalls" << "1 Ball" << 0;
    QTest::newRow("BallCount 96") << int(BallCount) << 96 << "NoOfBalls" << "2 Balls" << 96;
    QTest::newRow("BallCount 255") << int(BallCount) << 255 << "NoOfBalls" << "(No Setting)" << 255;
    QTest::newRow("BallCount 50") << int(BallCount) << 50 << "NoOfBalls" << "2 Balls" << 96;
    QTest::newRow("PowerUpType 1") << int(PowerUpType) << 1 << "Combo2" << "Freezer" << 1;
    QTest::newRow("PowerUpType 255") << int(PowerUpType) << 255 << "Combo2" << "(No Setting)" << 255;
    QTest::newRow("PowerUpType 7") << int(PowerUpType) << 7 << "Combo2" << "(No Setting)" << 255;
    QTest::newRow("SnoopyFlag 0") << int(SnoopyFlag) << 0 << "SnoopyFl" << "ticked" << 0;
    QTest::newRow("SnoopyFlag 64") << int(SnoopyFlag) << 64 << "SnoopyFl" << "ticked" << 0;
    QTest::newRow("PowerUpFlag 0") << int(PowerUpFlag) << 0 << "PwrUpOff" << "ticked" << 0;
    QTest::newRow("PowerUpFlag 200") << int(PowerUpFlag) << 200 << "PwrUpOff" << "ticked" << 0;
    QTest::newRow("BallFlag 96") << int(BallFlag) << 96 << "BallSkip" << "grey" << 96;
    QTest::newRow("BallFlag 0") << int(BallFlag) << 0 << "BallSkip" << "ticked" << 0;
    QTest::newRow("Music 0") << int(Music) << 0 << "InLevelMusic" << "0" << 0;
    QTest::newRow("Ball1X 255") << int(Ball1X) << 255 << "BallXSetting" << "255" << 255;
}

// Only the branch whose cast matches the control's type runs, so each row is compared in the form
// its widget has.
void LevelCommandsTest::readShowsCodesAndWriteStoresThem() {
    QFETCH(int, field);
    QFETCH(int, stored);
    QFETCH(QString, control);
    QFETCH(QString, shown);
    QFETCH(int, written);

    // Level 1 of the demo has balls, Snoopy, one ball and a "Power" powerup.
    const QByteArray rom = WithHeaderByte(DemoRomBytes(), 1, field, stored);
    Session s(rom);
    s.Read(1);
    QWidget* widget = s.h.Find<QWidget>(control);
    QVERIFY(widget);
    if (auto* list = qobject_cast<QComboBox*>(widget)) QCOMPARE(list->currentText(), shown);
    if (auto* box = qobject_cast<QCheckBox*>(widget)) QCOMPARE(BoxText(box), shown);
    if (auto* text = qobject_cast<QLineEdit*>(widget)) QCOMPARE(text->text(), shown);
    // One changed byte never makes the header all 255, so the null-header box stays clear.
    QVERIFY(!s.panel.BlankHeader->isChecked());

    s.Write(1);
    QVERIFY(s.h.dialogs.messages.empty());
    // The whole file is compared, so the write must also store every other header byte, and the
    // map, just as they were read.
    QCOMPARE(s.h.rom.Bytes(), WithHeaderByte(rom, 1, field, written));
    QCOMPARE(int(s.model().Document().Header().bytes[field]), written);
}

// A header counts as null only when every byte is 255; a music byte of 3 or a powerup type of 0 is
// enough to make it a real header.
void LevelCommandsTest::headerIsNullOnlyForAll255_data() {
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<bool>("ticked");
    const QByteArray all255(kLevelHeaderSize, char(255));
    QTest::newRow("all 255") << all255 << true;
    QByteArray music = all255;
    music[Music] = 3;
    QTest::newRow("PowerUpType 255, music 3") << music << false;
    QByteArray zeroType = all255;
    zeroType[PowerUpType] = 0;
    QTest::newRow("all 255 but PowerUpType 0") << zeroType << false;
}

void LevelCommandsTest::headerIsNullOnlyForAll255() {
    QFETCH(QByteArray, header);
    QFETCH(bool, ticked);
    Session s(WithHeader(DemoRomBytes(), 7, header));
    // The box starts in the opposite state, so only a read that sets it, rather than leaving it
    // alone, can pass.
    s.panel.BlankHeader->setChecked(!ticked);  // the read must set it either way
    s.Read(7);
    QCOMPARE(s.panel.BlankHeader->isChecked(), ticked);
    // A powerup type of 255 shows "(No Setting)" and 0 shows "Power".
    QCOMPARE(s.panel.Combo2->currentText(), header[PowerUpType] == char(0) ? QStringLiteral("Power")
                                                                           : QStringLiteral("(No Setting)"));
}

// For an unknown ball flag the read keeps whatever state the box had, and the write stores that
// state's code: 128 for clear, 0 for ticked, 96 for grey.
void LevelCommandsTest::unknownBallFlagKeepsTheBox_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("written");
    QTest::newRow("clear") << "clear" << 128;
    QTest::newRow("ticked") << "ticked" << 0;
    QTest::newRow("grey") << "grey" << 96;
}

void LevelCommandsTest::unknownBallFlagKeepsTheBox() {
    QFETCH(QString, before);
    QFETCH(int, written);
    // A ball flag of 5 is none of the codes that the box's three states store.
    const QByteArray rom = WithHeaderByte(DemoRomBytes(), 1, BallFlag, 5);
    Session s(rom);
    // A left click ticks the box and a right press greys it, both before any read.
    if (before == QStringLiteral("ticked")) QTest::mouseClick(s.panel.BallSkip, Qt::LeftButton);
    if (before == QStringLiteral("grey")) QTest::mousePress(s.panel.BallSkip, Qt::RightButton);
    QCOMPARE(BoxText(s.panel.BallSkip), before);

    s.Read(1);
    QCOMPARE(BoxText(s.panel.BallSkip), before);
    s.Write(1);
    QCOMPARE(s.h.rom.Bytes(), WithHeaderByte(rom, 1, BallFlag, written));
}

// Reading and then writing back every level must reproduce the file byte for byte. The mark is
// taken after opening, so the log counted holds one "B72" line per level write.
void LevelCommandsTest::everyLevelRoundTrips() {
    Session s;
    const qsizetype mark = s.h.log.size();
    for (int level = 1; level <= kLevelCount; ++level) {
        s.Read(level);
        s.Write(level);
    }
    QVERIFY(s.h.dialogs.messages.empty());
    QCOMPARE(s.LogSince(mark).count(QStringLiteral("B72 \r\n")), kLevelCount);
    QCOMPARE(s.h.rom.Bytes(), s.h.rom.Original());
}

void LevelCommandsTest::writeAfterPaintingChangesOnlyPaintedCells() {
    Session s;
    s.Read(5);
    // The picked tile must differ from every painted cell's old value, or the check below would
    // not show the change.
    constexpr int kTile = 200;  // no demo level uses it
    s.model().SelectTile(kTile);
    PictureBox* canvas = s.v.canvas.PicEditor;
    // Points sit 4 pixels inside their cells: 3 × 16 + 4 = 52 falls in column 3. The drag goes
    // from (3, 2) to (4, 2) and then jumps to (4, 6); only those three cells are expected to
    // change, not cells (4, 3) to (4, 5) that lie between.
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(3 * 16 + 4, 2 * 16 + 4));
    QTest::mouseMove(canvas, QPoint(4 * 16 + 4, 2 * 16 + 4));
    QTest::mouseMove(canvas, QPoint(4 * 16 + 4, 6 * 16 + 4));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(4 * 16 + 4, 6 * 16 + 4));
    s.Write(5);

    QByteArray expected = s.h.rom.Original();
    for (const QPoint cell : {QPoint(3, 2), QPoint(4, 2), QPoint(4, 6)}) {
        QVERIFY(expected[MapAt(5) + CellIndex(cell.x(), cell.y())] != char(kTile));
        expected[MapAt(5) + CellIndex(cell.x(), cell.y())] = char(kTile);
    }
    QCOMPARE(s.h.rom.Bytes(), expected);
}

// The rows cover an empty box, letters, a value below 0, one above 255, a decimal, an exponent,
// blanks, a very long number, hex and a plus sign, each of which must be refused.
void LevelCommandsTest::badInputWritesNothing_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");  // null: the list's selection is removed
    QTest::addColumn<QString>("message");
    const QString number = QStringLiteral(" must be a number from 0 to 255.");
    QTest::newRow("empty") << "BallXSetting" << "" << "Ball 1's start X" + number;
    QTest::newRow("letters") << "BallYSetting" << "abc" << "Ball 1's start Y" + number;
    QTest::newRow("-1") << "Ball2XSetting" << "-1" << "Ball 2's start X" + number;
    QTest::newRow("256") << "Ball2YSetting" << "256" << "Ball 2's start Y" + number;
    QTest::newRow("255.5") << "PowerUpX" << "255.5" << "Powerup's location X" + number;
    QTest::newRow("1e3") << "PowerUpY" << "1e3" << "Powerup's location Y" + number;
    QTest::newRow("spaces") << "SnoopyXPos" << "    " << "Snoopy's start X" + number;
    // Ten thousand digits are set directly rather than typed, as the test body does for any text
    // over 100 characters.
    QTest::newRow("very long") << "SnoopyYPos" << QString(10000, QLatin1Char('7')) << "Snoopy's start Y" + number;
    QTest::newRow("hex") << "InLevelMusic" << "0x13" << "In-level music" + number;
    QTest::newRow("plus") << "InLevelMusic" << "+19" << "In-level music" + number;
    QTest::newRow("no ball count") << "NoOfBalls" << QString() << "Number of balls must have an item selected.";
    QTest::newRow("no powerup type") << "Combo2" << QString() << "Level's powerup must have an item selected.";
}

// The window is made active so focus can be checked. The test paints a cell and sets the music to
// 21, so a write that went ahead would change the file, and moves focus to the write button, so
// focus on the bad field shows the failed write put it there.
void LevelCommandsTest::badInputWritesNothing() {
    QFETCH(QString, control);
    QFETCH(QString, text);
    QFETCH(QString, message);
    Session s;
    s.h.client->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(s.h.client.get()));
    s.Read(4);
    // Changes a good write would store, so a write that went ahead would show in the file.
    s.model().PaintCells({{0, 200}});
    s.panel.InLevelMusic->setText(QStringLiteral("21"));

    QWidget* field = s.h.Find<QWidget>(control);
    QVERIFY(field);
    if (auto* list = qobject_cast<QComboBox*>(field)) {
        list->setCurrentIndex(-1);
    } else {
        auto* box = qobject_cast<QLineEdit*>(field);
        box->clear();
        if (text.size() > 100)
            box->setText(text);
        else
            QTest::keyClicks(box, text);
        QCOMPARE(box->text(), text);
    }
    s.panel.CMDlvlwrite->setFocus();
    const qsizetype mark = s.h.log.size();

    s.Write(4);
    // Exactly one message appears, titled Error with the error icon, and nothing is logged or
    // written.
    QCOMPARE(s.h.dialogs.messages.size(), size_t(1));
    QCOMPARE(s.h.dialogs.messages[0].text, message);
    QCOMPARE(s.h.dialogs.messages[0].title, QStringLiteral("Error"));
    QCOMPARE(s.h.dialogs.messages[0].icon, MessageIcon::Error);
    QCOMPARE(QApplication::focusWidget(), field);
    QCOMPARE(s.h.rom.Bytes(), s.h.rom.Original());
    QCOMPARE(s.LogSince(mark), QString());
    QCOMPARE(s.h.Status(), QStringLiteral("Level 4 not written."));
}

// On a level with two balls and Snoopy, the canvas first draws them. With the null-header box
// ticked, the text fields are not checked, the header is stored as all 255, and the map written
// back is the one read, so only the header bytes differ from the original file.
void LevelCommandsTest::nullHeaderWriteStores255sAndDropsSprites() {
    Session s;
    const int level = demo::TwoBallLevels().front();
    s.Read(level);
    QVERIFY(!s.CanvasShowsBareMap());  // Snoopy and two balls are drawn

    QTest::mouseClick(s.panel.BlankHeader, Qt::LeftButton);
    QVERIFY(s.panel.BlankHeader->isChecked());
    s.panel.BallXSetting->setText(QStringLiteral("not a number"));  // not needed for a null header
    s.Write(level);

    QVERIFY(s.h.dialogs.messages.empty());
    const QByteArray expected = WithHeader(s.h.rom.Original(), level, QByteArray(kLevelHeaderSize, char(255)));
    QCOMPARE(s.h.rom.Bytes(), expected);
    QVERIFY(s.model().Document().Header().IsNull());
    QVERIFY(s.CanvasShowsBareMap());
    // The write changes the file and the document but not the panel's text boxes.
    QCOMPARE(s.panel.BallXSetting->text(), QStringLiteral("not a number"));  // the panel is not refreshed
}

void LevelCommandsTest::logAndStatusTextsOfBothCommands() {
    Session s;
    // The status line as it stands when the first byte is read or written.
    QStringList statusAtFirstAccess;
    // The hook records the status line at the first ROM access of the wanted kind. `seen` lives in
    // the mutable lambda, so later accesses in the same command are ignored, and each call to
    // `watch` installs a new hook with `seen` cleared. The hook returns 0 for every call.
    const auto watch = [&](RomIoOp wanted) {
        s.model().SetRomFaultHook([&, wanted, seen = false](RomIoOp op, long) mutable {
            if (op == wanted && !seen) {
                seen = true;
                statusAtFirstAccess << s.h.Status();
            }
            return 0;
        });
    };

    qsizetype mark = s.h.log.size();
    watch(RomIoOp::Read);
    s.Read(1);
    // The three read addresses step by 72 bytes a level: $613E − $60AE = $90 = 2 × 72, and $7896 −
    // $60AE = 85 × 72.
    QCOMPARE(s.LogSince(mark), "Reading level from address $60AE. \r\nDone. \r\n" + kDisplayed);

    mark = s.h.log.size();
    watch(RomIoOp::Read);
    s.Read(3);
    QCOMPARE(s.LogSince(mark), "Reading level from address $613E. \r\nDone. \r\n" + kDisplayed);

    mark = s.h.log.size();
    watch(RomIoOp::Read);
    s.Read(86);
    QCOMPARE(s.LogSince(mark), "Reading level from address $7896. \r\nDone. \r\n" + kDisplayed);

    mark = s.h.log.size();
    watch(RomIoOp::Write);
    // Level 86 as read goes into level 3, so the write has bytes to change.
    s.Write(3);
    QCOMPARE(s.LogSince(mark), WriteLog());
    QCOMPARE(s.h.Status(), QStringLiteral("Finished."));

    // Each status is set before the first byte is touched, so a slow read or write shows the level
    // it is working on.
    QCOMPARE(statusAtFirstAccess, (QStringList{"Reading Level 1 ...", "Reading Level 3 ...", "Reading Level 86 ...",
                                               "Writing level 3 to rom..."}));
    QVERIFY(s.h.dialogs.messages.empty());
}

void LevelCommandsTest::statusNamesTheLevelOnTheCanvasNotTheSelector() {
    Session s;
    s.Read(3);
    // The status texts set since the mark.
    qsizetype mark = s.h.statuses.size();
    // `value(0)` gives an empty string when no status was set since the mark, so a refresh that
    // sets none fails the comparison instead of crashing.
    const auto statuses = [&] { return s.h.statuses.mid(mark); };
    const auto refresh = [&] {
        mark = s.h.statuses.size();
        QTest::mouseClick(s.v.canvas.CMDrefresh, Qt::LeftButton);
        return statuses().value(0);
    };

    // Moving the selector alone does not change what the canvas holds; the refresh still names
    // level 3.
    s.panel.HScroll1->setValue(4);
    QCOMPARE(refresh(), QStringLiteral("Displaying Level 3 ..."));
    // Written to level 4, the canvas holds level 4.
    mark = s.h.statuses.size();
    s.Write(4);
    QCOMPARE(statuses().mid(0, 2), (QStringList{"Writing level 4 to rom...", "Displaying Level 4 ..."}));
    s.panel.HScroll1->setValue(9);
    QCOMPARE(refresh(), QStringLiteral("Displaying Level 4 ..."));
    // The blank floor is no level: the status names the selected one, as Read would.
    QTest::mouseClick(s.v.canvas.CMDBlankLevel, Qt::LeftButton);
    QCOMPARE(refresh(), QStringLiteral("Displaying Level 9 ..."));
    QVERIFY(s.h.dialogs.messages.empty());
}

// The ball-skip box is the panel's only three-state box: left clicks only toggle between clear and
// ticked, a right press greys it from either state, and a left click from grey clears it.
void LevelCommandsTest::ballSkipMouse() {
    Session s;
    GreyableCheckBox* box = s.panel.BallSkip;
    QCOMPARE(BoxText(box), QStringLiteral("clear"));

    // Left clicks only ever toggle between clear and ticked.
    QStringList seen;
    for (int i = 0; i < 4; ++i) {
        QTest::mouseClick(box, Qt::LeftButton);
        seen << BoxText(box);
    }
    QCOMPARE(seen, (QStringList{"ticked", "clear", "ticked", "clear"}));

    // A right press greys it from either state; a left click from grey clears it.
    QTest::mousePress(box, Qt::RightButton);
    QCOMPARE(BoxText(box), QStringLiteral("grey"));
    QTest::mouseRelease(box, Qt::RightButton);
    QCOMPARE(BoxText(box), QStringLiteral("grey"));
    QTest::mouseClick(box, Qt::LeftButton);
    QCOMPARE(BoxText(box), QStringLiteral("clear"));
    QTest::mouseClick(box, Qt::LeftButton);
    QCOMPARE(BoxText(box), QStringLiteral("ticked"));
    QTest::mousePress(box, Qt::RightButton);
    QCOMPARE(BoxText(box), QStringLiteral("grey"));
    QTest::mouseRelease(box, Qt::RightButton);
    seen.clear();
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(box, Qt::LeftButton);
        seen << BoxText(box);
    }
    QCOMPARE(seen, (QStringList{"clear", "ticked", "clear"}));

    // The other three boxes are plain two-state boxes.
    for (QCheckBox* plain : {static_cast<QCheckBox*>(s.panel.SnoopyFl), s.panel.PwrUpOff, s.panel.BlankHeader}) {
        QTest::mousePress(plain, Qt::RightButton);
        QTest::mouseRelease(plain, Qt::RightButton);
        QCOMPARE(BoxText(plain), QStringLiteral("clear"));
        QTest::mouseClick(plain, Qt::LeftButton);
        QCOMPARE(BoxText(plain), QStringLiteral("ticked"));
        QTest::mouseClick(plain, Qt::LeftButton);
        QCOMPARE(BoxText(plain), QStringLiteral("clear"));
    }
}

QTEST_MAIN(LevelCommandsTest)
#include "tst_level_commands.moc"
