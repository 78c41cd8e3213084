// File errors injected into the real file layer while the real handlers run, one
// table for every command that reads or writes the ROM: each failure gives one
// clear error box, never a success text for the failed step, leaves the window
// as it was before the command (the level, the panel, the pictures, the bytes on
// disk), leaves the editor usable, and the same command works once the fault is gone.

#include "support/TestSupport.h"

#include "app/UndoActions.h"
#include "views/canvas/LevelCanvas.h"
#include "views/canvas/TileSelector.h"
#include "views/level/LevelPanel.h"
#include "views/metatile/MetatileEditor.h"
#include "views/widgets/PictureBox.h"
#include "model/graphics/TileGraphics.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>
#include <array>
#include <cerrno>
#include <optional>

using namespace mossgrove;
using namespace mossgrove::test;

namespace {

enum class Command {
    ReadLevel,          // level 5 read, read again
    WriteLevel,         // level 5 as read, written into level 6
    SaveTile,           // the current metatile saved as it is
    ReloadGfx,
    ReadOtherLevel,     // level 2 read, then level 9
    WriteEditedHeader,  // level 6 read, Snoopy's X typed, written back
    SaveEditedTile,     // metatile 33 chosen, its quarters set to 1, 2, 3, 4 and saved
    EditTile,           // metatile 33 chosen and loaded into the metatile editor
    UndoWrite,          // level 7 read, a cell painted, written; the write undone
};

using Quad = std::array<int, 4>;
const Quad kEditedQuad = {1, 2, 3, 4};
constexpr int kEditedMetatile = 33;

QScrollBar* Bar(EditorHarness& h, const char* name) { return h.Find<QScrollBar>(QLatin1String(name)); }

void Click(EditorHarness& h, const char* name) {
    auto* button = h.Find<QPushButton>(QLatin1String(name));
    QVERIFY2(button->isEnabled(), name);
    QTest::mouseClick(button, Qt::LeftButton);
}

Quad Selectors(EditorHarness& h) {
    const MetatileEditor& m = h.editor->Metatiles();
    return {m.HStsa[0]->value(), m.HStsa[1]->value(), m.HStsa[2]->value(), m.HStsa[3]->value()};
}

Quad EntryIn(const QByteArray& rom, int metatile) {
    Quad quad{};
    for (int k = 0; k < 4; ++k) quad[std::size_t(k)] = static_cast<std::uint8_t>(rom[MetatileOffset(metatile) + k]);
    return quad;
}

// A press on metatile `metatile` of the palette, seven to a row, 18 pixels apart.
void ChooseFromPalette(EditorHarness& h, int metatile) {
    QTest::mouseClick(h.editor->Tiles().PicTileBox, Qt::LeftButton, {},
                      QPoint(18 * (metatile % 7) + 8, 18 * (metatile / 7) + 8));
    QCOMPARE(static_cast<int>(h.editor->State().currentTile), metatile);
}

// Press on the cell, release: a stroke of one cell.
void PaintCell(EditorHarness& h, int tile, QPoint cell) {
    Bar(h, "ManualTileNo")->setValue(tile);
    QWidget* canvas = h.Find<QWidget>(QStringLiteral("PicEditor"));
    const QPoint at = cell * kCellSize + QPoint(kCellSize / 2, kCellSize / 2);
    QTest::mousePress(canvas, Qt::LeftButton, {}, at);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, at);
}

void ReadLevelAt(EditorHarness& h, int level) {
    Bar(h, "HScroll1")->setValue(level);
    Click(h, "CMDlvlread");
}

// The editor each row starts from, the same for the clean run that counts calls.
void SetUp(EditorHarness& h, Command command) {
    switch (command) {
    case Command::ReadLevel:
    case Command::WriteLevel:
    case Command::SaveTile:
    case Command::ReloadGfx:
        h.Open();
        QVERIFY(h.editor->Rom().IsOpen());
        Bar(h, "HScroll1")->setValue(5);
        h.Find<QPushButton>("CMDlvlread")->click();
        QCOMPARE(h.editor->Status(), QStringLiteral("Finished."));
        break;
    case Command::ReadOtherLevel:
        h.editor->show();
        h.Open();
        ReadLevelAt(h, 2);
        break;
    case Command::WriteEditedHeader:
        h.editor->show();
        h.Open();
        ReadLevelAt(h, 6);
        h.editor->Level().SnoopyXPos->setText(QStringLiteral("2"));  // a header change the write would store
        break;
    case Command::SaveEditedTile:
    case Command::EditTile:
        h.editor->Action(QStringLiteral("mnuDbgView"))->trigger();  // the metatile editor is shown in Advanced View
        h.editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(h.editor.get()));
        h.Open();
        ChooseFromPalette(h, kEditedMetatile);
        if (command == Command::SaveEditedTile)
            for (int k = 0; k < 4; ++k) h.editor->Metatiles().HStsa[std::size_t(k)]->setValue(kEditedQuad[std::size_t(k)]);
        break;
    case Command::UndoWrite:
        h.editor->show();
        h.editor->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(h.editor.get()));
        h.Open();
        ReadLevelAt(h, 7);
        PaintCell(h, 9, {2, 2});
        Click(h, "CMDlvlwrite");
        QCOMPARE(h.editor->Model().UndoStack().index(), 3);
        break;
    }
}

