// Playing inside the editor through the real windows on the demo ROM: F5 runs
// the level in the "Game Boy" window, whose picture is the editor's level
// without sprites pixel for pixel; the running cartridge follows writes, paint
// and reads, and the demo program shows them when Start is pressed; the keys,
// Pause, Reset, fast forward, the sizes and the screenshot; Close ROM ends the game.

#include "support/TestSupport.h"

#include "app/PlayLevel.h"
#include "model/core/RomLayout.h"
#include "model/play/CartridgeFollower.h"
#include "model/play/EmulatorCommand.h"
#include "views/canvas/LevelCanvas.h"
#include "views/canvas/TileSelector.h"
#include "views/gameboy/GameBoyWindow.h"
#include "views/level/LevelPanel.h"
#include "views/widgets/PictureBox.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using namespace mossgrove;
using namespace mossgrove::test;
using gameboy::GameBoyWindow;

namespace {

constexpr int kSettleFrames = 300;
const QRect kLevelArea(0, 0, 144, 128);

struct Window {
    EditorHarness h;
    QTemporaryDir copies;

    Window() {
        Player().SetCopyFolder(copies.path());
        h.editor->show();
        if (!QTest::qWaitForWindowActive(h.editor.get())) qFatal("window not active");
        h.Open();
        Read(1);
        editor().Canvas().DrawSprites->setChecked(false);
    }
    MainEditor& editor() { return *h.editor; }
    PlayLevel& Player() { return h.editor->Player(); }
    GameBoyWindow* GameBoy() { return Player().GameBoy(); }
    void Read(int level) {
        editor().Level().HScroll1->setValue(level);
        QTest::mouseClick(editor().Level().CMDlvlread, Qt::LeftButton);
    }
    void Write(int level) {
        editor().Level().HScroll1->setValue(level);
        QTest::mouseClick(editor().Level().CMDlvlwrite, Qt::LeftButton);
    }
    void Paint(int metatile, int column, int row) {
        QTest::mouseClick(editor().Tiles().PicTileBox, Qt::LeftButton, {},
                          QPoint(18 * (metatile % 7) + 5, 18 * (metatile / 7) + 5));
        QTest::mouseClick(editor().Canvas().PicEditor, Qt::LeftButton, {}, QPoint(16 * column + 8, 16 * row + 8));
    }
    QImage EditorPicture() {
        return editor().Canvas().PicEditor->Image().copy(kLevelArea).convertToFormat(QImage::Format_RGB32);
    }
    QImage GameBoyPicture() { return GameBoy()->Screen()->Frame().copy(kLevelArea); }
    std::uint64_t Frames() { return GameBoy()->Emulator().FramesRun(); }

    // F5 in the main window; the Game Boy window comes up with its first frame.
    void PlayF5() {
        QTest::keyClick(h.editor.get(), Qt::Key_F5);
        QVERIFY(GameBoy());
        QVERIFY(QTest::qWaitForWindowExposed(GameBoy()));
        QTRY_VERIFY(Frames() > 0);
    }
    // Holds Tab (fast forward) in the Game Boy window until `frames` more have run.
    void RunFrames(std::uint64_t frames) {
        const std::uint64_t until = Frames() + frames;
        QTest::keyPress(GameBoy()->Screen(), Qt::Key_Tab);
        QTRY_VERIFY_WITH_TIMEOUT(Frames() >= until, 20000);
        QTest::keyRelease(GameBoy()->Screen(), Qt::Key_Tab);
    }
    // Enter is Start: pressed for a few frames, then let go.
    void PressStart() {
        QTest::keyPress(GameBoy()->Screen(), Qt::Key_Return);
        RunFrames(4);
        QTest::keyRelease(GameBoy()->Screen(), Qt::Key_Return);
        RunFrames(30);
    }
};

}  // namespace

class GameBoyWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void f5ShowsLevel1AsTheEditorDrawsIt();
    void followsWritesPaintAndReadsAtTheNextStart();
    void joypadKeys_data();
    void joypadKeys();
    void shortPressReachesTheGame();
    void pauseStopsFramesAndResetRestarts();
    void hiddenWindowRunsNoFrames();
    void sizesAndScreenshot();
    void playInEmulatorStaysOutside();
    void closeRomStopsTheGame();
};

void GameBoyWindowTest::initTestCase() { qunsetenv(play::kEmulatorVariable); }

void GameBoyWindowTest::f5ShowsLevel1AsTheEditorDrawsIt() {
    Window w;
    QVERIFY(!w.GameBoy());
    w.PlayF5();
    QVERIFY(w.GameBoy()->isWindow());
    QCOMPARE(w.GameBoy()->windowTitle(), QStringLiteral("Game Boy"));
    QCOMPARE(w.editor().Status(), QStringLiteral("Playing the level as level 1 in the Game Boy window."));
    w.RunFrames(kSettleFrames);
    QCOMPARE(w.GameBoyPicture(), w.EditorPicture());
    // Around the level: the palette's first colour.
    const QImage frame = w.GameBoy()->Screen()->Frame();
    QCOMPARE(frame.pixel(150, 10), frame.pixel(10, 140));
    QCOMPARE(frame.pixel(159, 143), qRgb(252, 232, 140));
    // The ROM file is only read by F5.
    QCOMPARE(w.h.rom.Bytes(), w.h.rom.Original());
}

void GameBoyWindowTest::followsWritesPaintAndReadsAtTheNextStart() {
    Window w;
    w.PlayF5();
    w.RunFrames(kSettleFrames);
    const QImage before = w.GameBoyPicture();

    // Painted and written: the game does not see it until it builds the level again.
    w.Paint(2, 4, 3);
    w.Write(1);
    QCOMPARE(w.h.rom.Bytes()[int(LevelMapOffset(kLevelMapTable, 1) + CellIndex(4, 3))], char(2));
    w.RunFrames(30);
    QCOMPARE(w.GameBoyPicture(), before);
    QVERIFY(w.GameBoyPicture() != w.EditorPicture());
    w.PressStart();
    QCOMPARE(w.GameBoyPicture(), w.EditorPicture());

    // Painted, not written: level 1's slot follows the editor.
    w.Paint(16, 2, 2);
    w.PressStart();
    QCOMPARE(w.GameBoyPicture(), w.EditorPicture());

    // A panel field typed in: level 1's slot takes it at once, before another frame runs.
    const int written = w.Player().Follower().BytesWritten();
    QLineEdit* ballX = w.editor().Level().BallXSetting;
    ballX->setFocus();
    ballX->selectAll();
    QTest::keyClicks(ballX, ballX->text() == QStringLiteral("5") ? QStringLiteral("6") : QStringLiteral("5"));
    QCOMPARE(w.Player().Follower().BytesWritten(), written + 1);

    // Another level read: it takes level 1's place.
    w.Read(5);
    w.PressStart();
    QCOMPARE(w.GameBoyPicture(), w.EditorPicture());
    QVERIFY(w.Player().Follower().BytesWritten() > 0);
    QCOMPARE(w.Player().Follower().BytesRefused(), 0);
}

void GameBoyWindowTest::joypadKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<uint>("bit");
    QTest::newRow("X is A") << int(Qt::Key_X) << uint(gameboy::KeyA);
    QTest::newRow("Z is B") << int(Qt::Key_Z) << uint(gameboy::KeyB);
    QTest::newRow("Backspace is Select") << int(Qt::Key_Backspace) << uint(gameboy::KeySelect);
    QTest::newRow("Enter is Start") << int(Qt::Key_Return) << uint(gameboy::KeyStart);
    QTest::newRow("keypad Enter is Start") << int(Qt::Key_Enter) << uint(gameboy::KeyStart);
    QTest::newRow("right") << int(Qt::Key_Right) << uint(gameboy::KeyRight);
    QTest::newRow("left") << int(Qt::Key_Left) << uint(gameboy::KeyLeft);
    QTest::newRow("up") << int(Qt::Key_Up) << uint(gameboy::KeyUp);
    QTest::newRow("down") << int(Qt::Key_Down) << uint(gameboy::KeyDown);
    QTest::newRow("another key is none") << int(Qt::Key_A) << 0u;
}

