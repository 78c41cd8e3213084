// The Scripts menu in the window: a start without scripts leaves the engine
// unloaded; a registered action in the menu runs as one undo step and undoes
// as one; a failing action writes nothing and says where it failed; a script's
// check shows in the Level Check panel; a changed file reloads the scripts and
// a broken one is named while the others load; the examples install.

#include "support/FileSupport.h"
#include "support/TestSupport.h"

#include "app/CheckActions.h"
#include "app/Mnemonics.h"
#include "app/ScriptActions.h"
#include "app/ScriptWait.h"
#include "app/ViewActions.h"
#include "model/scripting/ScriptEngineLoader.h"
#include "views/check/LevelCheckPanel.h"
#include "views/level/LevelPanel.h"
#include "views/overview/LevelOverviewWindow.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using namespace mossgrove;
using namespace mossgrove::test;

namespace {

// Hand-worked places: maps at 0x60AD (72 bytes a level), metatile entries at 0x3CFE (4 bytes each).
constexpr int kMaps = 0x60AD;
constexpr int kMetatiles = 0x3CFE;
// Cell (3, 4) of level 3, floor in the demo ROM.
constexpr int kCell = kMaps + 2 * 72 + 4 * 9 + 3;

struct Window {
    Window() {
        h.editor->show();
        if (!QTest::qWaitForWindowActive(h.editor.get())) qFatal("window not active");
    }
    MainEditor& editor() { return *h.editor; }
    ScriptActions& scripts() { return editor().Scripts(); }
    void Read(int level) {
        editor().Level().HScroll1->setValue(level);
        QTest::mouseClick(editor().Level().CMDlvlread, Qt::LeftButton);
    }
    QStringList MenuTexts() {
        QStringList texts;
        for (QAction* action : editor().Menu(QStringLiteral("menuScripts"))->actions())
            if (!action->isSeparator()) texts << WithoutMnemonic(action->text());
        return texts;
    }
    // Writes `text` as the script `name` in `folder`.
    static void Write(const QTemporaryDir& folder, const QString& name, const QString& text) {
        QVERIFY(WriteAll(folder.filePath(name), text.toUtf8()));
    }

    EditorHarness h;
};

const QString kWallMiddle = QStringLiteral(R"(
mossgrove.registerAction({id: "wall-middle", text: "Wall In The Middle", shortcut: "Ctrl+Alt+W"}, function (shown) {
    var level = mossgrove.readLevel(shown);
    level.setCell(3, 4, 33);
    mossgrove.writeLevel(shown, level);
    mossgrove.setMetatile(200, [1, 2, 3, 4]);
    mossgrove.log("walled level", shown);
});
)");

}  // namespace

class ScriptsMenuTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // First: no script has run in this process yet.
    void aStartWithoutScriptsLoadsNoEngine();
    void anActionRunsAndUndoesAsOneStep();
    void aFailingActionWritesNothing();
    void aScriptCheckShowsInTheLevelCheck();
    void aChangedFileReloadsAndABrokenOneIsNamed();
    void theExamplesInstall();
    void eventsReachTheirHandlers();
    void aPromiseAtLoadRunsInsideTheLoad();
    void aLongScriptCanBeCancelled();
};

void ScriptsMenuTest::aStartWithoutScriptsLoadsNoEngine() {
    QTemporaryDir empty;
    Window w;
    w.scripts().SetFolder(empty.path());
    w.h.Open();
    w.Read(3);
    // The menu stands right after Tools, with its own three items.
    QStringList menus;
    for (QAction* action : w.editor().menuBar()->actions()) menus << WithoutMnemonic(action->text());
    QCOMPARE(menus.indexOf("Scripts"), menus.indexOf("Tools") + 1);
    QCOMPARE(w.MenuTexts(), (QStringList{"Open Scripts Folder", "Reload Scripts", "Install Example Scripts"}));
    // Opening the folder makes it and shows it, still without the engine.
    QList<QUrl> shown;
    w.scripts().SetFolderOpener([&shown](const QUrl& url) {
        shown << url;
        return true;
    });
    const QString folder = empty.filePath("scripts");
    w.scripts().SetFolder(folder);
    w.editor().Action(QStringLiteral("mnuOpenScriptsFolder"))->trigger();
    QCOMPARE(shown, QList<QUrl>{QUrl::fromLocalFile(folder)});
    QVERIFY(QFileInfo(folder).isDir());
    QVERIFY(!scripting::EngineLoaded());
}