void Run(EditorHarness& h, Command command) {
    switch (command) {
    case Command::ReadLevel: h.Find<QPushButton>("CMDlvlread")->click(); break;
    case Command::WriteLevel:
        // Level 5 as read goes into level 6: a write of bytes the file holds already writes nothing.
        Bar(h, "HScroll1")->setValue(6);
        h.Find<QPushButton>("CMDlvlwrite")->click();
        break;
    case Command::SaveTile: h.Find<QPushButton>("CMDSaveTSA")->click(); break;
    case Command::ReloadGfx: h.editor->Action("mnuReloadGFX")->trigger(); break;
    case Command::ReadOtherLevel: ReadLevelAt(h, 9); break;
    case Command::WriteEditedHeader:
        Bar(h, "HScroll1")->setValue(6);
        QTest::mouseClick(h.editor->Level().CMDlvlwrite, Qt::LeftButton);
        break;
    case Command::SaveEditedTile: QTest::mouseClick(h.editor->Metatiles().CMDSaveTSA, Qt::LeftButton); break;
    case Command::EditTile: QTest::mouseClick(h.editor->Metatiles().CMDTsaEdit, Qt::LeftButton); break;
    case Command::UndoWrite: h.editor->findChild<UndoActions*>()->UndoAction()->trigger(); break;
    }
}

// In the nth column: the last call of that kind the command makes, counted in a
// clean run of the same command on an editor set up the same way.
constexpr int kLastCall = -1;

// How many calls of that kind the command makes when nothing fails.
long CallsOf(Command command, RomIoOp op) {
    EditorHarness harness;
    SetUp(harness, command);
    long calls = 0;
    harness.editor->Model().SetRomFaultHook([&](RomIoOp called, long) {
        calls += called == op;
        return 0;
    });
    Run(harness, command);
    return calls;
}

// The status text each command leaves when it has worked, where it sets one.
std::optional<QString> SuccessStatus(Command command) {
    switch (command) {
    case Command::ReloadGfx: return QStringLiteral("Reloaded GFX from rom");
    case Command::EditTile:
    case Command::UndoWrite: return std::nullopt;
    default: return QStringLiteral("Finished.");
    }
}

// What the window shows and the file holds before the command.
struct Before {
    explicit Before(EditorHarness& h)
        : level(h.editor->Model().Document().Level()),
          panel(h.editor->Level().Values()),
          canvas(h.editor->Canvas().PicEditor->Image().copy()),
          strip(h.editor->Graphics().TileStrip.copy()),
          palette(h.editor->Tiles().PicTileBox->Image().copy()),
          metatilePreview(h.editor->Metatiles().PicTSAEdit->Image().copy()),
          rom(h.rom.Bytes()),
          log(h.editor->ActivityLog()),
          status(h.editor->Status()),
          step(h.editor->Model().UndoStack().index()) {}

    LevelSnapshot level;
    PanelValues panel;
    QImage canvas, strip, palette, metatilePreview;
    QByteArray rom;
    QString log, status;
    int step;
};

