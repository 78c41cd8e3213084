// A few thousand random but valid user actions on the real main window, mouse
// and keyboard, from a fixed seed, on a copy of the demo ROM. Nothing may
// crash, no byte of the ROM outside the level maps, the level headers and the
// metatile table may change, and every write into those is what the window
// showed just before: the level on the canvas and in the header panel, the
// entry in the metatile editor (and that editor shown at all).
//   MOSSGROVE_SEED=n and MOSSGROVE_ACTIONS=n replay or lengthen a run.

#include "support/TestSupport.h"

#include "app/UndoActions.h"
#include "model/core/RomLayout.h"
#include "model/graphics/TileGraphics.h"
#include "model/level/LevelRecords.h"
#include "views/widgets/PictureBox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QUndoView>
#include <QtTest>
#include <random>

using namespace mossgrove;
using namespace mossgrove::test;

namespace {

// Parses the variable as an unsigned 64-bit number. An unset, empty or non-numeric value leaves
// `ok` false and returns `fallback`, so `MOSSGROVE_ACTIONS=abc` still runs 5000 actions.
std::uint64_t EnvNumber(const char* name, std::uint64_t fallback) {
    bool ok = false;
    const std::uint64_t value = qEnvironmentVariable(name).toULongLong(&ok);
    return ok ? value : fallback;
}

// Answers every question at random, from the run's own generator.
class RandomDialogs : public ScriptedDialogs {
public:
    // Keeps a reference to the test's own generator, so dialog answers and actions come from one
    // sequence and one seed replays both. The generator must outlive this object.
    explicit RandomDialogs(std::mt19937_64& random) : random_(random) {}
    // The files the open chooser picks from. A path listed more than once is picked proportionally
    // more often.
    QStringList paths;

    // Passes the question to the base class first, then discards its answer and returns a coin
    // flip.
    bool AskYesNo(QWidget* parent, const QString& text, const QString& title) override {
        ScriptedDialogs::AskYesNo(parent, text, title);
        return random_() % 2 == 0;
    }
    std::optional<FileChoice> ChooseOpenFile(QWidget*, const FileRequest&) override {
        // The pick ranges over 0..size inclusive, and the value equal to size means "cancel". With
        // five paths there are six outcomes, one of them a cancel. With no paths at all the pick
        // is always 0, which equals the size, so the list is never indexed when empty.
        const auto pick = random_() % (paths.size() + 1);
        if (pick == static_cast<std::uint64_t>(paths.size())) return std::nullopt;
        FileChoice choice;
        choice.path = paths[static_cast<qsizetype>(pick)];
        return choice;
    }

private:
    std::mt19937_64& random_;
};

// True when `offset` lies in the level map table, the level header table or the metatile table.
// Each range is inclusive, from the table start to start + count × entry size − 1. The final scan
// uses this to find changes outside the tables the editor may write.
bool Editable(qsizetype offset) {
    const auto inside = [offset](RomOffset first, RomOffset last) { return offset >= first && offset <= last; };
    return inside(kLevelMapTable, kLevelMapTable + kLevelCount * kLevelMapSize - 1) ||
           inside(kLevelHeaderTable, kLevelHeaderTable + kLevelCount * kLevelHeaderSize - 1) ||
           inside(kMetatileTable, kMetatileTable + kMetatileCount * kMetatileEntrySize - 1);
}

// What the window shows before an action, which a write made by that action must match.
struct Shown {
    // Converted to RGB32 so its cells compare pixel for pixel with the strip cells that `CellOf`
    // also converts.
    QImage canvas;
    // One `kCellSize` square per metatile, side by side: metatile n starts at x = n × `kCellSize`.
    QImage strip;
    // Holds the blank floor image that a 0 byte may show as instead of strip cell 0.
    QImage builtin;
    // The `HScroll1` value, compared directly against level numbers that start at 1.
    int selectedLevel = 0;
    QStringList texts;  // the header panel's text boxes, in the header's order
    std::vector<std::optional<int>> headerBytes;  // what the panel puts in each byte, when it can tell
    int currentTile = 0;
    // The four `HStsa` scroll bar values. Quarter i of a written metatile entry must equal
    // `selectors[i]`.
    std::array<int, 4> selectors{};
    bool metatileEditorShown = false;
};

// The byte a header panel box gives, or nothing when the text is not a plain number.
std::optional<int> PlainNumber(const QString& text) {
    bool ok = false;
    const QString trimmed = text.trimmed();
    const int value = trimmed.toInt(&ok);
    // Only all-digit text counts, so a sign, inner space, "1e2" or "0x10" yields nothing even
    // where `toInt` might accept it. For example, " 42 " gives 42, while "+5" and "300" give
    // nothing.
    const bool digits = !trimmed.isEmpty() && std::all_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c.isDigit(); });
    if (!ok || !digits || value > 255) return std::nullopt;
    return value;
}

