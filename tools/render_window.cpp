// Renders the main window with the demo ROM open and a level loaded to a PNG,
// for the README. Runs on the offscreen platform; no display needed.
//   render_window OUT.png [LEVEL] [--advanced]
// The README's picture is `render_window docs/screenshot.png 1 --advanced`.
// With --advanced the metatile editor shows the bird metatile loaded.

#include "demorom/DemoRom.h"
#include "views/canvas/TileSelector.h"
#include "views/level/LevelPanel.h"
#include "views/metatile/MetatileEditor.h"
#include "app/MainEditor.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>

namespace {

// Answers the file dialog with the demo ROM and says nothing else.
class DemoDialogs final : public mossgrove::UserDialogs {
public:
    explicit DemoDialogs(QString path) : path_(std::move(path)) {}
    void ShowMessage(QWidget*, const QString& text, const QString&, mossgrove::MessageIcon) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    bool AskYesNo(QWidget*, const QString&, const QString&) override { return true; }
    std::optional<mossgrove::FileChoice> ChooseOpenFile(QWidget*, const mossgrove::FileRequest&) override {
        mossgrove::FileChoice choice;
        choice.path = path_;
        return choice;
    }
    std::optional<mossgrove::FileChoice> ChooseSaveFile(QWidget*, const mossgrove::FileRequest&) override {
        return std::nullopt;
    }

private:
    QString path_;
};

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: render_window OUT.png [LEVEL] [--advanced]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int level = argc > 2 && std::strcmp(argv[2], "--advanced") != 0 ? std::atoi(argv[2]) : 1;
    bool advanced = false;
    for (int i = 2; i < argc; ++i) advanced = advanced || std::strcmp(argv[i], "--advanced") == 0;

    QTemporaryDir dir;
    const QString romPath = dir.filePath(QStringLiteral("demo.gb"));
    mossgrove::demo::WriteDemoRom(romPath.toStdString());

    DemoDialogs dialogs(romPath);
    mossgrove::MainEditor editor(dialogs);
    if (advanced) editor.mnuDbgView_Click();
    editor.show();
    editor.OpenRom();
    editor.Level().HScroll1->setValue(level);
    editor.Level().CMDlvlread->click();
    if (advanced) {
        editor.Tiles().ManualTileNo->setValue(mossgrove::demo::metatile::kWoodstock);
        editor.Metatiles().CMDTsaEdit->click();
    }
    QApplication::processEvents();
    if (!editor.grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
