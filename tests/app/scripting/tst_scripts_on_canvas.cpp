// Scripts and the level on the canvas, through the real window: a script
// reads that level as the canvas holds it (unwritten paint and panel fields
// included), and its write of the level keeps the user's edits, as one undo
// step; a cellsChanged handler runs once per stroke. Script checks: each level
// is checked once per change, shared by the Level Check window and the
// overview's marks, and a check that never ends is stopped once, within one
// budget for the pass.

#include "support/FileSupport.h"
#include "support/TestSupport.h"

#include "app/CheckActions.h"
#include "app/ScriptActions.h"
#include "app/ViewActions.h"
#include "model/play/PlayCopy.h"
#include "views/canvas/LevelCanvas.h"
#include "views/check/LevelCheckPanel.h"
#include "views/level/LevelPanel.h"
#include "views/overview/LevelOverviewWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace mossgrove;
using namespace mossgrove::test;

namespace {

// Hand-worked places: maps at 0x60AD (72 bytes a level), headers at 0x7900 (14 bytes a level, Snoopy's X the 8th).
constexpr int kMaps = 0x60AD;
constexpr int kHeaders = 0x7900;
constexpr int kSnoopyX = 7;

QByteArray StoredMap(const QByteArray& rom, int level) { return rom.mid(kMaps + (level - 1) * 72, 72); }

LevelMap MapOf(const QByteArray& bytes) {
    LevelMap map{};
    std::copy(bytes.begin(), bytes.end(), map.begin());
    return map;
}

// The map as data/scripts/mirror-level.js mirrors it.
LevelMap Mirrored(const LevelMap& map) {
    const std::map<int, int> swapped{{6, 7}, {7, 6}, {37, 38}, {38, 37}};
    LevelMap mirrored{};
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 9; ++column) {
            const int tile = map[static_cast<std::size_t>(row * 9 + 8 - column)];
            mirrored[static_cast<std::size_t>(row * 9 + column)] =
                static_cast<std::uint8_t>(swapped.count(tile) ? swapped.at(tile) : tile);
        }
    return mirrored;
}

struct Window {
    explicit Window(const QTemporaryDir& folder) {
        h.editor->show();
        if (!QTest::qWaitForWindowActive(h.editor.get())) qFatal("window not active");
        h.Open();
        scripts().SetFolder(folder.path());
    }
    MainEditor& editor() { return *h.editor; }
    EditorModel& model() { return editor().Model(); }
    ScriptActions& scripts() { return editor().Scripts(); }
    QUndoStack& stack() { return model().UndoStack(); }
    void Read(int level) {
        editor().Level().HScroll1->setValue(level);
        QTest::mouseClick(editor().Level().CMDlvlread, Qt::LeftButton);
    }
    void Write(int level) {
        editor().Level().HScroll1->setValue(level);
        QTest::mouseClick(editor().Level().CMDlvlwrite, Qt::LeftButton);
    }
    // Press on the first cell, drag over the others, release: one stroke of `tile`.
    void Stroke(int tile, const QList<QPoint>& cells) {
        h.Find<QScrollBar>(QStringLiteral("ManualTileNo"))->setValue(tile);
        QWidget* canvas = h.Find<QWidget>(QStringLiteral("PicEditor"));
        const auto at = [](QPoint cell) { return cell * kCellSize + QPoint(kCellSize / 2, kCellSize / 2); };
        QTest::mousePress(canvas, Qt::LeftButton, {}, at(cells.first()));
        for (const QPoint cell : cells.mid(1)) {
            QMouseEvent move(QEvent::MouseMove, at(cell), canvas->mapToGlobal(at(cell)), Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(canvas, &move);
        }
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, at(cells.last()));
    }
    // How often the activity log holds `text`.
    int Logged(const QString& text) { return static_cast<int>(editor().ActivityLog().count(text)); }
    void Run(const QString& id) { editor().Action(QStringLiteral("mnuScript_") + id)->trigger(); }
    LevelCheckPanel* AllLevels() {
        editor().Action(QStringLiteral("mnuLevelCheck"))->trigger();
        LevelCheckPanel* panel = editor().Check().Panel();
        panel->AllLevels->setChecked(true);
        return panel;
    }
    LevelOverviewWindow* Overview() {
        editor().Action(QStringLiteral("mnuLevelOverview"))->trigger();
        return editor().View().Overview();
    }

    EditorHarness h;
};

void Copy(const QTemporaryDir& folder, const QString& example) {
    QVERIFY(WriteAll(folder.filePath(example), ReadAll(MOSSGROVE_SCRIPTS_DIR "/" + example)));
}

void Write(const QTemporaryDir& folder, const QString& name, const QString& text) {
    QVERIFY(WriteAll(folder.filePath(name), text.toUtf8()));
}

