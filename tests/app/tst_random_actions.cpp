// A few thousand random but valid user actions on the real main window, from a
// fixed seed, on a copy of the demo ROM. Nothing may crash, and no byte of the
// ROM outside the level maps, the level headers and the metatile table may change.
//   MOSSGROVE_SEED=n and MOSSGROVE_ACTIONS=n replay or lengthen a run.

#include "support/TestSupport.h"

#include "app/UndoActions.h"
#include "model/core/RomLayout.h"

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

std::uint64_t EnvNumber(const char* name, std::uint64_t fallback) {
    bool ok = false;
    const std::uint64_t value = qEnvironmentVariable(name).toULongLong(&ok);
    return ok ? value : fallback;
}

// Answers every question at random, from the run's own generator.
class RandomDialogs : public ScriptedDialogs {
public:
    explicit RandomDialogs(std::mt19937_64& random) : random_(random) {}
    QStringList paths;

    bool AskYesNo(QWidget* parent, const QString& text, const QString& title) override {
        ScriptedDialogs::AskYesNo(parent, text, title);
        return random_() % 2 == 0;
    }
    std::optional<FileChoice> ChooseOpenFile(QWidget*, const FileRequest&) override {
        const auto pick = random_() % (paths.size() + 1);
        if (pick == static_cast<std::uint64_t>(paths.size())) return std::nullopt;
        FileChoice choice;
        choice.path = paths[static_cast<qsizetype>(pick)];
        return choice;
    }

private:
    std::mt19937_64& random_;
};

bool Editable(qsizetype offset) {
    const auto inside = [offset](RomOffset first, RomOffset last) { return offset >= first && offset <= last; };
    return inside(kLevelMapTable, kLevelMapTable + kLevelCount * kLevelMapSize - 1) ||
           inside(kLevelHeaderTable, kLevelHeaderTable + kLevelCount * kLevelHeaderSize - 1) ||
           inside(kMetatileTable, kMetatileTable + kMetatileCount * kMetatileEntrySize - 1);
}

}  // namespace

class RandomActionsTest : public QObject {
    Q_OBJECT
private slots:
    void randomActionsKeepTheRomSafe();

private:
    template <typename T>
    T* Pick(const QStringList& names) {
        return editor_->findChild<T*>(names[static_cast<qsizetype>(random_() % names.size())]);
    }
    QPoint RandomPoint(QWidget* widget, int margin = 0) {
        const int w = widget->width() + 2 * margin, h = widget->height() + 2 * margin;
        return QPoint(static_cast<int>(random_() % w) - margin, static_cast<int>(random_() % h) - margin);
    }
    void Act(int action);

    std::mt19937_64 random_;
    MainEditor* editor_ = nullptr;
    int historyMoves_ = 0;
};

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
        QTest::mouseClick(button, Qt::LeftButton, {}, RandomPoint(button));
        break;
    }
    case 3: {
        auto* box = Pick<QCheckBox>(boxes);
        QTest::mouseClick(box, random_() % 3 == 0 ? Qt::RightButton : Qt::LeftButton, {}, QPoint(5, 5));
        break;
    }
    case 4: case 5: {
        auto* bar = Pick<QScrollBar>(bars);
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
    case 6: case 7: {  // a stroke on the canvas, possibly leaving it
        QWidget* canvas = editor_->findChild<QWidget*>("PicEditor");
        const Qt::MouseButton button = random_() % 4 == 0 ? Qt::RightButton : Qt::LeftButton;
        QTest::mousePress(canvas, button, {}, RandomPoint(canvas));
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
        box->setFocus();
        if (random_() % 2) box->selectAll();
        static const char kKeys[] = "0123456789012345678901234567890123456789 .-e+x";
        for (int i = static_cast<int>(random_() % 4); i >= 0; --i)
            QTest::keyClick(box, kKeys[random_() % (sizeof(kKeys) - 1)]);
        if (random_() % 4 == 0) QTest::keyClick(box, Qt::Key_Backspace);
        break;
    }
    case 11: {
        auto* list = Pick<QComboBox>(lists);
        list->setFocus();
        QTest::keyClick(list, random_() % 2 ? Qt::Key_Down : Qt::Key_Up);
        break;
    }
    case 12: {
        QAction* item = editor_->findChild<QAction*>(menus[static_cast<qsizetype>(random_() % menus.size())]);
        if (item->isEnabled()) item->trigger();
        if (!editor_->isVisible()) editor_->show();  // a confirmed Exit: start over on the same window
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window != editor_ && window->isVisible()) window->close();
        break;
    }
    case 13: {  // undo, redo, or a row of the history window
        auto* undo = editor_->findChild<UndoActions*>();
        const int indexBefore = editor_->Model().UndoStack().index();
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

    RandomDialogs dialogs(random_);
    TempRom rom;
    QTemporaryDir elsewhere;
    dialogs.paths = {rom.Path(), rom.Path(), rom.Path(), elsewhere.filePath("missing.gb"), elsewhere.path()};
    MainEditor editor(dialogs);
    editor_ = &editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    dialogs.fileAnswers.clear();
    editor.OpenRom();

    for (int i = 0; i < actions; ++i) {
        Act(static_cast<int>(random_() % 14));
        if (i % 50 == 0) QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();

    // The run must have reached the commands that write, or it proves nothing.
    const QString log = editor.ActivityLog();
    QVERIFY2(log.count(QStringLiteral("B72 ")) >= 5, qPrintable(replay));
    QVERIFY2(log.count(QStringLiteral("Reading level from address")) >= 5, qPrintable(replay));
    QVERIFY2(historyMoves_ >= 5, qPrintable(replay));
    QVERIFY2(rom.Bytes() != rom.Original(), qPrintable(replay));

    const QByteArray before = rom.Original();
    const QByteArray after = rom.Bytes();
    QVERIFY2(after.size() == before.size(), qPrintable(replay));
    for (qsizetype offset = 0; offset < before.size(); ++offset) {
        if (Editable(offset) || before[offset] == after[offset]) continue;
        QFAIL(qPrintable(QStringLiteral("byte 0x%1 changed; %2").arg(offset, 0, 16).arg(replay)));
    }
    editor_ = nullptr;
}

QTEST_MAIN(RandomActionsTest)
#include "tst_random_actions.moc"