// Crops the cell at x on the top row and converts it to RGB32, so both sides of every comparison
// in `CheckWrites` share one format.
QImage CellOf(const QImage& image, int x) { return image.copy(x, 0, kCellSize, kCellSize).convertToFormat(QImage::Format_RGB32); }

}  // namespace

// Drives the real window: each step draws an action kind, records what the window shows with
// `Look`, performs the action with `Act`, and checks any ROM change with `CheckWrites`.
class RandomActionsTest : public QObject {
    Q_OBJECT
private slots:
    void randomActionsKeepTheRomSafe();

private:
    // One of the named controls, or null when it is one the user cannot reach:
    // hidden, or outside the window's visible area.
    template <typename T>
    T* Pick(const QStringList& names) {
        // Chooses a name uniformly, then maps the control's centre into editor coordinates.
        // Returning null still consumes the random draw, so skipping an unreachable control does
        // not shift the rest of the sequence.
        T* control = editor_->findChild<T*>(names[static_cast<qsizetype>(random_() % names.size())]);
        const QPoint centre = control->mapTo(editor_, control->rect().center());
        return control->isVisible() && editor_->rect().contains(centre) ? control : nullptr;
    }
    // Returns a point uniform over the widget grown by `margin` on every side. For width 100 and
    // margin 200, w is 500 and x falls in −200..299.
    QPoint RandomPoint(QWidget* widget, int margin = 0) {
        const int w = widget->width() + 2 * margin, h = widget->height() + 2 * margin;
        return QPoint(static_cast<int>(random_() % w) - margin, static_cast<int>(random_() % h) - margin);
    }
    void Act(int action);
    Shown Look() const;
    // Every byte that `action` wrote (before -> after) against what the window showed.
    QString CheckWrites(const Shown& shown, const QByteArray& before, const QByteArray& after) const;

    // Seeded once per run. Every draw made by `Act`, `Pick`, `RandomPoint` and the dialogs comes
    // from this one generator.
    std::mt19937_64 random_;
    MainEditor* editor_ = nullptr;
    // Counts undo-kind actions that actually moved the undo stack index. The run needs at least
    // five.
    int historyMoves_ = 0;
};