const QString kPeek = QStringLiteral(R"(
mossgrove.registerAction({id: "peek", text: "Peek"}, function (shown) {
    var level = mossgrove.readLevel(shown);
    mossgrove.log("peek", level.cell(1, 1), level.header.SnoopyX, mossgrove.check(shown).length >= 0);
});
)");

// Logs each level a check looks at; levels 44 and after never end.
const QString kLoopsLate = QStringLiteral(R"(
mossgrove.registerCheck("late", function (level) {
    mossgrove.log("checking " + level.number + ";");
    if (level.number >= 44) for (;;) {}
    return [{message: "Seen."}];
});
)");

const QString kCounts = QStringLiteral(R"(
mossgrove.registerCheck("counts", function (level) {
    mossgrove.log("checking " + level.number + ";");
    return [];
});
)");

std::vector<Finding> OfRule(const std::vector<Finding>& findings, const QString& rule) {
    std::vector<Finding> found;
    std::copy_if(findings.begin(), findings.end(), std::back_inserter(found),
                 [&rule](const Finding& finding) { return finding.rule == rule; });
    return found;
}

}  // namespace

class ScriptsOnCanvasTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void readLevelGivesTheCanvas_data();
    void readLevelGivesTheCanvas();
    void aMirrorKeepsUnwrittenPaint();
    void aCellsChangedHandlerKeepsTheStroke();
    void eachLevelIsCheckedOncePerChange();
    void aCheckThatNeverEndsIsStoppedOnce();
};

void ScriptsOnCanvasTest::readLevelGivesTheCanvas_data() {
    QTest::addColumn<QString>("snoopyX");
    QTest::addColumn<QString>("logged");
    // The panel's field counts before it is written; one no header can hold fails the run, naming it.
    QTest::newRow("edited field") << "3" << "peek 33 3 true";
    QTest::newRow("field not a number")
        << "x" << "level 2 on the canvas cannot be read: Snoopy's start X must be a number from 0 to 255. Nothing was written.";
}

void ScriptsOnCanvasTest::readLevelGivesTheCanvas() {
    QFETCH(QString, snoopyX);
    QFETCH(QString, logged);
    QTemporaryDir folder;
    Write(folder, "peek.js", kPeek);
    Window w(folder);
    w.Read(2);
    QVERIFY(static_cast<std::uint8_t>(StoredMap(w.h.rom.Bytes(), 2)[10]) != 33);
    QVERIFY(static_cast<std::uint8_t>(w.h.rom.Bytes()[kHeaders + 14 + kSnoopyX]) != 3);
    w.model().PaintCells({CellEdit{1 * 9 + 1, 33}});
    w.editor().Level().SnoopyXPos->setText(snoopyX);
    const QByteArray before = w.h.rom.Bytes();
    w.Run("peek");
    QVERIFY2(w.editor().ActivityLog().contains(logged) || w.h.dialogs.LastMessage().contains(logged),
             qPrintable(w.editor().ActivityLog() + w.h.dialogs.LastMessage()));
    QCOMPARE(w.h.rom.Bytes(), before);
}

void ScriptsOnCanvasTest::aMirrorKeepsUnwrittenPaint() {
    QTemporaryDir folder;
    Copy(folder, "mirror-level.js");
    Window w(folder);
    w.Read(2);
    const QByteArray original = w.h.rom.Bytes();
    w.Stroke(33, {QPoint(1, 1), QPoint(2, 1)});
    const LevelMap painted = w.model().Document().Map();
    QVERIFY(painted != MapOf(StoredMap(original, 2)));
    const int steps = w.stack().count();

    w.Run("mirror-level");
    QVERIFY2(w.h.dialogs.messages.empty(), qPrintable(w.h.dialogs.LastMessage()));
    // The stored level and the canvas are the painted level, mirrored.
    QCOMPARE(MapOf(StoredMap(w.h.rom.Bytes(), 2)), Mirrored(painted));
    QCOMPARE(w.model().Document().Map(), Mirrored(painted));
    QVERIFY2(w.editor().StatusLine().contains("Mirror Level Left to Right: written. Level 2 now holds your canvas edits too."),
             qPrintable(w.editor().StatusLine()));
    // The write and the canvas are one step; its undo gives back the ROM and the paint.
    QCOMPARE(w.stack().count(), steps + 1);
    w.model().Undo();
    QCOMPARE(w.h.rom.Bytes(), original);
    QCOMPARE(w.model().Document().Map(), painted);
    w.model().Redo();
    QCOMPARE(w.model().Document().Map(), Mirrored(painted));
}

