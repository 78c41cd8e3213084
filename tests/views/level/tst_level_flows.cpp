// Level flows through the real window: what File > "Close ROM" leaves as it
// was, and a level read under one number and written under another.

#include "support/TestSupport.h"

#include "model/graphics/TileGraphics.h"
#include "model/level/LevelRecords.h"
#include "views/widgets/PictureBox.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

using namespace mossgrove;
using namespace mossgrove::test;

namespace {

qsizetype MapAt(int level) { return LevelMapOffset(kLevelMapTable, level); }
qsizetype HeaderAt(int level) { return LevelHeaderOffset(kLevelHeaderTable, level); }

std::uint8_t HeaderByte(const QByteArray& rom, int level, HeaderField field) {
    return static_cast<std::uint8_t>(rom[HeaderAt(level) + field]);
}

QString Digest(const QImage& image) {
    const QImage normal = image.convertToFormat(QImage::Format_RGB32);
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArrayView(normal.constBits(), normal.sizeInBytes()), QCryptographicHash::Md5)
            .toHex());
}

// The header panel, the level selector, the tile selector and the metatile editor as
// the user sees them, one line per control.
QStringList PanelState(const EditorHarness& h) {
    QStringList lines;
    for (const char* name : {"BallXSetting", "BallYSetting", "Ball2XSetting", "Ball2YSetting", "PowerUpX", "PowerUpY",
                             "SnoopyXPos", "SnoopyYPos", "InLevelMusic"})
        lines << QStringLiteral("%1 %2").arg(QLatin1String(name), h.Find<QLineEdit>(QLatin1String(name))->text());
    for (const char* name : {"BallSkip", "SnoopyFl", "PwrUpOff", "BlankHeader"})
        lines << QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(h.Find<QCheckBox>(QLatin1String(name))->checkState());
    for (const char* name : {"NoOfBalls", "Combo2"})
        lines << QStringLiteral("%1 %2").arg(QLatin1String(name), h.Find<QComboBox>(QLatin1String(name))->currentText());
    for (const char* name : {"HScroll1", "ManualTileNo", "HStsa1", "HStsa2", "HStsa3", "HStsa4"})
        lines << QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(h.Find<QScrollBar>(QLatin1String(name))->value());
    for (const char* name : {"CMDlvlread", "CMDlvlwrite"})
        lines << QStringLiteral("%1 %2").arg(QLatin1String(name), h.Find<QPushButton>(QLatin1String(name))->text());
    for (const char* name : {"Label4", "Label1", "lblTSA1", "lblTSA2", "lblTSA3", "lblTSA4"})
        lines << QStringLiteral("%1 %2").arg(QLatin1String(name), h.Find<QLabel>(QLatin1String(name))->text());
    for (const char* name : {"picTilePreview", "PicTSAEdit", "PicEditor"})
        lines << QStringLiteral("%1 %2").arg(QLatin1String(name), Digest(h.Find<PictureBox>(QLatin1String(name))->Image()));
    return lines;
}

QImage Cell(const QImage& image, QPoint at) { return image.copy(QRect(at, QSize(kCellSize, kCellSize))).convertToFormat(QImage::Format_RGB32); }

void ClickButton(const EditorHarness& h, const char* name) {
    auto* button = h.Find<QPushButton>(QLatin1String(name));
    QVERIFY2(button->isEnabled(), name);
    QTest::mouseClick(button, Qt::LeftButton);
}

}  // namespace

class LevelFlowsTest : public QObject {
    Q_OBJECT
private slots:
    void closeRomKeepsHeaderPanelAndSelectors();
    void writeUnderAnotherNumberCopiesTheLevel_data();
    void writeUnderAnotherNumberCopiesTheLevel();
    void writeAfterCloseAndOpenWritesTheShownLevel_data();
    void writeAfterCloseAndOpenWritesTheShownLevel();
};