// Action numbers 0–15 come from `% 16`, so each kind's weight is its number of case labels out of
// 16. For example, buttons get 3/16 and history moves get 1/16.
void RandomActionsTest::Act(int action) {
    static const QStringList buttons = {"CMDBlankLevel", "CMDlvlread", "CMDlvlwrite", "CMDrefresh", "CMDTsaEdit",
                                        "CMDSaveTSA"};
    static const QStringList boxes = {"DrawSprites", "BallSkip", "SnoopyFl", "PwrUpOff", "BlankHeader"};
    static const QStringList bars = {"HScroll1", "ManualTileNo", "HStsa1", "HStsa2", "HStsa3", "HStsa4"};
    static const QStringList texts = {"InLevelMusic", "BallXSetting", "BallYSetting", "Ball2XSetting",
                                      "Ball2YSetting", "SnoopyXPos",   "SnoopyYPos",   "PowerUpX",
                                      "PowerUpY"};
    static const QStringList lists = {"NoOfBalls", "Combo2"};
    static const QStringList menus = {"mnuOpenROM", "mnuCloseROM", "mnuReloadGFX", "mnuDbgView", "mnuAbout",
                                      "mnuquit",    "mnuHelp"};

    switch (action) {
    case 0: case 1: case 2: {
        auto* button = Pick<QPushButton>(buttons);
        if (!button) break;
        QTest::mouseClick(button, Qt::LeftButton, {}, RandomPoint(button));
        break;
    }
    case 3: {
        auto* box = Pick<QCheckBox>(boxes);
        if (!box) break;
        QTest::mouseClick(box, random_() % 3 == 0 ? Qt::RightButton : Qt::LeftButton, {}, QPoint(5, 5));
        break;
    }
    case 4: case 5: {
        auto* bar = Pick<QScrollBar>(bars);
        if (!bar) break;
        // Half the time the bar takes a step or page action, but only if it is enabled. Otherwise
        // it gets a click at a random point, which may land on an arrow, the groove or the handle.
        if (random_() % 2) {
            static const QAbstractSlider::SliderAction kinds[] = {
                QAbstractSlider::SliderSingleStepAdd, QAbstractSlider::SliderSingleStepSub,
                QAbstractSlider::SliderPageStepAdd, QAbstractSlider::SliderPageStepSub};
            if (bar->isEnabled()) bar->triggerAction(kinds[random_() % 4]);
        } else {
            QTest::mouseClick(bar, Qt::LeftButton, {}, RandomPoint(bar));
        }
        break;
    }
    // Pressing always happens inside the canvas. The moves may go up to 200 px outside and the
    // release up to 50 px outside, testing strokes that leave the widget.
    case 6: case 7: {  // a stroke on the canvas, possibly leaving it
        QWidget* canvas = editor_->findChild<QWidget*>("PicEditor");
        const Qt::MouseButton button = random_() % 4 == 0 ? Qt::RightButton : Qt::LeftButton;
        QTest::mousePress(canvas, button, {}, RandomPoint(canvas));
        // `% 6` gives between 0 and 5 moves. Each move reports the held button in the buttons mask
        // and `NoButton` as the event's own button.
        for (int i = static_cast<int>(random_() % 6); i > 0; --i) {
            QMouseEvent move(QEvent::MouseMove, RandomPoint(canvas, 200), canvas->mapToGlobal(QPoint()), Qt::NoButton,
                             button, {});
            QApplication::sendEvent(canvas, &move);
        }
        QTest::mouseRelease(canvas, button, {}, RandomPoint(canvas, 50));
        break;
    }
    case 8: {
        QWidget* palette = editor_->findChild<QWidget*>("PicTileBox");
        QTest::mouseClick(palette, random_() % 2 ? Qt::LeftButton : Qt::RightButton, {}, RandomPoint(palette));
        break;
    }
    case 9: case 10: {
        auto* box = Pick<QLineEdit>(texts);
        if (!box) break;
        box->setFocus();
        // Selecting everything first makes the typing replace the text rather than append to it.
        if (random_() % 2) box->selectAll();
        static const char kKeys[] = "0123456789012345678901234567890123456789 .-e+x";
        // Presses 1 to 4 keys, since i runs from `random_() % 4` down to 0. The key table holds 40
        // digits and 6 other characters, so most texts stay numeric, while the rest produce text
        // that `PlainNumber` rejects.
        for (int i = static_cast<int>(random_() % 4); i >= 0; --i)
            QTest::keyClick(box, kKeys[random_() % (sizeof(kKeys) - 1)]);
        if (random_() % 4 == 0) QTest::keyClick(box, Qt::Key_Backspace);
        break;
    }
    case 11: {
        auto* list = Pick<QComboBox>(lists);
        if (!list) break;
        list->setFocus();
        QTest::keyClick(list, random_() % 2 ? Qt::Key_Down : Qt::Key_Up);
        break;
    }
    case 12: {
        QAction* item = editor_->findChild<QAction*>(menus[static_cast<qsizetype>(random_() % menus.size())]);
        if (item->isEnabled()) item->trigger();
        // Re-showing the window lets the run continue after a confirmed Exit. Other visible
        // top-level windows are then closed and the editor is made active again, so later keys and
        // clicks reach it.
        if (!editor_->isVisible()) editor_->show();  // a confirmed Exit: start over on the same window
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window != editor_ && window->isVisible()) window->close();
        QApplication::setActiveWindow(editor_);
        break;
    }
    case 14: case 15: {  // the keyboard, as a user goes: Tab (or back) a few controls on, then Space or Enter
        // Focus is re-read before every key because each Tab moves it. When nothing has focus, the
        // editor itself receives the key.
        const auto focused = [this] { return QApplication::focusWidget() ? QApplication::focusWidget() : editor_; };
        const Qt::Key step = random_() % 4 == 0 ? Qt::Key_Backtab : Qt::Key_Tab;
        // Tabs 0 to 29 times, backwards one time in four. Then Space, Return or nothing follows,
        // with equal odds.
        for (int i = static_cast<int>(random_() % 30); i > 0; --i) QTest::keyClick(focused(), step);
        static const Qt::Key kPress[] = {Qt::Key_Space, Qt::Key_Return, Qt::Key_unknown};
        if (const Qt::Key press = kPress[random_() % std::size(kPress)]; press != Qt::Key_unknown)
            QTest::keyClick(focused(), press);
        break;
    }
    case 13: {  // undo, redo, or a row of the history window
        auto* undo = editor_->findChild<UndoActions*>();
        const int indexBefore = editor_->Model().UndoStack().index();
        // Choices 0–1 undo, 2–3 redo and 4 clicks a uniformly chosen row of the history view.
        const auto choice = random_() % 5;
        if (choice < 4) {
            QAction* item = choice < 2 ? undo->UndoAction() : undo->RedoAction();
            if (item->isEnabled()) item->trigger();
        } else {
            undo->HistoryAction()->trigger();
            QUndoView* view = undo->HistoryView();
            const auto rows = static_cast<std::uint64_t>(view->model()->rowCount());
            const QRect row = view->visualRect(view->model()->index(static_cast<int>(random_() % rows), 0));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
        }
        // Disabled undo or redo items, and clicks on the current history row, leave the index
        // unchanged and are not counted.
        if (editor_->Model().UndoStack().index() != indexBefore) ++historyMoves_;
        break;
    }
    }
}