void ScriptsMenuTest::anActionRunsAndUndoesAsOneStep() {
    QTemporaryDir folder;
    Window::Write(folder, "middle.js", kWallMiddle);
    Window w;
    w.h.Open();
    w.Read(3);
    w.scripts().SetFolder(folder.path());
    QVERIFY(scripting::EngineLoaded());
    QCOMPARE(w.MenuTexts().last(), QStringLiteral("Wall In The Middle"));
    QAction* item = w.editor().Action(QStringLiteral("mnuScript_wall-middle"));
    QVERIFY(item);
    QCOMPARE(item->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+W")));

    const QByteArray before = w.h.rom.Bytes();
    QCOMPARE(static_cast<std::uint8_t>(before[kCell]), std::uint8_t{0});
    QUndoStack& stack = w.editor().Model().UndoStack();
    const int steps = stack.count();
    item->trigger();
    QVERIFY2(w.h.dialogs.messages.empty(), qPrintable(w.h.dialogs.LastMessage()));
    const QByteArray after = w.h.rom.Bytes();
    QCOMPARE(static_cast<std::uint8_t>(after[kCell]), std::uint8_t{33});
    QCOMPARE(after.mid(kMetatiles + 200 * 4, 4), QByteArray("\x01\x02\x03\x04", 4));
    // Nothing else of the ROM changed.
    QByteArray expected = before;
    expected[kCell] = 33;
    expected.replace(kMetatiles + 200 * 4, 4, QByteArray("\x01\x02\x03\x04", 4));
    QCOMPARE(after, expected);
    // The canvas shows the level as written, in the same one step.
    QCOMPARE(w.editor().Model().Document().Map()[4 * 9 + 3], std::uint8_t{33});
    QCOMPARE(stack.count(), steps + 1);
    QCOMPARE(stack.text(stack.count() - 1), QStringLiteral("Wall In The Middle"));
    QVERIFY(w.editor().ActivityLog().contains("walled level 3"));

    w.editor().Model().Undo();
    QCOMPARE(w.h.rom.Bytes(), before);
    QCOMPARE(w.editor().Model().Document().Map()[4 * 9 + 3], std::uint8_t{0});
    w.editor().Model().Redo();
    QCOMPARE(w.h.rom.Bytes(), after);
    QCOMPARE(w.editor().Model().Document().Map()[4 * 9 + 3], std::uint8_t{33});
}

void ScriptsMenuTest::aFailingActionWritesNothing() {
    QTemporaryDir folder;
    Window::Write(folder, "fails.js", QStringLiteral("mossgrove.registerAction({id: 'half', text: 'Half Done'}, function (n) {\n"
                                                     "    mossgrove.setMetatile(200, [1, 2, 3, 4]);\n"
                                                     "    mossgrove.readLevel(n).setCell(9, 0, 1);\n"
                                                     "});\n"));
    Window w;
    w.h.Open();
    w.Read(3);
    w.scripts().SetFolder(folder.path());
    const QByteArray before = w.h.rom.Bytes();
    const int steps = w.editor().Model().UndoStack().count();
    w.editor().Action(QStringLiteral("mnuScript_half"))->trigger();
    QCOMPARE(w.h.rom.Bytes(), before);
    QCOMPARE(w.editor().Model().UndoStack().count(), steps);
    QCOMPARE(w.h.dialogs.messages.size(), std::size_t{1});
    QVERIFY2(w.h.dialogs.LastMessage().contains("fails.js:3: RangeError: cell (9, 0) is off the 9x8 grid"),
             qPrintable(w.h.dialogs.LastMessage()));
    QVERIFY(w.h.dialogs.LastMessage().contains("Nothing was written"));
}

void ScriptsMenuTest::aScriptCheckShowsInTheLevelCheck() {
    QTemporaryDir folder;
    Window::Write(folder, "middle-check.js", QStringLiteral(R"(
mossgrove.registerCheck("open-middle", function (level) {
    return level.cell(3, 4) === 33 ? [] : [{column: 3, row: 4, severity: "warning", message: "The middle is open."}];
});
mossgrove.registerCheck("always", function (level) { return [{message: "Always here."}]; });
)"));
    Window w;
    w.h.Open();
    w.Read(3);
    w.editor().Action(QStringLiteral("mnuLevelCheck"))->trigger();
    LevelCheckPanel* panel = w.editor().Check().Panel();
    QVERIFY(panel);
    // The findings of the check that follows the cell; "always" finds one in every level.
    const auto scriptFindings = [panel] {
        std::vector<Finding> found;
        for (const Finding& finding : panel->Listed())
            if (finding.rule == "script:open-middle") found.push_back(finding);
        return found;
    };
    const auto always = [panel] {
        return std::count_if(panel->Listed().begin(), panel->Listed().end(),
                             [](const Finding& finding) { return finding.rule == "script:always"; });
    };
    QVERIFY(scriptFindings().empty());
    // Loading the script announces its findings: the panel lists them beside the rules' own.
    w.scripts().SetFolder(folder.path());
    QTRY_COMPARE(scriptFindings().size(), std::size_t{1});
    QCOMPARE(always(), 1);
    const Finding finding = scriptFindings().front();
    QCOMPARE(finding.rule, QStringLiteral("script:open-middle"));
    QCOMPARE(finding.severity, Severity::Warning);
    QCOMPARE(finding.cell, std::optional<QPoint>(QPoint(3, 4)));
    QCOMPARE(finding.message, QStringLiteral("The middle is open."));
    QCOMPARE(finding.level, 3);
    bool listed = false;
    for (int i = 0; i < panel->List->topLevelItemCount(); ++i)
        listed |= panel->List->topLevelItem(i)->text(LevelCheckPanel::RuleColumn) == "script:open-middle";
    QVERIFY(listed);
    // An action that walls the cell in answers it; its undo brings it back.
    Window::Write(folder, "middle.js", kWallMiddle);
    w.editor().Action(QStringLiteral("mnuReloadScripts"))->trigger();
    QTRY_COMPARE(scriptFindings().size(), std::size_t{1});
    w.editor().Action(QStringLiteral("mnuScript_wall-middle"))->trigger();
    QTRY_VERIFY(scriptFindings().empty());
    QCOMPARE(always(), 1);
    w.editor().Model().Undo();
    QTRY_COMPARE(scriptFindings().size(), std::size_t{1});
    QCOMPARE(always(), 1);
    // Painting a wall there answers it too.
    w.editor().Model().PaintCells({CellEdit{4 * 9 + 3, 33}});
    QTRY_VERIFY(scriptFindings().empty());
    // The stored levels are checked with it too.
    panel->AllLevels->setChecked(true);
    QTRY_VERIFY(scriptFindings().size() >= 2);
    QCOMPARE(always(), 86);
}

void ScriptsMenuTest::aChangedFileReloadsAndABrokenOneIsNamed() {
    QTemporaryDir folder;
    Window::Write(folder, "a.js", QStringLiteral("mossgrove.registerAction({id: 'one', text: 'First'}, function () {});\n"));
    Window::Write(folder, "b.js", QStringLiteral("mossgrove.registerAction({id: 'two', text: 'Second'}, function () {});\n"));
    Window w;
    w.scripts().SetFolder(folder.path());
    QCOMPARE(w.MenuTexts().mid(3), (QStringList{"First", "Second"}));

    QSignalSpy reloaded(&w.scripts(), &ScriptActions::reloaded);
    Window::Write(folder, "a.js", QStringLiteral("mossgrove.registerAction({id: 'one', text: 'First, renamed'}, function () {});\n"));
    QTRY_VERIFY_WITH_TIMEOUT(w.MenuTexts().contains("First, renamed"), 10000);
    QVERIFY(!w.MenuTexts().contains("First"));

    // A script that throws at load is named with its error; the others load.
    Window::Write(folder, "b.js", QStringLiteral("var x = 1;\nnoSuchFunction();\n"));
    QTRY_VERIFY_WITH_TIMEOUT(!w.MenuTexts().contains("Second"), 10000);
    QVERIFY(w.MenuTexts().contains("First, renamed"));
    QVERIFY2(w.editor().ActivityLog().contains("Script b.js not loaded: b.js:2: ReferenceError"),
             qPrintable(w.editor().ActivityLog()));

    // A new file joins by itself; Reload Scripts loads again on request.
    Window::Write(folder, "c.js", QStringLiteral("mossgrove.registerAction({id: 'three', text: 'Third'}, function () {});\n"));
    QTRY_VERIFY_WITH_TIMEOUT(w.MenuTexts().contains("Third"), 10000);
    const int count = static_cast<int>(reloaded.count());
    w.editor().Action(QStringLiteral("mnuReloadScripts"))->trigger();
    QCOMPARE(reloaded.count(), count + 1);
    QCOMPARE(w.MenuTexts().mid(3), (QStringList{"First, renamed", "Third"}));
}

void ScriptsMenuTest::theExamplesInstall() {
    QTemporaryDir data;
    const QString folder = data.filePath("scripts");
    Window w;
    w.scripts().SetFolder(folder);
    // The user's own mirror-level.js stays as it is.
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(WriteAll(folder + "/mirror-level.js", "// mine\n"));
    w.editor().Action(QStringLiteral("mnuInstallExampleScripts"))->trigger();
    QCOMPARE(ReadAll(folder + "/mirror-level.js"), QByteArray("// mine\n"));
    QCOMPARE(ReadAll(folder + "/random-level.js"), ReadAll(MOSSGROVE_SCRIPTS_DIR "/random-level.js"));
    QCOMPARE(ReadAll(folder + "/export-asm.js"), ReadAll(MOSSGROVE_SCRIPTS_DIR "/export-asm.js"));
    QVERIFY(QFileInfo(folder + "/random-level.js").isWritable());
    QCOMPARE(w.MenuTexts().mid(3), (QStringList{"Export Level as Assembly", "Random Level"}));

    // The random level, run from the menu, passes the Level Check as one step.
    w.h.Open();
    w.Read(30);
    const int steps = w.editor().Model().UndoStack().count();
    w.editor().Action(QStringLiteral("mnuScript_random-level"))->trigger();
    QVERIFY2(w.h.dialogs.messages.empty(), qPrintable(w.h.dialogs.LastMessage()));
    QCOMPARE(w.editor().Model().UndoStack().count(), steps + 1);
    QVERIFY2(w.editor().ActivityLog().contains("Made a random level 30 (0 errors in the Level Check)"),
             qPrintable(w.editor().ActivityLog()));
}

void ScriptsMenuTest::eventsReachTheirHandlers() {
    QTemporaryDir folder;
    Window::Write(folder, "events.js", QStringLiteral(R"(
mossgrove.on("levelRead", function (n) { mossgrove.log("read", n); });
mossgrove.on("cellsChanged", function (n) { mossgrove.log("cells of", n); });
mossgrove.on("levelWritten", function (n) { mossgrove.setMetatile(201, [n, n, n, n]); });
)"));
    Window w;
    w.scripts().SetFolder(folder.path());
    w.h.Open();
    w.Read(3);
    QVERIFY2(w.editor().ActivityLog().contains("read 3"), qPrintable(w.editor().ActivityLog()));
    w.editor().Model().PaintCells({CellEdit{4 * 9 + 3, 33}});
    QVERIFY(w.editor().ActivityLog().contains("cells of 3"));

    // A handler's writes are a step of their own after the write that called it.
    QUndoStack& stack = w.editor().Model().UndoStack();
    const int steps = stack.count();
    QTest::mouseClick(w.editor().Level().CMDlvlwrite, Qt::LeftButton);
    QVERIFY2(w.h.dialogs.messages.empty(), qPrintable(w.h.dialogs.LastMessage()));
    QCOMPARE(w.h.rom.Bytes().mid(kMetatiles + 201 * 4, 4), QByteArray("\x03\x03\x03\x03", 4));
    QCOMPARE(static_cast<std::uint8_t>(w.h.rom.Bytes()[kCell]), std::uint8_t{33});
    QCOMPARE(stack.count(), steps + 2);
    QCOMPARE(stack.text(stack.count() - 1), QStringLiteral("Script (levelWritten)"));
    w.editor().Model().Undo();
    QCOMPARE(w.h.rom.Bytes().mid(kMetatiles + 201 * 4, 4), w.h.rom.Original().mid(kMetatiles + 201 * 4, 4));
    QCOMPARE(static_cast<std::uint8_t>(w.h.rom.Bytes()[kCell]), std::uint8_t{33});
}

void ScriptsMenuTest::aPromiseAtLoadRunsInsideTheLoad() {
    // Its job runs while the script loads, with the host there (it used to run after, and crash the window).
    QTemporaryDir folder;
    Window::Write(folder, "later.js", QStringLiteral("Promise.resolve().then(function () { mossgrove.log('from a promise'); });\n"
                                                     "mossgrove.registerAction({id: 'later', text: 'Later'}, function () {});\n"));
    Window w;
    w.h.Open();
    w.scripts().SetFolder(folder.path());
    QVERIFY2(w.editor().ActivityLog().contains("from a promise"), qPrintable(w.editor().ActivityLog()));
    QVERIFY(w.editor().ActivityLog().contains("Loaded 1 of 1 scripts"));
    QVERIFY(w.MenuTexts().contains("Later"));
}

void ScriptsMenuTest::aLongScriptCanBeCancelled() {
    QTemporaryDir folder;
    Window::Write(folder, "slow.js", QStringLiteral("mossgrove.registerAction({id: 'slow', text: 'Slow'}, function () {\n"
                                                    "    mossgrove.setMetatile(200, [1, 2, 3, 4]);\n"
                                                    "    for (;;) {}\n"
                                                    "});\n"));
    Window w;
    w.h.Open();
    w.Read(3);
    w.scripts().SetFolder(folder.path());
    // Another window of the editor, whose keys would move a level while the script runs.
    w.editor().Action(QStringLiteral("mnuLevelOverview"))->trigger();
    LevelOverviewWindow* overview = w.editor().View().Overview();
    QVERIFY(overview && QTest::qWaitForWindowExposed(overview));
    overview->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(overview));
    overview->List->setFocus();
    overview->List->setCurrentRow(1);
    // Without a script running, the key moves the level.
    const QByteArray unmoved = w.h.rom.Bytes();
    QTest::keyClick(overview->windowHandle(), Qt::Key_Up, Qt::ControlModifier);
    QVERIFY(w.h.rom.Bytes() != unmoved);
    const QByteArray before = w.h.rom.Bytes();
    const int steps = w.editor().Model().UndoStack().count();

    // The window keeps its events going while the script runs: this timer fires meanwhile.
    QElapsedTimer clock;
    qint64 shownAfter = -1;
    QTimer poll;
    poll.setInterval(50);
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* dialog = w.editor().findChild<QProgressDialog*>(QLatin1String(kRunningScriptDialog));
        if (!dialog || !dialog->isVisible() || shownAfter >= 0) return;
        shownAfter = clock.elapsed();
        QCOMPARE(dialog->labelText(), QStringLiteral("Running script…"));
        // Every window waits for the script: an edit from another one would land in the middle of its run.
        // (Sent as the window system sends it, which is where a modal dialog blocks it.)
        QTest::keyClick(overview->windowHandle(), Qt::Key_Down, Qt::ControlModifier);
        auto* cancel = dialog->findChild<QPushButton*>();
        QVERIFY(cancel);
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    poll.start();
    clock.start();
    w.editor().Action(QStringLiteral("mnuScript_slow"))->trigger();
    const qint64 elapsed = clock.elapsed();
    poll.stop();

    QVERIFY2(shownAfter >= kRunningScriptDelayMs, qPrintable(QString::number(shownAfter)));
    QVERIFY2(elapsed < 5000, qPrintable(QString::number(elapsed)));
    QVERIFY(!w.editor().findChild<QProgressDialog*>(QLatin1String(kRunningScriptDialog)));
    QCOMPARE(w.h.rom.Bytes(), before);
    QCOMPARE(w.editor().Model().UndoStack().count(), steps);
    QCOMPARE(w.h.dialogs.messages.size(), std::size_t{1});
    QVERIFY2(w.h.dialogs.LastMessage().contains("stopped: cancelled"), qPrintable(w.h.dialogs.LastMessage()));
    QVERIFY(w.h.dialogs.LastMessage().contains("Nothing was written"));
}

QTEST_MAIN(ScriptsMenuTest)
#include "tst_scripts_menu.moc"
