// Files that are not a good ROM, opened through the real File > "Open ROM...":
// each gets its defined outcome, and none crashes, blocks or creates a file.

#include "support/TestSupport.h"

#include "demorom/DemoRom.h"

#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace mossgrove;
using namespace mossgrove::test;

namespace {

// Each value names the checks made after opening: Opened means the ROM is open with no message,
// NotTheGame and TooShort each mean exactly one message (TooShort's must contain "too short" and
// be an error), and Silent means no ROM and no message at all.
enum class Outcome { Opened, NotTheGame, TooShort, Silent };

// Pads the demo ROM with zero bytes or cuts it to `size`, so a row's length alone decides whether
// the size check passes.
QByteArray WithIdent(qsizetype size) {
    QByteArray bytes = DemoRomBytes();
    bytes.resize(size, '\0');
    // The six bytes run from 0x134 to 0x139, so they are written only when the array reaches
    // 0x13A; a 0x13A-byte array holds exactly this text and nothing after it.
    if (size >= 0x13A) bytes.replace(0x134, 6, "SNOOPY");
    return bytes;
}

// Removes the chosen file after the dialog closes, before the editor opens it.
class VanishingDialogs : public ScriptedDialogs {
public:
    // On a cancel (no answer) nothing is removed; otherwise the path is handed back unchanged but
    // already gone.
    std::optional<FileChoice> ChooseOpenFile(QWidget* parent, const FileRequest& request) override {
        auto answer = ScriptedDialogs::ChooseOpenFile(parent, request);
        if (answer) QFile::remove(answer->path);
        return answer;
    }
};

// Names are sorted and include hidden and system entries, so comparing two listings catches any
// file an open attempt adds or removes.
QStringList Listing(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden, QDir::Name);
}

}  // namespace

Q_DECLARE_METATYPE(Outcome)

class HostileFilesTest : public QObject {
    Q_OBJECT
private slots:
    void opens_data();
    void opens();
    void vanishedFile();
};

// The lengths bracket the checks: 0x133 bytes stops before the identification is complete, and
// 0x980F and 0x9810 sit one byte either side of the length the editor accepts.
void HostileFilesTest::opens_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<Outcome>("outcome");

    // Rows that write no bytes carry this empty array.
    const QByteArray none;
    QTest::newRow("empty") << "file" << QByteArray() << "rom.gb" << Outcome::NotTheGame;
    QTest::newRow("0x133 bytes") << "file" << DemoRomBytes().left(0x133) << "rom.gb" << Outcome::NotTheGame;
    QTest::newRow("identification only") << "file" << WithIdent(0x13A) << "rom.gb" << Outcome::TooShort;
    QTest::newRow("one byte short") << "file" << WithIdent(0x980F) << "rom.gb" << Outcome::TooShort;
    QTest::newRow("exactly long enough") << "file" << WithIdent(0x9810) << "rom.gb" << Outcome::Opened;
    QTest::newRow("4 MiB") << "file" << WithIdent(4 * 1024 * 1024) << "rom.gb" << Outcome::Opened;
    // A fifo with no writer would block a plain read, so this row expects a quiet refusal rather
    // than a hang.
    QTest::newRow("directory") << "directory" << none << "folder.gb" << Outcome::Silent;
    QTest::newRow("fifo") << "fifo" << none << "pipe.gb" << Outcome::Silent;
    QTest::newRow("symbolic link to a good ROM") << "symlink" << DemoRomBytes() << "link.gb" << Outcome::Opened;
    QTest::newRow("spaces and non-ASCII letters") << "file" << DemoRomBytes() << QStringLiteral("my rôm – Ärger.gb")
                                                 << Outcome::Opened;
    QTest::newRow("missing") << "missing" << none << "nothing-here.gb" << Outcome::Silent;
}

void HostileFilesTest::opens() {
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(Outcome, outcome);

    // The temporary folder and everything made in it are removed when the test row ends.
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    // The "missing" kind creates nothing, so `path` does not exist when the editor opens it.
    if (kind == "file") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    } else if (kind == "directory") {
        QVERIFY(QDir(dir.path()).mkdir(name));
    } else if (kind == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == "symlink") {
        // The bytes go to target.gb, and `path` is only a link to it.
        QFile target(dir.filePath("target.gb"));
        QVERIFY(target.open(QIODevice::WriteOnly));
        target.write(bytes);
        target.close();
        QVERIFY(QFile::link(target.fileName(), path));
    }
    // Taken after setup, so the entry under test and any link target are already in `before`.
    const QStringList before = Listing(dir.path());

    EditorHarness harness;
    harness.Open(path);

    switch (outcome) {
    case Outcome::Opened:
        QVERIFY(harness.editor->Rom().IsOpen());
        QVERIFY(harness.dialogs.messages.empty());
        QCOMPARE(harness.editor->Status(), QStringLiteral("Reloaded GFX from rom"));
        break;
    case Outcome::NotTheGame:
        QVERIFY(!harness.editor->Rom().IsOpen());
        QCOMPARE(harness.dialogs.messages.size(), size_t(1));
        QCOMPARE(harness.dialogs.LastMessage(), QStringLiteral("That's not the Snoopy's Magic Show rom!"));
        break;
    case Outcome::TooShort:
        QVERIFY(!harness.editor->Rom().IsOpen());
        QCOMPARE(harness.dialogs.messages.size(), size_t(1));
        QVERIFY2(harness.dialogs.LastMessage().contains(QStringLiteral("too short")),
                 qPrintable(harness.dialogs.LastMessage()));
        QCOMPARE(harness.dialogs.messages.back().icon, MessageIcon::Error);
        break;
    case Outcome::Silent:
        QVERIFY(!harness.editor->Rom().IsOpen());
        QVERIFY(harness.dialogs.messages.empty());
        break;
    }
    // Without an open ROM, the HStsa1 scroll bar must stay disabled.
    if (outcome != Outcome::Opened) QVERIFY(!harness.Find<QScrollBar>("HStsa1")->isEnabled());
    QCOMPARE(Listing(dir.path()), before);
    if (kind == "file" || kind == "symlink") {
        // For a link, the content is checked through its target, the file that actually holds the
        // bytes.
        QFile file(kind == "symlink" ? dir.filePath("target.gb") : path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);  // opening never writes
    }
}

void HostileFilesTest::vanishedFile() {
    VanishingDialogs dialogs;
    TempRom rom;
    MainEditor editor(dialogs);
    // The queued answer is the ROM's own path; VanishingDialogs deletes that file once the dialog
    // returns it.
    dialogs.fileAnswers.push_back(rom.Path());
    editor.OpenRom();
    QVERIFY(!editor.Rom().IsOpen());
    QVERIFY(dialogs.messages.empty());
    QVERIFY(!QFile::exists(rom.Path()));  // not created again
}

QTEST_MAIN(HostileFilesTest)
#include "tst_hostile_files.moc"
