// File errors injected into the real file layer while the real handlers run:
// each failure gives one clear error box, never a success text for the failed
// step, leaves the editor usable, and the same command works once the fault is gone.

#include "support/TestSupport.h"

#include "views/canvas/LevelCanvas.h"
#include "model/graphics/TileGraphics.h"

#include <QAction>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>
#include <cerrno>

using namespace mossgrove;
using namespace mossgrove::test;

namespace {

enum class Command { ReadLevel, WriteLevel, SaveTile, ReloadGfx };

void Run(EditorHarness& harness, Command command) {
    switch (command) {
    case Command::ReadLevel: harness.Find<QPushButton>("CMDlvlread")->click(); break;
    case Command::WriteLevel:
        // Level 5 as read goes into level 6: a write of bytes the file holds already writes nothing.
        harness.Find<QScrollBar>("HScroll1")->setValue(6);
        harness.Find<QPushButton>("CMDlvlwrite")->click();
        break;
    case Command::SaveTile: harness.Find<QPushButton>("CMDSaveTSA")->click(); break;
    case Command::ReloadGfx: harness.editor->Action("mnuReloadGFX")->trigger(); break;
    }
}

// In the nth column: the last call of that kind the command makes, counted in a
// clean run of the same command on an editor set up the same way.
constexpr int kLastCall = -1;

// The editor each row starts from: the demo ROM open, level 5 read.
void SetUp(EditorHarness& harness) {
    harness.Open();
    QVERIFY(harness.editor->Rom().IsOpen());
    harness.Find<QScrollBar>("HScroll1")->setValue(5);
    harness.Find<QPushButton>("CMDlvlread")->click();
    QCOMPARE(harness.editor->Status(), QStringLiteral("Finished."));
}

// How many calls of that kind the command makes when nothing fails.
long CallsOf(Command command, RomIoOp op) {
    EditorHarness harness;
    SetUp(harness);
    long calls = 0;
    harness.editor->Model().SetRomFaultHook([&](RomIoOp called, long) {
        calls += called == op;
        return 0;
    });
    Run(harness, command);
    return calls;
}

// The status text each command leaves when it has worked.
QString SuccessStatus(Command command) {
    return command == Command::ReloadGfx ? QStringLiteral("Reloaded GFX from rom") : QStringLiteral("Finished.");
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

    QTest::newRow("read level: first map byte, EIO") << Command::ReadLevel << RomIoOp::Read << 0 << EIO;
    QTest::newRow("read level: mid map, short read") << Command::ReadLevel << RomIoOp::Read << 40 << kShortRead;
    QTest::newRow("read level: header, EIO") << Command::ReadLevel << RomIoOp::Read << 75 << EIO;
    QTest::newRow("write level: first byte, ENOSPC") << Command::WriteLevel << RomIoOp::Write << 0 << ENOSPC;
    QTest::newRow("write level: last map byte, EIO") << Command::WriteLevel << RomIoOp::Write << 71 << EIO;
    QTest::newRow("write level: header, EROFS") << Command::WriteLevel << RomIoOp::Write << 80 << EROFS;
    QTest::newRow("write level: mid map, nothing written") << Command::WriteLevel << RomIoOp::Write << 30 << kShortWrite;
    QTest::newRow("write level: flush, EIO") << Command::WriteLevel << RomIoOp::Flush << 0 << EIO;
    QTest::newRow("save tile: first byte, ENOSPC") << Command::SaveTile << RomIoOp::Write << 0 << ENOSPC;
    QTest::newRow("save tile: fourth byte, EIO") << Command::SaveTile << RomIoOp::Write << 3 << EIO;
    QTest::newRow("save tile: flush, EIO") << Command::SaveTile << RomIoOp::Flush << 0 << EIO;
    QTest::newRow("save tile: reload after it, EIO") << Command::SaveTile << RomIoOp::Read << kLastCall << EIO;
    QTest::newRow("reload gfx: first read (metatile table), EIO") << Command::ReloadGfx << RomIoOp::Read << 0 << EIO;
    QTest::newRow("reload gfx: last read (patterns), short read") << Command::ReloadGfx << RomIoOp::Read << kLastCall
                                                                  << kShortRead;
}

void FaultInjectionTest::failureIsReported() {
    QFETCH(Command, command);
    QFETCH(RomIoOp, op);
    QFETCH(int, nth);
    QFETCH(int, error);

    if (nth == kLastCall) {
        const long calls = CallsOf(command, op);
        // A render reads the file more than once, so its last read is not its first.
        QVERIFY2(calls > 1, qPrintable(QString::number(calls)));
        nth = int(calls - 1);
    }

    EditorHarness harness;
    SetUp(harness);
    if (QTest::currentTestFailed()) return;
    const QImage stripBefore = harness.editor->Graphics().TileStrip.copy();
    const LevelSnapshot stateBefore = harness.editor->Model().Document().Level();

    bool armed = true;
    long seen = 0;
    harness.editor->Model().SetRomFaultHook([&](RomIoOp called, long) {
        if (!armed || called != op) return 0;
        return seen++ == nth ? error : 0;
    });
    const QString logBefore = harness.editor->ActivityLog();
    const QByteArray romBefore = harness.rom.Bytes();
    Run(harness, command);

    QCOMPARE(harness.dialogs.messages.size(), size_t(1));
    QCOMPARE(harness.dialogs.messages.back().icon, MessageIcon::Error);
    QVERIFY2(harness.dialogs.LastMessage().contains(QStringLiteral("could not")),
             qPrintable(harness.dialogs.LastMessage()));
    QVERIFY(harness.editor->Status() != SuccessStatus(command));
    const QString added = harness.editor->ActivityLog().mid(logBefore.size());
    if (command != Command::SaveTile || op != RomIoOp::Read)  // a failed reload after a good save
        QVERIFY2(!added.contains(QStringLiteral("Done. ")), qPrintable(added));
    if (command == Command::ReadLevel) {
        QCOMPARE(harness.editor->Model().Document().Map(), stateBefore.map);
        QCOMPARE(harness.editor->Model().Document().Header(), stateBefore.header);
    }
    if (command == Command::ReloadGfx) QCOMPARE(harness.editor->Graphics().TileStrip, stripBefore);
    // A write that failed part way leaves the ROM as it was.
    if (op != RomIoOp::Read) QCOMPARE(harness.rom.Bytes(), romBefore);
    QVERIFY(harness.editor->Rom().IsOpen());

    // Once the fault is gone the same command works.
    armed = false;
    Run(harness, command);
    QCOMPARE(harness.dialogs.messages.size(), size_t(1));
    QCOMPARE(harness.editor->Status(), SuccessStatus(command));
}

QTEST_MAIN(FaultInjectionTest)
#include "tst_fault_injection.moc"
