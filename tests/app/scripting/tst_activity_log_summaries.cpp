// What goes to the activity log alone gets a line on the status line that
// says where to look: scripts that failed to load (counted, in words that
// agree with the count), a script check that stopped, and a script's output
// of many lines (Export Level as Assembly); the Activity Log window shows it.

#include "support/FileSupport.h"
#include "support/TestSupport.h"

#include "app/ScriptActions.h"
#include "views/level/LevelPanel.h"
#include "views/widgets/ActivityLogWindow.h"

#include <QAction>
#include <QDir>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace mossgrove;
using namespace mossgrove::test;

namespace {

void Write(const QTemporaryDir& folder, const QString& name, const QString& text) {
    QVERIFY(WriteAll(folder.filePath(name), text.toUtf8()));
}

QString LogShown(MainEditor& editor) {
    editor.Action(QStringLiteral("mnuActivityLog"))->trigger();
    return editor.ActivityLogView()->Text->toPlainText();
}

}  // namespace

class ActivityLogSummariesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void scriptsThatFailToLoadAreCounted();
    void aStoppedScriptCheckPointsToTheLog();
    void anExportIsInTheLog();
};

void ActivityLogSummariesTest::scriptsThatFailToLoadAreCounted() {
    QTemporaryDir folder;
    Write(folder, "a.js", QStringLiteral("mossgrove.registerAction({id: 'one', text: 'First'}, function () {});\n"));
    Write(folder, "b.js", QStringLiteral("var x = ;\n"));
    EditorHarness h;
    ScriptActions& scripts = h.editor->Scripts();
    scripts.SetFolder(folder.path());
    QCOMPARE(h.editor->Status(), QStringLiteral("1 script failed to load: see View > Activity Log"));
    QVERIFY2(LogShown(*h.editor).contains(QStringLiteral("Script b.js not loaded: b.js:1: SyntaxError")),
             qPrintable(h.editor->ActivityLog()));

    // An id registered twice drops the whole second file.
    Write(folder, "c.js", QStringLiteral("mossgrove.registerAction({id: 'one', text: 'Again'}, function () {});\n"));
    h.editor->Action(QStringLiteral("mnuReloadScripts"))->trigger();
    QCOMPARE(h.editor->Status(), QStringLiteral("2 scripts failed to load: see View > Activity Log"));
    QVERIFY2(LogShown(*h.editor).contains(QStringLiteral("Script c.js not loaded: ")), qPrintable(h.editor->ActivityLog()));

    // Once they all load, nothing is said.
    QVERIFY(QFile::remove(folder.filePath("b.js")) && QFile::remove(folder.filePath("c.js")));
    h.editor->SetStatus(QStringLiteral("Finished."));
    h.editor->Action(QStringLiteral("mnuReloadScripts"))->trigger();
    QCOMPARE(h.editor->Status(), QStringLiteral("Finished."));
}

void ActivityLogSummariesTest::aStoppedScriptCheckPointsToTheLog() {
    QTemporaryDir folder;
    // Stopped when the pass's time for script checks runs out.
    Write(folder, "slow.js", QStringLiteral("mossgrove.registerCheck(\"slow\", function (level) { for (;;) {} });\n"));
    EditorHarness h;
    h.editor->show();
    h.Open();
    h.editor->Scripts().SetFolder(folder.path());
    h.editor->Action(QStringLiteral("mnuLevelCheck"))->trigger();
    h.editor->Level().HScroll1->setValue(3);
    h.editor->Level().CMDlvlread->click();
    QTRY_COMPARE_WITH_TIMEOUT(h.editor->Status(), QStringLiteral("Script check slow stopped: see View > Activity Log"), 10000);
    QVERIFY2(LogShown(*h.editor).contains(QStringLiteral("Script check \"slow\" stopped: ")), qPrintable(h.editor->ActivityLog()));
}

void ActivityLogSummariesTest::anExportIsInTheLog() {
    QTemporaryDir folder;
    QVERIFY(QFile::copy(QStringLiteral(MOSSGROVE_SCRIPTS_DIR "/export-asm.js"), folder.filePath("export-asm.js")));
    EditorHarness h;
    h.Open();
    h.editor->Scripts().SetFolder(folder.path());
    h.editor->Level().HScroll1->setValue(3);
    h.editor->Level().CMDlvlread->click();
    h.editor->Action(QStringLiteral("mnuScript_export-asm"))->trigger();
    // A comment, a blank line, the map's label and 8 rows, the header's label and its row, a last blank line.
    QCOMPARE(h.editor->Status(), QStringLiteral("A script printed 14 lines: see View > Activity Log"));
    const QString shown = LogShown(*h.editor);
    QVERIFY2(shown.contains(QStringLiteral("Level3Map::\n    db ")), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("Level3Header::\n    db ")), qPrintable(shown));
}

QTEST_MAIN(ActivityLogSummariesTest)
#include "tst_activity_log_summaries.moc"