void GameBoyWindowTest::joypadKeys() {
    QFETCH(int, key);
    QFETCH(uint, bit);
    Window w;
    w.PlayF5();
    QWidget* screen = w.GameBoy()->Screen();
    QTest::keyPress(screen, Qt::Key(key));
    QCOMPARE(w.GameBoy()->Keys(), bit);
    QTest::keyPress(screen, Qt::Key_X);
    QCOMPARE(w.GameBoy()->Keys(), bit | uint(gameboy::KeyA));
    QTest::keyRelease(screen, Qt::Key(key));
    QTest::keyRelease(screen, Qt::Key_X);
    QCOMPARE(w.GameBoy()->Keys(), 0u);
}

// Enter pressed and let go before the next frame (one xdotool key) is still
// Start for one frame: the demo program builds the painted level again.
void GameBoyWindowTest::shortPressReachesTheGame() {
    Window w;
    w.PlayF5();
    w.RunFrames(kSettleFrames);
    w.Paint(2, 4, 3);
    w.RunFrames(30);
    QVERIFY(w.GameBoyPicture() != w.EditorPicture());

    QTest::keyClick(w.GameBoy()->Screen(), Qt::Key_Return);
    QCOMPARE(w.GameBoy()->Keys(), 0u);
    QCOMPARE(w.GameBoy()->KeysForNextFrame(), uint(gameboy::KeyStart));
    w.RunFrames(30);
    QCOMPARE(w.GameBoy()->KeysForNextFrame(), 0u);
    QCOMPARE(w.GameBoyPicture(), w.EditorPicture());
}

void GameBoyWindowTest::pauseStopsFramesAndResetRestarts() {
    Window w;
    w.PlayF5();
    w.RunFrames(60);
    QTest::keyClick(w.GameBoy()->Screen(), Qt::Key_P);
    QVERIFY(w.GameBoy()->IsPaused());
    QCOMPARE(w.GameBoy()->windowTitle(), QStringLiteral("Game Boy (paused)"));
    const std::uint64_t paused = w.Frames();
    QTest::qWait(200);
    QCOMPARE(w.Frames(), paused);

    QTest::keyClick(w.GameBoy()->Screen(), Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(w.Frames(), 0u);
    QTest::keyClick(w.GameBoy()->Screen(), Qt::Key_P);
    QVERIFY(!w.GameBoy()->IsPaused());
    QTRY_VERIFY(w.Frames() > 0);
    w.RunFrames(kSettleFrames);
    QCOMPARE(w.GameBoyPicture(), w.EditorPicture());
}

void GameBoyWindowTest::hiddenWindowRunsNoFrames() {
    Window w;
    w.PlayF5();
    w.GameBoy()->hide();
    const std::uint64_t hidden = w.Frames();
    QTest::qWait(200);
    QCOMPARE(w.Frames(), hidden);
    // View > "Game Boy" shows it again, running on where it was.
    w.h.Find<QAction>(QStringLiteral("mnuGameBoy"))->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(w.GameBoy()));
    QTRY_VERIFY(w.Frames() > hidden);
}

