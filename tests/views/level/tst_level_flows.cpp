// Level flows through the level panel and the canvas, built on a model as the
// window composes them: a level read under one number and written under
// another, also into the ROM opened after the ROM was closed.

#include "support/LevelViews.h"

#include "model/graphics/TileGraphics.h"
#include "model/level/LevelRecords.h"
#include "views/widgets/PictureBox.h"

#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

using namespace mossgrove;
using namespace mossgrove::test;

namespace {

qsizetype MapAt(int level) { return LevelMapOffset(kLevelMapTable, level); }
qsizetype HeaderAt(int level) { return LevelHeaderOffset(kLevelHeaderTable, level); }

void ClickButton(const ViewHarness& h, const char* name) {
    auto* button = h.Find<QPushButton>(QLatin1String(name));
    QVERIFY2(button->isEnabled(), name);
    QTest::mouseClick(button, Qt::LeftButton);
}

}  // namespace

class LevelFlowsTest : public QObject {
    Q_OBJECT
private slots:
    void writeUnderAnotherNumberCopiesTheLevel_data();
    void writeUnderAnotherNumberCopiesTheLevel();
    void writeAfterCloseAndOpenWritesTheShownLevel_data();
    void writeAfterCloseAndOpenWritesTheShownLevel();
};

void LevelFlowsTest::writeUnderAnotherNumberCopiesTheLevel_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("two balls and a powerup, to a lower number") << 10 << 3;
    QTest::newRow("grey ball flag, to a higher number") << 18 << 40;
    QTest::newRow("no balls, over a null header") << 17 << 86;
    QTest::newRow("null header, over level 1") << 21 << 1;
    QTest::newRow("level 1 to 2") << 1 << 2;
    QTest::newRow("the same number") << 4 << 4;
}

// Reading n, moving the selector to m and writing stores level n's map and
// header as level m, and changes no other byte of the ROM.
void LevelFlowsTest::writeUnderAnotherNumberCopiesTheLevel() {
    QFETCH(int, from);
    QFETCH(int, to);
    LevelViews v;
    ViewHarness& h = v.h;
    h.client->show();
    QVERIFY(h.Open());
    const QByteArray original = h.rom.Original();
    if (from != to) {
        QVERIFY(original.mid(MapAt(from), kLevelMapSize) != original.mid(MapAt(to), kLevelMapSize));
        QVERIFY(original.mid(HeaderAt(from), kLevelHeaderSize) != original.mid(HeaderAt(to), kLevelHeaderSize));
    }

    auto* selector = h.Find<QScrollBar>(QStringLiteral("HScroll1"));
    selector->setValue(from);
    ClickButton(h, "CMDlvlread");
    selector->setValue(to);
    QCOMPARE(h.Find<QPushButton>(QStringLiteral("CMDlvlwrite"))->text(), QStringLiteral("Write To Level #%1").arg(to));
    ClickButton(h, "CMDlvlwrite");
    QVERIFY2(h.dialogs.messages.empty(), qPrintable(h.dialogs.LastMessage()));

    QByteArray expected = original;
    expected.replace(MapAt(to), kLevelMapSize, original.mid(MapAt(from), kLevelMapSize));
    expected.replace(HeaderAt(to), kLevelHeaderSize, original.mid(HeaderAt(from), kLevelHeaderSize));
    const QByteArray written = h.rom.Bytes();
    QCOMPARE(written.size(), original.size());
    for (qsizetype i = 0; i < written.size(); ++i)
        if (written[i] != expected[i])
            QFAIL(qPrintable(QStringLiteral("byte 0x%1 is %2, expected %3")
                                 .arg(i, 0, 16)
                                 .arg(std::uint8_t(written[i]))
                                 .arg(std::uint8_t(expected[i]))));
}

void LevelFlowsTest::writeAfterCloseAndOpenWritesTheShownLevel_data() {
    QTest::addColumn<bool>("anotherRom");
    QTest::addColumn<bool>("paintAfterOpen");
    QTest::newRow("the same ROM again") << false << false;
    QTest::newRow("the same ROM again, a cell painted") << false << true;
    QTest::newRow("level 1 copied into another ROM") << true << false;
}

// Read Level #1, Close ROM, open a ROM again, Write To Level #1: what the
// canvas and the panel show is what reaches the ROM, also when it is another
// ROM (the way to copy a level from one ROM into another).
void LevelFlowsTest::writeAfterCloseAndOpenWritesTheShownLevel() {
    QFETCH(bool, anotherRom);
    QFETCH(bool, paintAfterOpen);
    constexpr int kLevel = 1;
    constexpr int kPainted = 40;  // a cell in the middle of the map
    LevelViews v;
    ViewHarness& h = v.h;
    h.client->show();
    QVERIFY(QTest::qWaitForWindowExposed(h.client.get()));
    QVERIFY(h.Open());
    const QByteArray source = h.rom.Original();
    ClickButton(h, "CMDlvlread");
    const QImage shown = h.Find<PictureBox>(QStringLiteral("PicEditor"))->Image().copy();
    h.CloseRom();

    // Another ROM: the demo with level 1's map and header changed.
    QByteArray otherBytes = source;
    for (qsizetype i = 0; i < kLevelMapSize; ++i) otherBytes[MapAt(kLevel) + i] = char(i % 3);
    otherBytes[HeaderAt(kLevel) + Music] = char(7);
    TempRom other(otherBytes);
    QVERIFY(h.Open(anotherRom ? other.Path() : QString()));
    QVERIFY(h.model->Session().IsOpen());
    QCOMPARE(h.Find<PictureBox>(QStringLiteral("PicEditor"))->Image(), shown);

    QByteArray expected = anotherRom ? otherBytes : source;
    expected.replace(MapAt(kLevel), kLevelMapSize, source.mid(MapAt(kLevel), kLevelMapSize));
    expected.replace(HeaderAt(kLevel), kLevelHeaderSize, source.mid(HeaderAt(kLevel), kLevelHeaderSize));
    if (paintAfterOpen) {
        // The current tile, put into one cell: the other 71 stay the level as read.
        const std::uint8_t tile = h.model->CurrentTile() == 1 ? 2 : 1;
        h.model->SelectTile(tile);
        const QPoint at((kPainted % kLevelColumns) * kCellSize + 8, (kPainted / kLevelColumns) * kCellSize + 8);
        QTest::mouseClick(h.Find<PictureBox>(QStringLiteral("PicEditor")), Qt::LeftButton, {}, at);
        expected[MapAt(kLevel) + kPainted] = char(tile);
    }
    ClickButton(h, "CMDlvlwrite");
    QVERIFY2(h.dialogs.messages.empty(), qPrintable(h.dialogs.LastMessage()));
    QCOMPARE((anotherRom ? other : h.rom).Bytes().toHex(), expected.toHex());
}

QTEST_MAIN(LevelFlowsTest)
#include "tst_level_flows.moc"