void RandomActionsTest::randomActionsKeepTheRomSafe() {
    const std::uint64_t seed = EnvNumber("MOSSGROVE_SEED", 20261213);
    const auto actions = static_cast<int>(EnvNumber("MOSSGROVE_ACTIONS", 5000));
    random_.seed(seed);
    const QString replay = QStringLiteral("seed %1 (replay with MOSSGROVE_SEED=%1)").arg(seed);
    qInfo("%s, %d actions", qPrintable(replay), actions);

    // Declared before the editor, so it is destroyed after it.
    RandomDialogs dialogs(random_);
    TempRom rom;
    QTemporaryDir elsewhere;
    // Of six chooser outcomes, three open the ROM, one names a missing file, one names a folder
    // and one cancels.
    dialogs.paths = {rom.Path(), rom.Path(), rom.Path(), elsewhere.filePath("missing.gb"), elsewhere.path()};
    MainEditor editor(dialogs);
    editor_ = &editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QApplication::setActiveWindow(&editor);
    dialogs.fileAnswers.clear();
    // This first open also goes through the random chooser, so a run may begin without a ROM.
    editor.OpenRom();

    int keyActions = 0;
    for (int i = 0; i < actions; ++i) {
        // Kinds 14 and 15 are keyboard actions, 2/16 of the draws. At 5000 actions that averages
        // about 625, while the check below needs more than 500.
        const int action = static_cast<int>(random_() % 16);
        keyActions += action >= 14;
        // The snapshot is taken before acting because every write is judged against what was
        // visible just before it.
        const Shown shown = Look();
        const QByteArray before = rom.Bytes();
        Act(action);
        if (i % 50 == 0) QCoreApplication::processEvents();
        // Undo and redo put earlier bytes back; every other write shows what the window showed.
        if (action == 13) continue;
        if (const QString wrong = CheckWrites(shown, before, rom.Bytes()); !wrong.isEmpty())
            QFAIL(qPrintable(QStringLiteral("action %1 (kind %2): %3; %4").arg(i).arg(action).arg(wrong, replay)));
    }
    QCoreApplication::processEvents();
    QVERIFY2(keyActions > actions / 10, qPrintable(replay));

    // The run must have reached the commands that write, or it proves nothing.
    const QString log = editor.ActivityLog();
    // Each of the two logged messages must appear at least five times, counted by text.
    QVERIFY2(log.count(QStringLiteral("B72 ")) >= 5, qPrintable(replay));
    QVERIFY2(log.count(QStringLiteral("Reading level from address")) >= 5, qPrintable(replay));
    QVERIFY2(historyMoves_ >= 5, qPrintable(replay));
    // At least one write must survive to the end, or the byte scan below checks nothing.
    QVERIFY2(rom.Bytes() != rom.Original(), qPrintable(replay));

    const QByteArray before = rom.Original();
    const QByteArray after = rom.Bytes();
    QVERIFY2(after.size() == before.size(), qPrintable(replay));
    // Every byte outside the three editable tables must equal the original. The first difference
    // fails with its offset in hex.
    for (qsizetype offset = 0; offset < before.size(); ++offset) {
        if (Editable(offset) || before[offset] == after[offset]) continue;
        QFAIL(qPrintable(QStringLiteral("byte 0x%1 changed; %2").arg(offset, 0, 16).arg(replay)));
    }
    // Cleared because `editor` is a local that is destroyed when this function returns.
    editor_ = nullptr;
}