void ScriptsOnCanvasTest::aCellsChangedHandlerKeepsTheStroke() {
    QTemporaryDir folder;
    Write(folder, "corner.js", QStringLiteral(R"(
mossgrove.on("cellsChanged", function (n) {
    mossgrove.log("handled;");
    var level = mossgrove.readLevel(n);
    level.setCell(0, 0, 50);
    mossgrove.writeLevel(n, level);
});
)"));
    Window w(folder);
    w.Read(3);
    const QByteArray original = w.h.rom.Bytes();
    const LevelMap read = w.model().Document().Map();
    QVERIFY(read[0] != 50);
    const int steps = w.stack().count();

    w.Stroke(16, {QPoint(2, 2), QPoint(3, 2), QPoint(4, 2)});
    // One run for the stroke, after its step.
    QTRY_COMPARE(w.Logged("handled;"), 1);
    LevelMap expected = read;
    for (const int cell : {2 * 9 + 2, 2 * 9 + 3, 2 * 9 + 4}) expected[cell] = 16;
    const LevelMap stroke = expected;
    expected[0] = 50;
    QCOMPARE(w.model().Document().Map(), expected);
    QCOMPARE(MapOf(StoredMap(w.h.rom.Bytes(), 3)), expected);
    QCOMPARE(w.stack().count(), steps + 2);
    QCOMPARE(w.stack().text(w.stack().count() - 1), QStringLiteral("Script (cellsChanged)"));

    // Undo takes back the handler's write as one step, keeping the stroke; the next one the stroke.
    w.model().Undo();
    QCOMPARE(w.h.rom.Bytes(), original);
    QCOMPARE(w.model().Document().Map(), stroke);
    w.model().Undo();
    QCOMPARE(w.model().Document().Map(), read);
    QCOMPARE(w.Logged("handled;"), 1);
}

void ScriptsOnCanvasTest::eachLevelIsCheckedOncePerChange() {
    QTemporaryDir folder;
    Write(folder, "counts.js", kCounts);
    Window w(folder);
    w.Read(2);
    LevelCheckPanel* panel = w.AllLevels();
    LevelOverviewWindow* overview = w.Overview();
    QVERIFY(panel && overview);
    QTRY_VERIFY(overview->isVisible());
    // The window's list and the overview's marks share one check of each level.
    QTRY_COMPARE(w.Logged("checking 86;"), 1);
    for (const int level : {1, 2, 3, 44}) QCOMPARE(w.Logged(QStringLiteral("checking %1;").arg(level)), 1);
    const int before = w.Logged("checking ");

    // A paint checks the canvas once; its write checks no other level.
    w.model().PaintCells({CellEdit{1 * 9 + 1, 33}});
    w.Write(2);
    QVERIFY2(w.h.dialogs.messages.empty(), qPrintable(w.h.dialogs.LastMessage()));
    QTest::qWait(50);
    QCOMPARE(w.Logged("checking 2;"), 2);
    QCOMPARE(w.Logged("checking "), before + 1);
    QCOMPARE(w.Logged("checking 3;"), 1);
}

void ScriptsOnCanvasTest::aCheckThatNeverEndsIsStoppedOnce() {
    QTemporaryDir folder;
    Write(folder, "late.js", kLoopsLate);
    Window w(folder);
    w.editor().Check().Checker().SetExtraBudget(std::chrono::milliseconds(1500));
    w.Read(2);
    LevelCheckPanel* panel = w.AllLevels();
    LevelOverviewWindow* overview = w.Overview();
    QVERIFY(panel && overview);

    // One finding says the checks stopped, on the level they stopped at; the levels before it were checked.
    const auto stopped = [panel] {
        std::vector<Finding> found;
        for (const Finding& finding : OfRule(panel->Listed(), "script:late"))
            if (finding.message != "Seen.") found.push_back(finding);
        return found;
    };
    QTRY_COMPARE(stopped().size(), std::size_t{1});
    const Finding stop = stopped().front();
    QCOMPARE(stop.severity, Severity::Warning);
    QCOMPARE(stop.message, QStringLiteral("Script check \"late\" stopped: the script checks took longer than 1.5 s. "
                                          "They check no more levels until Scripts > Reload Scripts."));
    QVERIFY(stop.level >= 1 && stop.level <= 44);
    QCOMPARE(static_cast<int>(OfRule(panel->Listed(), "script:late").size()), stop.level);
    QVERIFY(w.Logged("checking 45;") == 0);

    // Afterwards the window goes on without running the check again: a paint, a write, a read.
    const int runs = w.Logged("checking ");
    w.model().PaintCells({CellEdit{1 * 9 + 1, 33}});
    w.Write(2);
    w.Read(50);
    QTest::qWait(50);
    QCOMPARE(w.Logged("checking "), runs);
    QCOMPARE(stopped().size(), std::size_t{1});
    QVERIFY(w.h.dialogs.messages.empty());
}

QTEST_MAIN(ScriptsOnCanvasTest)
#include "tst_scripts_on_canvas.moc"
