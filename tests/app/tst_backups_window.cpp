// File > "Backups..." through the real window: the list of this ROM's backups
// with their sizes and the bytes that differ from the ROM now, "Compare"
// showing the Changes list against the chosen backup, "Restore..." after its
// question writing the backup's differing bytes back as one step that undo
// and redo take back and forth, and "Open Folder" showing where they are kept.

#include "ProtectTestSupport.h"

#include "app/ViewActions.h"
#include "model/changes/OriginalChanges.h"
#include "views/backup/BackupsWindow.h"
#include "views/overview/ChangesWindow.h"

#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace mossgrove;
using namespace mossgrove::test;

namespace {

qsizetype BytesDiffering(const QByteArray& a, const QByteArray& b) {
    qsizetype differing = 0;
    for (qsizetype i = 0; i < a.size(); ++i) differing += a[i] != b[i];
    return differing;
}

// An editor with backups on and the demo ROM open, and two backups: the
// original, taken before level 3's write, and one taken in a second session
// before level 7's write, which holds level 3's change.
struct TwoBackups {
    TwoBackups() {
        EnableBackups(*h.editor, data.path());
        h.Open();
        EditAndWriteLevel(h, 3);
        h.editor->Action(QStringLiteral("mnuCloseROM"))->trigger();
        h.Open();
        afterFirstSession = h.rom.Bytes();
        EditAndWriteLevel(h, 7);
        Protect(*h.editor).BackupsAction()->trigger();
        window = Protect(*h.editor).BackupsView();
    }
    // The backup on `row` of the list, chosen as a click would.
    QString Choose(int row) {
        window->List->setCurrentItem(window->List->topLevelItem(row));
        return window->List->currentItem()->data(BackupsWindow::DateColumn, BackupsWindow::kPathRole).toString();
    }
    QStringList ListedChanges() const {
        QStringList texts;
        QListWidget* list = h.editor->View().ChangesView()->List;
        for (int row = 0; row < list->count(); ++row) texts << list->item(row)->text();
        return texts;
    }

    QTemporaryDir data;
    EditorHarness h;
    QByteArray afterFirstSession;
    BackupsWindow* window = nullptr;
};

}  // namespace

class BackupsWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void listsThisRomsBackupsAndFollowsWrites();
    void compareShowsTheChangesAgainstTheChosenBackup();
    void restoreWritesTheBackupBackAsOneUndoableStep();
    void restoreOfTheSameBytesWritesNothing();
    void openFolderShowsWhereTheyAreKept();
};

void BackupsWindowTest::listsThisRomsBackupsAndFollowsWrites() {
    TwoBackups b;
    QVERIFY(b.window && b.window->isVisible());
    QTreeWidget* list = b.window->List;
    QCOMPARE(list->topLevelItemCount(), 2);
    QVERIFY2(b.window->Summary->text().startsWith(QStringLiteral("Backups of ")), qPrintable(b.window->Summary->text()));
    // Nothing chosen yet: only the folder can be shown.
    QVERIFY(!b.window->Compare->isEnabled() && !b.window->Restore->isEnabled());
    QVERIFY(b.window->OpenFolder->isEnabled());

    const QByteArray now = b.h.rom.Bytes();
    QStringList notes;
    for (int row = 0; row < 2; ++row) {
        const QString path = b.Choose(row);
        const QByteArray backup = ReadAll(path);
        QTreeWidgetItem* item = list->topLevelItem(row);
        QCOMPARE(item->text(BackupsWindow::SizeColumn), QLocale().toString(backup.size()));
        QCOMPARE(item->text(BackupsWindow::DifferingColumn), QLocale().toString(BytesDiffering(backup, now)));
        QVERIFY(BytesDiffering(backup, now) > 0);
        notes << item->text(BackupsWindow::NoteColumn);
    }
    QVERIFY(b.window->Compare->isEnabled() && b.window->Restore->isEnabled());
    QCOMPARE(ReadAll(b.Choose(notes.indexOf(QStringLiteral("the original")))), b.h.rom.Original());
    QCOMPARE(ReadAll(b.Choose(notes.indexOf(QString()))), b.afterFirstSession);

    // Another write: the counts follow, the choice stays.
    const QString chosen = b.Choose(0);
    EditAndWriteLevel(b.h, 9);
    QCOMPARE(list->currentItem()->data(BackupsWindow::DateColumn, BackupsWindow::kPathRole).toString(), chosen);
    QCOMPARE(list->currentItem()->text(BackupsWindow::DifferingColumn),
             QLocale().toString(BytesDiffering(ReadAll(chosen), b.h.rom.Bytes())));

    // Closed, the list empties and says why; the menu item is off.
    b.h.editor->Action(QStringLiteral("mnuCloseROM"))->trigger();
    QCOMPARE(list->topLevelItemCount(), 0);
    QCOMPARE(b.window->Summary->text(), QStringLiteral("No ROM is open."));
    QVERIFY(!Protect(*b.h.editor).BackupsAction()->isEnabled());
}

