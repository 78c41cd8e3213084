// File > "Recent ROMs" and the chooser's folder across restarts of the window,
// and ROM files dropped on the window, all through the real window.

#include "support/FileSupport.h"
#include "support/TestSupport.h"

#include "model/core/Setting.h"
#include "app/OpenSave.h"
#include "app/RecentRoms.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <memory>

using namespace mossgrove;
using namespace mossgrove::test;

namespace {

const QString kAlreadyOpen = QStringLiteral("You already have a rom open.");

QMenu* RecentMenu(MainEditor& editor) { return editor.Menu(QStringLiteral("menuRecentRoms")); }

// The entries as the user sees them when the submenu opens.
QList<QAction*> Entries(MainEditor& editor) {
    QMenu* menu = RecentMenu(editor);
    menu->popup(QPoint(0, 0));
    menu->hide();
    QList<QAction*> entries;
    for (QAction* action : menu->actions())
        if (!action->isSeparator() && action->objectName() != QStringLiteral("mnuClearRecent")) entries << action;
    return entries;
}

QStringList EntryPaths(MainEditor& editor) {
    QStringList paths;
    for (QAction* entry : Entries(editor)) paths << entry->data().toString();
    return paths;
}

// What a user who closed the program and started it again has.
void Restart(EditorHarness& h) {
    h.editor.reset();
    h.editor = std::make_unique<MainEditor>(h.dialogs);
}

void CloseRom(MainEditor& editor) { editor.Action(QStringLiteral("mnuCloseROM"))->trigger(); }

}  // namespace

class RecentRomsTest : public QObject {
    Q_OBJECT
private slots:
    void listAndFolderSurviveARestart();
    void keepsTheEightNewestOnce();
    void entryGoneSinceTheMenuOpened();
    void drop_data();
    void drop();
    void dropWhileOpenAsksNothingNew();
};

// Opens three ROMs, one of which is deleted before the restart: the restarted
// window lists the other two, newest first, opens them as "Open ROM..." would,
// and starts the chooser in the folder the last choice ended in. "Clear Recent"
// empties the list for good.
void RecentRomsTest::listAndFolderSurviveARestart() {
    EditorHarness h;
    QVERIFY(EntryPaths(*h.editor).isEmpty());
    TempRom second;
    TempRom third;
    h.Open();
    CloseRom(*h.editor);
    h.editor->OpenRomFile(second.Path());
    CloseRom(*h.editor);
    h.Open(third.Path());
    QCOMPARE(EntryPaths(*h.editor), (QStringList{third.Path(), second.Path(), h.rom.Path()}));
    QVERIFY(QFile::remove(second.Path()));

    Restart(h);
    const QList<QAction*> entries = Entries(*h.editor);
    QCOMPARE(EntryPaths(*h.editor), (QStringList{third.Path(), h.rom.Path()}));
    QCOMPARE(entries[0]->text(), QStringLiteral("&1 ") + third.Path());
    QCOMPARE(entries[1]->text(), QStringLiteral("&2 ") + h.rom.Path());
    // The missing file is gone from the settings too, not only from the menu.
    QCOMPARE(AppSettings().value(QStringLiteral("recentRoms")).toStringList(), EntryPaths(*h.editor));
    QVERIFY(!h.editor->Rom().IsOpen());

    h.dialogs.fileAnswers.push_back(FileAnswer());  // cancelled
    h.editor->OpenRom();
    QCOMPARE(h.dialogs.fileRequests.back().startDirectory, third.Folder());
    QCOMPARE(h.editor->FileChooser()->InitDir, third.Folder());

    Entries(*h.editor)[1]->trigger();
    QCOMPARE(h.editor->Model().Session().OpenPath(), h.rom.Path());
    QCOMPARE(h.editor->Status(), kLoadedStatus);
    QVERIFY(h.editor->Action(QStringLiteral("mnuReloadGFX"))->isEnabled());
    QCOMPARE(EntryPaths(*h.editor), (QStringList{h.rom.Path(), third.Path()}));

    // With a ROM open, a recent ROM is refused as "Open ROM..." refuses it.
    const std::size_t shown = h.dialogs.messages.size();
    Entries(*h.editor)[1]->trigger();
    QCOMPARE(h.dialogs.messages.size(), shown + 1);
    QCOMPARE(h.dialogs.LastMessage(), kAlreadyOpen);
    QCOMPARE(h.editor->Model().Session().OpenPath(), h.rom.Path());
    QCOMPARE(EntryPaths(*h.editor), (QStringList{h.rom.Path(), third.Path()}));

    h.editor->Action(QStringLiteral("mnuClearRecent"))->trigger();
    QVERIFY(EntryPaths(*h.editor).isEmpty());
    Restart(h);
    QVERIFY(EntryPaths(*h.editor).isEmpty());
    QVERIFY(!AppSettings().contains(QStringLiteral("recentRoms")));
}

