// View > "Activity Log": the last item of the View menu, reached with the
// keyboard, opens the log in a window of its own, named for a screen reader;
// it shows what was logged before and follows what is logged after; Tab goes
// from the text to Close, Esc closes it.

#include "support/TestSupport.h"

#include "app/Mnemonics.h"
#include "views/widgets/ActivityLogWindow.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace mossgrove;
using namespace mossgrove::test;

class ActivityLogWindowTest : public QObject {
    Q_OBJECT
private slots:
    void theLastViewItemOpensTheLogByKeyboard();
};

void ActivityLogWindowTest::theLastViewItemOpensTheLogByKeyboard() {
    EditorHarness h;
    MainEditor& editor = *h.editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    h.Open();

    // Up from the top of the View menu wraps to its last item.
    QMenu* view = editor.Menu(QStringLiteral("menuView"));
    QAction* item = editor.Action(QStringLiteral("mnuActivityLog"));
    QVERIFY(item);
    QCOMPARE(WithoutMnemonic(item->text()), QStringLiteral("Activity Log"));
    QCOMPARE(view->actions().back(), item);
    view->popup(editor.mapToGlobal(QPoint()));
    QVERIFY(QTest::qWaitForWindowExposed(view));
    QTest::keyClick(view, Qt::Key_Up);
    QCOMPARE(view->activeAction(), item);
    QTest::keyClick(view, Qt::Key_Return);

    ActivityLogWindow* log = editor.ActivityLogView();
    QVERIFY(log);
    QVERIFY(log->isWindow());
    QTRY_VERIFY(log->isVisible());
    QCOMPARE(log->windowTitle(), QStringLiteral("Activity Log"));
    QVERIFY(QTest::qWaitForWindowActive(log));
    // What was logged before, one entry a line, and what is logged now.
    QVERIFY2(log->Text->toPlainText().contains(QStringLiteral("Opened rom ") + h.rom.Path() + QStringLiteral(". \n")),
             qPrintable(log->Text->toPlainText()));
    QVERIFY(log->Text->isReadOnly());
    editor.AppendLog(QStringLiteral("One more entry. "));
    QVERIFY(log->Text->toPlainText().endsWith(QStringLiteral("One more entry. \n")));

    // The keyboard: in the text first, Tab to Close, Esc closes.
    QTRY_COMPARE(QApplication::focusWidget(), log->Text);
    QAccessibleInterface* text = QAccessible::queryAccessibleInterface(log->Text);
    QCOMPARE(text->text(QAccessible::Name), QStringLiteral("Activity log"));
    QCOMPARE(QAccessible::queryAccessibleInterface(log)->text(QAccessible::Name), QStringLiteral("Activity Log"));
    QTest::keyClick(log->Text, Qt::Key_Tab);
    auto* close = qobject_cast<QPushButton*>(QApplication::focusWidget());
    QVERIFY(close);
    QCOMPARE(close->text(), QStringLiteral("Close"));
    QTest::keyClick(close, Qt::Key_Escape);
    QVERIFY(!log->isVisible());
    // Opened again, the same window, with everything logged meanwhile.
    editor.AppendLog(QStringLiteral("While closed. "));
    item->trigger();
    QCOMPARE(editor.ActivityLogView(), log);
    QVERIFY(log->Text->toPlainText().endsWith(QStringLiteral("While closed. \n")));
}

QTEST_MAIN(ActivityLogWindowTest)
#include "tst_activity_log_window.moc"