// What each command must leave after its failure, beyond what every one must.
void ExpectLeftAsItWas(EditorHarness& h, Command command, RomIoOp op, int nth, const Before& before) {
    MainEditor& editor = *h.editor;
    const QString added = editor.ActivityLog().mid(before.log.size());
    const ShownMessage& shown = h.dialogs.messages.front();
    switch (command) {
    case Command::ReadLevel:
        QCOMPARE(editor.Model().Document().Map(), before.level.map);
        QCOMPARE(editor.Model().Document().Header(), before.level.header);
        break;
    case Command::ReloadGfx: QCOMPARE(editor.Graphics().TileStrip, before.strip); break;
    case Command::ReadOtherLevel:
        QCOMPARE(added, QStringLiteral("Reading level from address $62EE. \r\n"));
        QCOMPARE(editor.Status(), QStringLiteral("ROM file error."));
        QVERIFY(editor.Model().Document().Map() == before.level.map);
        QVERIFY(editor.Model().Document().Header() == before.level.header);
        QVERIFY(editor.Level().Values() == before.panel);
        QCOMPARE(editor.Canvas().PicEditor->Image(), before.canvas);
        break;
    case Command::WriteEditedHeader: {
        QCOMPARE(shown.title, QStringLiteral("Error"));
        QVERIFY(!added.contains(QStringLiteral("Displaying level. ")));
        // One line per map byte written before the failure.
        const int bytesLogged = op == RomIoOp::Write ? std::min(nth, kLevelMapSize) : kLevelMapSize;
        QCOMPARE(added.count(QStringLiteral("\r\n")), bytesLogged);
        QCOMPARE(editor.Status(), QStringLiteral("ROM file error."));
        QVERIFY(editor.Model().Document().Header() == before.level.header);  // the sprites still follow the stored header
        QVERIFY2(shown.text.contains(QStringLiteral("Nothing was changed")), qPrintable(shown.text));
        break;
    }
    case Command::SaveEditedTile:
        QVERIFY(before.status != editor.Status());
        QCOMPARE(editor.Status(), QStringLiteral("ROM file error."));  // nothing after the write set it again
        QCOMPARE(editor.Graphics().TileStrip, before.strip);
        QCOMPARE(editor.Tiles().PicTileBox->Image(), before.palette);
        QCOMPARE(editor.Metatiles().PicTSAEdit->Image(), before.metatilePreview);
        // The bytes written before the failure were put back.
        QCOMPARE(EntryIn(h.rom.Bytes(), kEditedMetatile), EntryIn(before.rom, kEditedMetatile));
        break;
    case Command::EditTile:
        QCOMPARE(Selectors(h), (Quad{128, 0, 0, 0}));  // loading stopped at the failure
        QCOMPARE(editor.Status(), QStringLiteral("ROM file error."));
        break;
    case Command::UndoWrite:
        QVERIFY2(shown.text.startsWith(QStringLiteral("Mossgrove could not access the ROM file")), qPrintable(shown.text));
        QCOMPARE(editor.Status(), QStringLiteral("ROM file error."));
        QCOMPARE(editor.Model().UndoStack().index(), before.step);
        break;
    case Command::WriteLevel:
    case Command::SaveTile: break;
    }
}

// The command's work done once the fault is gone.
void ExpectWorked(EditorHarness& h, Command command, const Before& before) {
    if (const std::optional<QString> status = SuccessStatus(command)) QCOMPARE(h.editor->Status(), *status);
    if (command == Command::EditTile) QCOMPARE(Selectors(h), EntryIn(h.rom.Bytes(), kEditedMetatile));
    if (command == Command::UndoWrite) {
        QCOMPARE(h.editor->Model().UndoStack().index(), before.step - 1);
        QVERIFY(h.rom.Bytes() != before.rom);
    }
}

}  // namespace

Q_DECLARE_METATYPE(Command)
Q_DECLARE_METATYPE(RomIoOp)

class FaultInjectionTest : public QObject {
    Q_OBJECT
private slots:
    void failureIsReported_data();
    void failureIsReported();
};