Shown RandomActionsTest::Look() const {
    Shown shown;
    shown.canvas = editor_->findChild<PictureBox*>("PicEditor")->Image().convertToFormat(QImage::Format_RGB32);
    shown.strip = editor_->Graphics().TileStrip;
    shown.builtin = editor_->Graphics().BuiltinStrip;
    shown.selectedLevel = editor_->findChild<QScrollBar*>("HScroll1")->value();
    const auto text = [this](const char* name) { return editor_->findChild<QLineEdit*>(name)->text(); };
    // A combo box whose current item carries no data gives no expected byte, so that header byte
    // is not checked.
    const auto code = [this](const char* name) -> std::optional<int> {
        const QVariant data = editor_->findChild<QComboBox*>(name)->currentData();
        return data.isValid() ? std::optional<int>(data.toInt()) : std::nullopt;
    };
    // A presence box: clear is 128, ticked 0, grey keeps the byte (not told here).
    const auto presence = [this](const char* name, int ticked) -> std::optional<int> {
        switch (editor_->findChild<QCheckBox*>(name)->checkState()) {
        case Qt::Unchecked: return 128;
        case Qt::Checked: return ticked;
        default: return std::nullopt;
        }
    };
    shown.headerBytes.resize(kLevelHeaderSize);
    // A ticked `BlankHeader` means every header byte is expected to be 255.
    if (editor_->findChild<QCheckBox*>("BlankHeader")->isChecked()) {
        std::fill(shown.headerBytes.begin(), shown.headerBytes.end(), 255);
    } else {
        const auto ballFlag = editor_->findChild<QCheckBox*>("BallSkip")->checkState();
        // Unlike the presence boxes, `BallSkip` gives a byte for all three states: 128 when clear,
        // 0 when ticked and 96 when grey.
        shown.headerBytes[BallFlag] = ballFlag == Qt::Unchecked ? 128 : ballFlag == Qt::Checked ? 0 : 96;
        shown.headerBytes[Ball1X] = PlainNumber(text("BallXSetting"));
        shown.headerBytes[Ball1Y] = PlainNumber(text("BallYSetting"));
        shown.headerBytes[BallCount] = code("NoOfBalls");
        shown.headerBytes[Ball2X] = PlainNumber(text("Ball2XSetting"));
        shown.headerBytes[Ball2Y] = PlainNumber(text("Ball2YSetting"));
        shown.headerBytes[SnoopyFlag] = presence("SnoopyFl", 0);
        shown.headerBytes[SnoopyX] = PlainNumber(text("SnoopyXPos"));
        shown.headerBytes[SnoopyY] = PlainNumber(text("SnoopyYPos"));
        shown.headerBytes[Music] = PlainNumber(text("InLevelMusic"));
        shown.headerBytes[PowerUpFlag] = presence("PwrUpOff", 0);
        shown.headerBytes[PowerUpX] = PlainNumber(text("PowerUpX"));
        shown.headerBytes[PowerUpY] = PlainNumber(text("PowerUpY"));
        shown.headerBytes[PowerUpType] = code("Combo2");
    }
    shown.currentTile = editor_->State().currentTile;
    for (int i = 0; i < 4; ++i)
        shown.selectors[std::size_t(i)] = editor_->findChild<QScrollBar*>(QStringLiteral("HStsa%1").arg(i + 1))->value();
    shown.metatileEditorShown = editor_->AdvancedView();
    return shown;
}