void GameBoyWindowTest::sizesAndScreenshot() {
    Window w;
    w.PlayF5();
    QCOMPARE(w.GameBoy()->Screen()->size(), QSize(320, 288));
    for (int scale = 1; scale <= 4; ++scale) {
        QTest::keyClick(w.GameBoy()->Screen(), Qt::Key(Qt::Key_0 + scale), Qt::ControlModifier);
        QCOMPARE(w.GameBoy()->Screen()->size(), QSize(160 * scale, 144 * scale));
    }
    QTest::keyClick(w.GameBoy()->Screen(), Qt::Key_P);
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("shot"));
    w.h.dialogs.fileAnswers.push_back(FileAnswer(path));
    w.GameBoy()->findChild<QAction*>(QStringLiteral("mnuSaveScreenshot"))->trigger();
    QCOMPARE(w.h.dialogs.fileRequests.back().title, QStringLiteral("Save Screenshot"));
    QImage saved(path + QStringLiteral(".png"));
    QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), w.GameBoy()->Screen()->Frame());

    // A folder that does not exist: said, nothing saved.
    w.h.dialogs.fileAnswers.push_back(FileAnswer(QDir(folder.path()).filePath(QStringLiteral("no/such.png"))));
    w.GameBoy()->SaveScreenshot();
    QVERIFY(w.h.dialogs.LastMessage().startsWith(QStringLiteral("The screenshot could not be saved")));
}

void GameBoyWindowTest::playInEmulatorStaysOutside() {
    Window w;
    qputenv(play::kEmulatorVariable, "/bin/true %f");
    QTest::keyClick(w.h.editor.get(), Qt::Key_F5, Qt::ShiftModifier);
    qunsetenv(play::kEmulatorVariable);
    QCOMPARE(w.editor().Status(), QStringLiteral("Playing the level as level 1 in true."));
    QVERIFY(!w.GameBoy());
}

// Close ROM ends the game: the window says so and runs no frames, also after
// another ROM is opened, until F5 plays that ROM's level.
void GameBoyWindowTest::closeRomStopsTheGame() {
    Window w;
    w.PlayF5();
    w.RunFrames(60);
    w.editor().Action(QStringLiteral("mnuCloseROM"))->trigger();
    QVERIFY(!w.GameBoy()->IsPlaying());
    QVERIFY(w.GameBoy()->isVisible());
    QCOMPARE(w.GameBoy()->windowTitle(), QStringLiteral("Game Boy (no ROM open)"));
    QCOMPARE(w.GameBoy()->Screen()->Message(), QStringLiteral("No ROM is open."));
    QVERIFY(!w.Player().Follower().IsFollowing());
    const std::uint64_t stopped = w.Frames();
    w.GameBoy()->Tick();
    QTest::keyClick(w.GameBoy()->Screen(), Qt::Key_R, Qt::ControlModifier);  // Reset starts nothing
    QCOMPARE(w.Frames(), stopped);

    // Another ROM, whose level 1 has metatile 2 at cell (4, 3).
    QByteArray bytes = DemoRomBytes();
    const RomOffset cell = LevelMapOffset(kLevelMapTable, 1) + CellIndex(4, 3);
    QVERIFY(bytes[int(cell)] != char(2));
    bytes[int(cell)] = char(2);
    TempRom other(bytes);
    w.h.Open(other.Path());
    QVERIFY(w.editor().Model().Session().IsOpen());
    w.GameBoy()->Tick();
    QCOMPARE(w.Frames(), stopped);
    QVERIFY(!w.GameBoy()->IsPlaying());
    QCOMPARE(w.GameBoy()->windowTitle(), QStringLiteral("Game Boy (no ROM open)"));

    w.Read(1);
    w.editor().Action(QStringLiteral("mnuPlayLevel"))->trigger();
    QVERIFY(w.GameBoy()->IsPlaying());
    QCOMPARE(w.GameBoy()->windowTitle(), QStringLiteral("Game Boy"));
    QVERIFY(w.GameBoy()->Screen()->Message().isEmpty());
    QVERIFY(w.Player().Follower().IsFollowing());
    QCOMPARE(w.GameBoy()->Emulator().RomByte(std::uint32_t(cell)), 2);
    w.RunFrames(kSettleFrames);
    QCOMPARE(w.GameBoyPicture(), w.EditorPicture());
}

QTEST_MAIN(GameBoyWindowTest)
#include "tst_game_boy_window.moc"