void FaultInjectionTest::failureIsReported_data() {
    QTest::addColumn<Command>("command");
    QTest::addColumn<RomIoOp>("op");
    QTest::addColumn<int>("nth");     // which call of that kind fails, counted from the command's start
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("onward");  // every later call of that kind fails too

    const auto row = [](const char* name, Command command, RomIoOp op, int nth, int error, bool onward = false) {
        QTest::newRow(name) << command << op << nth << error << onward;
    };
    using enum Command;
    constexpr RomIoOp Read = RomIoOp::Read, Write = RomIoOp::Write, Flush = RomIoOp::Flush;
    row("read level: first map byte, EIO", ReadLevel, Read, 0, EIO);
    row("read level: mid map, short read", ReadLevel, Read, 40, kShortRead);
    row("read level: header, EIO", ReadLevel, Read, 75, EIO);
    row("read another level: first map byte", ReadOtherLevel, Read, 0, EIO);
    row("read another level: map byte 40", ReadOtherLevel, Read, 39, EIO);
    row("read another level: last header byte", ReadOtherLevel, Read, kLevelMapSize + kLevelHeaderSize - 1, EIO);
    row("write level: first byte, ENOSPC", WriteLevel, Write, 0, ENOSPC);
    row("write level: last map byte, EIO", WriteLevel, Write, 71, EIO);
    row("write level: header, EROFS", WriteLevel, Write, 80, EROFS);
    row("write level: mid map, nothing written", WriteLevel, Write, 30, kShortWrite);
    row("write level: flush, EIO", WriteLevel, Flush, 0, EIO);
    row("write an edited header: first map byte", WriteEditedHeader, Write, 0, EIO);
    row("write an edited header: map byte 30", WriteEditedHeader, Write, 29, EIO);
    row("write an edited header: header byte 5", WriteEditedHeader, Write, kLevelMapSize + 4, EIO);
    row("write an edited header: flush", WriteEditedHeader, Flush, 0, EIO);
    row("save tile: first byte, ENOSPC", SaveTile, Write, 0, ENOSPC);
    row("save tile: fourth byte, EIO", SaveTile, Write, 3, EIO);
    row("save tile: flush, EIO", SaveTile, Flush, 0, EIO);
    row("save tile: reload after it, EIO", SaveTile, Read, kLastCall, EIO);
    row("save an edited tile: first byte", SaveEditedTile, Write, 0, EIO);
    row("save an edited tile: third byte", SaveEditedTile, Write, 2, EIO);
    row("save an edited tile: every flush", SaveEditedTile, Flush, 0, EIO, true);
    // The first entry byte reads; the preview render its change handler runs does not.
    row("edit a tile: every read after the first", EditTile, Read, 1, EIO, true);
    row("reload gfx: first read (metatile table), EIO", ReloadGfx, Read, 0, EIO);
    row("reload gfx: last read (patterns), short read", ReloadGfx, Read, kLastCall, kShortRead);
    row("undo a write: the 30th byte", UndoWrite, Write, 29, EIO);
}

void FaultInjectionTest::failureIsReported() {
    QFETCH(Command, command);
    QFETCH(RomIoOp, op);
    QFETCH(int, nth);
    QFETCH(int, error);
    QFETCH(bool, onward);

    if (nth == kLastCall) {
        const long calls = CallsOf(command, op);
        // A render reads the file more than once, so its last read is not its first.
        QVERIFY2(calls > 1, qPrintable(QString::number(calls)));
        nth = int(calls - 1);
    }

    EditorHarness harness;
    SetUp(harness, command);
    if (QTest::currentTestFailed()) return;
    QVERIFY2(harness.dialogs.messages.empty(), qPrintable(harness.dialogs.LastMessage()));
    const Before before(harness);

    bool armed = true;
    long seen = 0;
    harness.editor->Model().SetRomFaultHook([&](RomIoOp called, long) {
        if (!armed || called != op) return 0;
        const long call = seen++;
        return call == nth || (onward && call > nth) ? error : 0;
    });
    Run(harness, command);
    armed = false;

    QCOMPARE(harness.dialogs.messages.size(), size_t(1));
    QCOMPARE(harness.dialogs.messages.back().icon, MessageIcon::Error);
    QVERIFY2(harness.dialogs.LastMessage().contains(QStringLiteral("could not")),
             qPrintable(harness.dialogs.LastMessage()));
    if (const std::optional<QString> status = SuccessStatus(command)) QVERIFY(harness.editor->Status() != *status);
    const QString added = harness.editor->ActivityLog().mid(before.log.size());
    if (command != Command::SaveTile || op != RomIoOp::Read)  // a failed reload after a good save
        QVERIFY2(!added.contains(QStringLiteral("Done. ")), qPrintable(added));
    // A write that failed part way leaves the ROM as it was.
    if (op != RomIoOp::Read) QCOMPARE(harness.rom.Bytes(), before.rom);
    QVERIFY(harness.editor->Rom().IsOpen());
    ExpectLeftAsItWas(harness, command, op, nth, before);
    if (QTest::currentTestFailed()) return;

    // Once the fault is gone the same command works.
    Run(harness, command);
    QCOMPARE(harness.dialogs.messages.size(), size_t(1));
    ExpectWorked(harness, command, before);
}

QTEST_MAIN(FaultInjectionTest)
#include "tst_fault_injection.moc"
