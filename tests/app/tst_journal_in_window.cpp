// The window and the journal of a write cut short: opening the ROM puts the
// bytes back and says so in a message and the log; a journal it cannot apply
// is named, and Write Level is refused while it stays. A ROM replaced on disk
// before the watcher has seen it takes no write: the question about another
// program's change comes first, as ever, then the refusal.

#include "support/FileSupport.h"
#include "support/TestSupport.h"

#include "model/core/RomJournal.h"
#include "model/core/RomLayout.h"
#include "views/level/LevelPanel.h"

#include <QFile>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>

#include <cstdio>

using namespace mossgrove;
using namespace mossgrove::test;

namespace {

const QString kPutBack =
    QStringLiteral("A write to this ROM was interrupted; its bytes were put back as they were before it.");

// What a process killed in a write of level 2's map leaves: the journal on disk and half the new bytes.
void CutShortWrite(const QString& romPath) {
    RomFile file;
    file.RomPath = romPath.toStdString();
    QCOMPARE(file.Open(), OpenOutcome::Opened);
    const RomOffset map = LevelMapOffset(kLevelMapTable, 2);
    std::vector<std::uint8_t> before(kLevelMapSize);
    file.ReadBytes(map, before);
    RomJournal journal(romPath, QString());
    journal.Keep(file, {{map, static_cast<std::size_t>(kLevelMapSize)}}, {before});
    for (RomOffset i = 0; i < kLevelMapSize / 2; ++i) file.WriteByte(map + i, 0x02);
}

void ClickRead(MainEditor& editor, int level) {
    editor.Level().HScroll1->setValue(level);
    QTest::mouseClick(editor.Level().CMDlvlread, Qt::LeftButton);
}

void ClickWrite(MainEditor& editor, int level) {
    editor.Level().HScroll1->setValue(level);
    QTest::mouseClick(editor.Level().CMDlvlwrite, Qt::LeftButton);
}

}  // namespace

class JournalInWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void aWriteCutShortIsPutBackAndTheUserIsTold();
    void aDamagedJournalIsNamedAndWritesAreRefused();
    void aReplacedRomTakesNoWrite();
};

void JournalInWindowTest::aWriteCutShortIsPutBackAndTheUserIsTold() {
    EditorHarness h;
    CutShortWrite(h.rom.Path());
    QVERIFY(h.rom.Bytes() != h.rom.Original());
    h.Open();
    QCOMPARE(h.rom.Bytes(), h.rom.Original());
    QVERIFY(!QFile::exists(h.rom.Path() + "-journal"));
    QCOMPARE(h.dialogs.messages.size(), std::size_t{1});
    QCOMPARE(h.dialogs.messages[0].text, kPutBack);
    QCOMPARE(h.dialogs.messages[0].title, QStringLiteral("Interrupted write"));
    QCOMPARE(h.dialogs.messages[0].icon, MessageIcon::Information);
    QVERIFY(h.editor->ActivityLog().contains(kPutBack));
    QVERIFY(h.editor->Rom().IsOpen());
}

void JournalInWindowTest::aDamagedJournalIsNamedAndWritesAreRefused() {
    EditorHarness h;
    CutShortWrite(h.rom.Path());
    const QString journal = h.rom.Path() + "-journal";
    {
        QFile file(journal);
        QVERIFY(file.resize(file.size() - 1));
    }
    const QByteArray halfWritten = h.rom.Bytes();
    h.Open();
    QCOMPARE(h.rom.Bytes(), halfWritten);
    QCOMPARE(h.dialogs.messages.size(), std::size_t{1});
    QVERIFY(h.dialogs.messages[0].text.startsWith("The journal " + journal + " is incomplete or damaged"));
    QCOMPARE(h.dialogs.messages[0].icon, MessageIcon::Error);
    QVERIFY(h.editor->ActivityLog().contains(journal));

    ClickRead(*h.editor, 1);
    ClickWrite(*h.editor, 3);
    QCOMPARE(h.rom.Bytes(), halfWritten);
    QVERIFY(h.dialogs.LastMessage().startsWith("Not written: the journal " + journal));
    QVERIFY(QFile::exists(journal));
}

void JournalInWindowTest::aReplacedRomTakesNoWrite() {
    EditorHarness h;
    h.Open();
    ClickRead(*h.editor, 1);
    // Renamed over the ROM, and the write clicked before the watcher has looked.
    QByteArray theirs = DemoRomBytes();
    theirs[LevelMapOffset(kLevelMapTable, 3)] = 0x05;
    const QString incoming = h.rom.Path() + ".incoming";
    QVERIFY(WriteAll(incoming, theirs));
    QCOMPARE(std::rename(QFile::encodeName(incoming).constData(), QFile::encodeName(h.rom.Path()).constData()), 0);
    h.dialogs.yesNoAnswers = {true};  // "write anyway" to today's question
    const int asked = h.dialogs.questionsAsked;
    ClickWrite(*h.editor, 3);
    QCOMPARE(h.dialogs.questionsAsked, asked + 1);
    QVERIFY2(h.dialogs.LastMessage().startsWith("Not written: " + h.rom.Path() + " was replaced by another file"),
             qPrintable(h.dialogs.LastMessage()));
    QCOMPARE(h.rom.Bytes(), theirs);
}

QTEST_MAIN(JournalInWindowTest)
#include "tst_journal_in_window.moc"