void BackupsWindowTest::compareShowsTheChangesAgainstTheChosenBackup() {
    TwoBackups b;
    const auto choose = [&b](const QByteArray& bytes) {
        for (int row = 0; row < b.window->List->topLevelItemCount(); ++row)
            if (ReadAll(b.Choose(row)) == bytes) return;
        QFAIL("no such backup");
    };
    // Against the original both writes are changes; against the second backup only level 7's.
    choose(b.h.rom.Original());
    QTest::mouseClick(b.window->Compare, Qt::LeftButton);
    ChangesWindow* changes = b.h.editor->View().ChangesView();
    QVERIFY(changes && changes->isVisible());
    const QStringList againstOriginal = b.ListedChanges();
    QVERIFY2(againstOriginal.contains(QStringLiteral("Level 3")), qPrintable(againstOriginal.join('|')));
    QVERIFY(againstOriginal.contains(QStringLiteral("Level 7")));

    choose(b.afterFirstSession);
    QTest::mouseClick(b.window->Compare, Qt::LeftButton);
    const QStringList againstSecond = b.ListedChanges();
    QVERIFY2(!againstSecond.contains(QStringLiteral("Level 3")), qPrintable(againstSecond.join('|')));
    QVERIFY(againstSecond.contains(QStringLiteral("Level 7")));
    // The canvas's Show Changes keeps to the original.
    QVERIFY(b.h.editor->View().ListedChanges().Active());
}

void BackupsWindowTest::restoreWritesTheBackupBackAsOneUndoableStep() {
    TwoBackups b;
    QStringList* status = RecordStatus(*b.h.editor);
    const QByteArray before = b.h.rom.Bytes();
    const int originalRow = ReadAll(b.Choose(0)) == b.h.rom.Original() ? 0 : 1;
    QCOMPARE(ReadAll(b.Choose(originalRow)), b.h.rom.Original());
    const int steps = b.h.editor->Model().UndoStack().count();

    // Asked first; No writes nothing.
    b.h.dialogs.yesNoAnswers = {false};
    QTest::mouseClick(b.window->Restore, Qt::LeftButton);
    QCOMPARE(b.h.dialogs.questionsAsked, 1);
    QCOMPARE(b.h.rom.Bytes(), before);
    QCOMPARE(b.h.editor->Model().UndoStack().count(), steps);

    // Yes: the ROM is the original again, in one step.
    b.h.dialogs.yesNoAnswers = {true};
    QTest::mouseClick(b.window->Restore, Qt::LeftButton);
    QCOMPARE(b.h.rom.Bytes(), b.h.rom.Original());
    QCOMPARE(b.h.editor->Model().UndoStack().count(), steps + 1);
    QCOMPARE(b.h.editor->Model().UndoStack().undoText(), QStringLiteral("Restore Backup"));
    QVERIFY2(status->last().startsWith(QStringLiteral("Restored %1 bytes from the backup of ")
                                           .arg(BytesDiffering(before, b.h.rom.Original()))),
             qPrintable(status->last()));
    // The list follows: the chosen backup now matches the ROM, and the ROM as it
    // was before the restore was backed up first, though this session had written already.
    QCOMPARE(b.window->List->currentItem()->text(BackupsWindow::DifferingColumn), QLocale().toString(0));
    QCOMPARE(b.window->List->topLevelItemCount(), 3);
    QStringList kept;
    for (const QString& path : BackupStore(b.data.path()).Backups(b.h.rom.Path()))
        if (ReadAll(path) == before) kept << path;
    QCOMPARE(kept.size(), 1);

    b.h.editor->Model().Undo();
    QCOMPARE(b.h.rom.Bytes(), before);
    b.h.editor->Model().Redo();
    QCOMPARE(b.h.rom.Bytes(), b.h.rom.Original());
    b.h.editor->Model().Undo();
    QCOMPARE(b.h.rom.Bytes(), before);
    QCOMPARE(b.h.dialogs.messages.size(), std::size_t{0});
}

void BackupsWindowTest::restoreOfTheSameBytesWritesNothing() {
    QTemporaryDir data;
    EditorHarness h;
    EnableBackups(*h.editor, data.path());
    h.Open();
    EditAndWriteLevel(h, 3);
    h.editor->Model().Undo();  // the ROM is the original again
    QCOMPARE(h.rom.Bytes(), h.rom.Original());
    const int steps = h.editor->Model().UndoStack().count();
    QStringList* status = RecordStatus(*h.editor);

    Protect(*h.editor).BackupsAction()->trigger();
    BackupsWindow* window = Protect(*h.editor).BackupsView();
    QCOMPARE(window->List->topLevelItemCount(), 1);
    window->List->setCurrentItem(window->List->topLevelItem(0));
    QCOMPARE(window->List->currentItem()->text(BackupsWindow::DifferingColumn), QLocale().toString(0));
    h.dialogs.yesNoAnswers = {true};
    QTest::mouseClick(window->Restore, Qt::LeftButton);
    QCOMPARE(status->last(), QStringLiteral("The ROM holds the backup's bytes already: nothing written."));
    QCOMPARE(h.editor->Model().UndoStack().count(), steps);
    QCOMPARE(h.rom.Bytes(), h.rom.Original());
}

void BackupsWindowTest::openFolderShowsWhereTheyAreKept() {
    TwoBackups b;
    QList<QUrl> shown;
    bool opens = true;
    b.window->SetFolderOpener([&](const QUrl& url) {
        shown << url;
        return opens;
    });
    const QString backup = b.Choose(1);
    QTest::mouseClick(b.window->OpenFolder, Qt::LeftButton);
    QCOMPARE(shown, QList<QUrl>{QUrl::fromLocalFile(QFileInfo(backup).absolutePath())});
    QVERIFY(QFileInfo(backup).absolutePath().startsWith(b.data.path()));

    // A desktop that cannot show it: said so, with the folder.
    opens = false;
    QTest::mouseClick(b.window->OpenFolder, Qt::LeftButton);
    QCOMPARE(b.h.dialogs.messages.size(), std::size_t{1});
    QVERIFY(b.h.dialogs.LastMessage().contains(QDir::toNativeSeparators(QFileInfo(backup).absolutePath())));
}

QTEST_MAIN(BackupsWindowTest)
#include "tst_backups_window.moc"