// Ten opens of nine files: each file once, the eight newest, newest first; a
// relative path is kept absolute.
void RecentRomsTest::keepsTheEightNewestOnce() {
    EditorHarness h;
    std::vector<std::unique_ptr<TempRom>> roms;
    for (int i = 0; i < 9; ++i) roms.push_back(std::make_unique<TempRom>());
    const auto open = [&](const QString& path) {
        h.editor->OpenRomFile(path);
        QVERIFY(h.editor->Rom().IsOpen());
        CloseRom(*h.editor);
    };
    for (const auto& rom : roms) open(rom->Path());
    const QString previous = QDir::currentPath();
    QDir::setCurrent(roms[3]->Folder());
    open(QStringLiteral("rom.gb"));
    QDir::setCurrent(previous);

    QStringList expected{roms[3]->Path()};
    for (int i = 8; i >= 1; --i)
        if (i != 3) expected << roms[static_cast<std::size_t>(i)]->Path();
    QCOMPARE(EntryPaths(*h.editor), expected);
    QCOMPARE(EntryPaths(*h.editor).size(), RecentRoms::kMaxRecent);
    Restart(h);
    QCOMPARE(EntryPaths(*h.editor), expected);
}

// A file deleted while the menu was open: choosing it opens nothing, says why and drops it.
void RecentRomsTest::entryGoneSinceTheMenuOpened() {
    EditorHarness h;
    TempRom other;
    h.editor->OpenRomFile(other.Path());
    CloseRom(*h.editor);
    h.editor->OpenRomFile(h.rom.Path());
    CloseRom(*h.editor);
    const QList<QAction*> entries = Entries(*h.editor);
    QCOMPARE(entries.size(), 2);
    QVERIFY(QFile::remove(other.Path()));
    entries[1]->trigger();
    QVERIFY(!h.editor->Rom().IsOpen());
    QVERIFY(h.dialogs.messages.empty());
    QCOMPARE(h.editor->Status(), other.Path() + QStringLiteral(" no longer exists."));
    QCOMPARE(EntryPaths(*h.editor), QStringList{h.rom.Path()});
}

void RecentRomsTest::drop_data() {
    QTest::addColumn<QStringList>("urls");         // "ROM", "NOTGAME", "MISSING", "FOLDER" stand for local files
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("opened");          // "ROM" or empty
    QTest::addColumn<QString>("message");

    QTest::newRow("one ROM") << QStringList{"ROM"} << true << "ROM" << "";
    QTest::newRow("first local file wins") << QStringList{"https://example.com/game.gb", "FOLDER", "MISSING", "ROM", "NOTGAME"}
                                           << true << "ROM" << "";
    QTest::newRow("not the game") << QStringList{"NOTGAME", "ROM"} << true << "" << kWrongRom;
    QTest::newRow("only a web address") << QStringList{"https://example.com/game.gb"} << false << "" << "";
    QTest::newRow("only a folder") << QStringList{"FOLDER"} << false << "" << "";
}

// A drop opens the first local file as "Open ROM..." would, with its checks and
// messages, once the drop is over; a drop holding no local file is refused.
void RecentRomsTest::drop() {
    QFETCH(QStringList, urls);
    QFETCH(bool, accepted);
    QFETCH(QString, opened);
    QFETCH(QString, message);

    EditorHarness h;
    TempRom notGame(QByteArray(0x10000, '\x11'), QStringLiteral("other.gb"));
    h.editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(h.editor.get()));
    QList<QUrl> list;
    for (const QString& url : urls) {
        if (url == QStringLiteral("ROM")) list << QUrl::fromLocalFile(h.rom.Path());
        else if (url == QStringLiteral("NOTGAME")) list << QUrl::fromLocalFile(notGame.Path());
        else if (url == QStringLiteral("MISSING")) list << QUrl::fromLocalFile(h.rom.Folder() + QStringLiteral("/missing.gb"));
        else if (url == QStringLiteral("FOLDER")) list << QUrl::fromLocalFile(h.rom.Folder());
        else list << QUrl(url);
    }
    QMimeData mime;
    mime.setUrls(list);
    const QPoint at = h.editor->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(h.editor.get(), &enter);
    QCOMPARE(enter.isAccepted(), accepted);
    if (!accepted) {
        QTest::qWait(50);
        QVERIFY(!h.editor->Rom().IsOpen());
        return;
    }
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(h.editor.get(), &dropped);
    QVERIFY(dropped.isAccepted());
    QVERIFY(!h.editor->Rom().IsOpen());  // not while the drop is still being delivered

    if (!opened.isEmpty()) {
        QTRY_VERIFY(h.editor->Rom().IsOpen());
        QCOMPARE(h.editor->Model().Session().OpenPath(), h.rom.Path());
        QCOMPARE(h.editor->Status(), kLoadedStatus);
        QVERIFY(h.dialogs.messages.empty());
        QCOMPARE(EntryPaths(*h.editor), QStringList{h.rom.Path()});
    } else {
        QTRY_COMPARE(h.dialogs.LastMessage(), message);
        QVERIFY(!h.editor->Rom().IsOpen());
        QVERIFY(EntryPaths(*h.editor).isEmpty());
    }
}

void RecentRomsTest::dropWhileOpenAsksNothingNew() {
    EditorHarness h;
    TempRom other;
    h.editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(h.editor.get()));
    h.Open();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(other.Path())});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(h.editor.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(h.editor.get(), &dropped);
    QTRY_COMPARE(h.dialogs.LastMessage(), kAlreadyOpen);
    QCOMPARE(h.editor->Model().Session().OpenPath(), h.rom.Path());
}

QTEST_MAIN(RecentRomsTest)
#include "tst_recent_roms.moc"