// Close ROM resets the enabled controls; the level last read (map and header),
// the panel, the selectors and the previews stay as they were.
void LevelFlowsTest::closeRomKeepsHeaderPanelAndSelectors() {
    constexpr int kLevel = 10;  // Snoopy, two balls and a powerup, all on the grid
    EditorHarness h;
    h.editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(h.editor.get()));
    h.editor->Action(QStringLiteral("mnuDbgView"))->trigger();
    h.Open();
    const QByteArray rom = h.rom.Original();
    const QPoint snoopy(HeaderByte(rom, kLevel, SnoopyX), HeaderByte(rom, kLevel, SnoopyY));
    const QPoint ball1(HeaderByte(rom, kLevel, Ball1X), HeaderByte(rom, kLevel, Ball1Y));
    const QPoint ball2(HeaderByte(rom, kLevel, Ball2X), HeaderByte(rom, kLevel, Ball2Y));
    QCOMPARE(HeaderByte(rom, kLevel, BallCount), std::uint8_t{96});
    // Three different cells, none at (0, 0) where a zeroed header would put them.
    for (const QPoint at : {snoopy, ball1, ball2}) QVERIFY(IsOnGrid(at.x(), at.y()) && at != QPoint(0, 0));
    QVERIFY(snoopy != ball1 && snoopy != ball2 && ball1 != ball2);

    h.Find<QScrollBar>(QStringLiteral("HScroll1"))->setValue(kLevel);
    ClickButton(h, "CMDlvlread");
    // Edits that are never written: the sprites must still follow the header as read.
    h.Find<QLineEdit>(QStringLiteral("SnoopyXPos"))->setText(QStringLiteral("0"));
    h.Find<QLineEdit>(QStringLiteral("BallXSetting"))->setText(QStringLiteral("0"));
    h.Find<QLineEdit>(QStringLiteral("InLevelMusic"))->setText(QStringLiteral("21"));
    QTest::mouseClick(h.Find<QCheckBox>(QStringLiteral("SnoopyFl")), Qt::LeftButton);
    QTest::mousePress(h.Find<QCheckBox>(QStringLiteral("BallSkip")), Qt::RightButton);  // grey
    h.Find<QComboBox>(QStringLiteral("Combo2"))->setCurrentIndex(1);
    // The tile selector, a metatile loaded into the editor and one of its quarters changed.
    h.Find<QScrollBar>(QStringLiteral("ManualTileNo"))->setValue(42);
    ClickButton(h, "CMDTsaEdit");
    h.Find<QScrollBar>(QStringLiteral("HStsa2"))->setValue(77);
    h.Find<QScrollBar>(QStringLiteral("HScroll1"))->setValue(kLevel + 5);  // moved, not read
    QVERIFY(h.dialogs.messages.empty());
    const QStringList before = PanelState(h);
    QVERIFY(before.contains(QStringLiteral("Label4 Tile: 42")));
    QVERIFY(before.contains(QStringLiteral("lblTSA2 77")));

    h.editor->Action(QStringLiteral("mnuCloseROM"))->trigger();
    QVERIFY(!h.editor->Rom().IsOpen());
    QCOMPARE(PanelState(h), before);

    // The level is seen again once a ROM is open: "Refresh Display" draws the
    // map as read with the sprites where the header read puts them.
    h.Open();
    QCOMPARE(PanelState(h).filter(QStringLiteral("HScroll1 ")), before.filter(QStringLiteral("HScroll1 ")));
    auto* drawSprites = h.Find<QCheckBox>(QStringLiteral("DrawSprites"));
    QVERIFY(drawSprites->isChecked());
    ClickButton(h, "CMDrefresh");
    const QImage withSprites = h.Find<PictureBox>(QStringLiteral("PicEditor"))->Image().copy();
    QTest::mouseClick(drawSprites, Qt::LeftButton);  // unticked: the bare map
    QVERIFY(!drawSprites->isChecked());
    const QImage bare = h.Find<PictureBox>(QStringLiteral("PicEditor"))->Image().copy();

    const QImage builtin = MakeBuiltinStrip();
    const QImage& strip = h.editor->Graphics().TileStrip;
    for (int row = 0; row < kLevelRows; ++row)
        for (int column = 0; column < kLevelColumns; ++column) {
            const QPoint cell(column, row);
            const QPoint at = cell * kCellSize;
            const auto metatile = static_cast<std::uint8_t>(rom.at(MapAt(kLevel) + row * kLevelColumns + column));
            const QImage stored = Cell(strip, QPoint(metatile * kCellSize, 0));
            QVERIFY2(Cell(bare, at) == stored, qPrintable(QStringLiteral("bare cell %1,%2").arg(column).arg(row)));
            QImage expected = stored;
            if (cell == snoopy) expected = Cell(builtin, QPoint(kBuiltinSnoopy * kCellSize, 0));
            if (cell == ball1 || cell == ball2) expected = Cell(builtin, QPoint(kBuiltinBall * kCellSize, 0));
            QVERIFY2(Cell(withSprites, at) == expected, qPrintable(QStringLiteral("cell %1,%2").arg(column).arg(row)));
        }
    QVERIFY(h.dialogs.messages.empty());
    QCOMPARE(h.rom.Bytes(), h.rom.Original());
}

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
    EditorHarness h;
    h.editor->show();
    h.Open();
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
    EditorHarness h;
    h.editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(h.editor.get()));
    h.Open();
    const QByteArray source = h.rom.Original();
    ClickButton(h, "CMDlvlread");
    const QImage shown = h.Find<PictureBox>(QStringLiteral("PicEditor"))->Image().copy();
    h.editor->Action(QStringLiteral("mnuCloseROM"))->trigger();

    // Another ROM: the demo with level 1's map and header changed.
    QByteArray otherBytes = source;
    for (qsizetype i = 0; i < kLevelMapSize; ++i) otherBytes[MapAt(kLevel) + i] = char(i % 3);
    otherBytes[HeaderAt(kLevel) + Music] = char(7);
    TempRom other(otherBytes);
    h.Open(anotherRom ? other.Path() : QString());
    QVERIFY(h.editor->Rom().IsOpen());
    QCOMPARE(h.Find<PictureBox>(QStringLiteral("PicEditor"))->Image(), shown);

    QByteArray expected = anotherRom ? otherBytes : source;
    expected.replace(MapAt(kLevel), kLevelMapSize, source.mid(MapAt(kLevel), kLevelMapSize));
    expected.replace(HeaderAt(kLevel), kLevelHeaderSize, source.mid(HeaderAt(kLevel), kLevelHeaderSize));
    if (paintAfterOpen) {
        // The current tile, put into one cell: the other 71 stay the level as read.
        const std::uint8_t tile = h.editor->Model().CurrentTile() == 1 ? 2 : 1;
        h.editor->Model().SelectTile(tile);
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
