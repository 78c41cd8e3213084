// A ROM named on the command line ("mossgrove ROM") opens as "Open ROM..."
// opens it, but one that cannot be opened says why instead of passing in
// silence; and a file larger than any cartridge is refused as not the game
// before the window reads or hashes a byte of it.

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace mossgrove;
using namespace mossgrove::test;

class RomAtStartTest : public QObject {
    Q_OBJECT
private slots:
    void unopenableRomSaysWhy_data();
    void unopenableRomSaysWhy();
    void oversizedRomIsNotTheGame_data();
    void oversizedRomIsNotTheGame();
};

void RomAtStartTest::unopenableRomSaysWhy_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "missing" << "no such file";
    QTest::newRow("folder") << "folder" << "this is a folder, not a file";
}

void RomAtStartTest::unopenableRomSaysWhy() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    EditorHarness h;
    const QString path = QDir(h.rom.Folder()).filePath(QStringLiteral("named.gb"));
    if (kind == QLatin1String("folder")) QVERIFY(QDir().mkpath(path));

    h.editor->OpenRomFile(path, true);
    QCOMPARE(h.dialogs.messages.size(), std::size_t{1});
    QCOMPARE(h.dialogs.messages[0].text, QStringLiteral("Mossgrove cannot open the ROM %1: %2.").arg(path, reason));
    QCOMPARE(h.dialogs.messages[0].title, QStringLiteral("Error"));
    QCOMPARE(h.dialogs.messages[0].icon, MessageIcon::Error);
    QVERIFY(!h.editor->Model().Session().IsOpen());
    QCOMPARE(h.editor->Status(), QStringLiteral("Tadaaaaa! ...what?"));

    // Through the menu (or a recent ROM, or a drop) a file that cannot be opened is passed over silently.
    h.editor->OpenRomFile(path);
    QCOMPARE(h.dialogs.messages.size(), std::size_t{1});
}

void RomAtStartTest::oversizedRomIsNotTheGame_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("opens");
    QTest::newRow("8 MiB, the largest cartridge") << qint64{8} * 1024 * 1024 << true;
    QTest::newRow("8 MiB and a byte") << qint64{8} * 1024 * 1024 + 1 << false;
    QTest::newRow("2 GiB") << qint64{2} * 1024 * 1024 * 1024 << false;
    QTest::newRow("32 GiB") << qint64{32} * 1024 * 1024 * 1024 << false;
}

void RomAtStartTest::oversizedRomIsNotTheGame() {
    QFETCH(qint64, size);
    QFETCH(bool, opens);
    EditorHarness h;
    // The demo ROM grown to `size` with a hole: sparse, so it costs no disk.
    QFile file(h.rom.Path());
    QVERIFY(file.resize(size));

    h.editor->OpenRomFile(h.rom.Path(), true);
    QCOMPARE(h.editor->Model().Session().IsOpen(), opens);
    if (opens) {
        QVERIFY(h.dialogs.messages.empty());
    } else {
        QCOMPARE(h.dialogs.messages.size(), std::size_t{1});
        QCOMPARE(h.dialogs.LastMessage(), QStringLiteral("That's not the Snoopy's Magic Show rom!"));
    }
    QVERIFY(!file.exists() || file.size() == size);
}

QTEST_MAIN(RomAtStartTest)
#include "tst_rom_at_start.moc"