QString RandomActionsTest::CheckWrites(const Shown& shown, const QByteArray& before, const QByteArray& after) const {
    // Most actions write nothing, and an identical ROM needs no further work.
    if (before == after) return {};
    for (int level = 1; level <= kLevelCount; ++level) {
        const qsizetype map = LevelMapOffset(kLevelMapTable, level);
        const qsizetype header = LevelHeaderOffset(kLevelHeaderTable, level);
        // A level is skipped when both its map and its header are unchanged. Any changed level
        // must be the one the selector showed.
        if (before.mid(map, kLevelMapSize) == after.mid(map, kLevelMapSize) &&
            before.mid(header, kLevelHeaderSize) == after.mid(header, kLevelHeaderSize))
            continue;
        if (level != shown.selectedLevel)
            return QStringLiteral("level %1 written with the selector on %2").arg(level).arg(shown.selectedLevel);
        // Each cell as the canvas showed it: the metatile written, or the blank floor
        // for 0; a cell under a sprite matches no metatile and tells nothing.
        for (int cell = 0; cell < kLevelMapSize; ++cell) {
            const int written = static_cast<std::uint8_t>(after[map + cell]);
            const QImage seen = shown.canvas.copy((cell % kLevelColumns) * kCellSize, (cell / kLevelColumns) * kCellSize,
                                                  kCellSize, kCellSize);
            // A written cell passes if it looks like the written metatile, or like the blank floor
            // when the byte is 0. Otherwise it fails only when its image matches some other
            // metatile. For example, a cell that showed strip cell 7 but received 9 fails, while a
            // cell matching nothing (a sprite) passes.
            if (seen == CellOf(shown.strip, written * kCellSize)) continue;
            if (written == 0 && seen == CellOf(shown.builtin, kBuiltinBlankFloor * kCellSize)) continue;
            for (int other = 0; other * kCellSize < shown.strip.width(); ++other)
                if (seen == CellOf(shown.strip, other * kCellSize))
                    return QStringLiteral("level %1 cell %2: the canvas showed metatile %3, %4 was written")
                        .arg(level)
                        .arg(cell)
                        .arg(other)
                        .arg(written);
        }
        for (int field = 0; field < kLevelHeaderSize; ++field) {
            const auto expected = shown.headerBytes[std::size_t(field)];
            const int written = static_cast<std::uint8_t>(after[header + field]);
            // Only header bytes the panel determined are compared. Grey presence boxes and
            // non-numeric texts are left unchecked.
            if (expected && *expected != written)
                return QStringLiteral("level %1 header byte %2: the panel showed %3, %4 was written")
                    .arg(level)
                    .arg(field)
                    .arg(*expected)
                    .arg(written);
        }
    }
    for (int index = 0; index < kMetatileCount; ++index) {
        const qsizetype entry = kMetatileTable + index * kMetatileEntrySize;
        // Any changed metatile entry must have been written with the editor shown, at the current
        // tile's offset. Each of its quarters must hold the matching `HStsa` value. For instance,
        // with tile 12 and selectors {3,4,5,6}, only the entry at `MetatileOffset(12)` may change,
        // and only to 3,4,5,6.
        if (before.mid(entry, kMetatileEntrySize) == after.mid(entry, kMetatileEntrySize)) continue;
        if (!shown.metatileEditorShown)
            return QStringLiteral("entry %1 written while the metatile editor was hidden").arg(index);
        if (entry != qsizetype(MetatileOffset(shown.currentTile)))
            return QStringLiteral("entry %1 written, the editor showed metatile %2").arg(index).arg(shown.currentTile);
        for (int quarter = 0; quarter < kMetatileEntrySize; ++quarter)
            if (static_cast<std::uint8_t>(after[entry + quarter]) != shown.selectors[std::size_t(quarter)])
                return QStringLiteral("entry %1 quarter %2: the editor showed %3, %4 was written")
                    .arg(index)
                    .arg(quarter)
                    .arg(shown.selectors[std::size_t(quarter)])
                    .arg(static_cast<std::uint8_t>(after[entry + quarter]));
    }
    return {};
}

QTEST_MAIN(RandomActionsTest)
#include "tst_random_actions.moc"
