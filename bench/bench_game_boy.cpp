// The Game Boy view against the bare emulator core on the demo cartridge, in
// one process on the offscreen platform:
//   - the core alone: one frame emulated (Core::RunFrame);
//   - the view: one frame as its timer runs it (the cartridge brought in step
//     with the editor, the frame emulated, turned into the editor's colours and
//     painted at 2x);
//   - F5 to the first frame shown: the copy built and written, the cartridge
//     loaded and started, the window shown and its first frame painted; the
//     first F5 also loads the plugin and mGBA's library.
//
// Run a Release build: bench_game_boy [--benchmark_repetitions=N ...]

#include "app/MainEditor.h"
#include "app/PlayLevel.h"
#include "views/level/LevelPanel.h"
#include "demorom/DemoRom.h"
#include "views/gameboy/GameBoyCoreLoader.h"
#include "views/gameboy/GameBoyWindow.h"
#include "views/widgets/UserDialogs.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

using namespace mossgrove;

struct DemoFile {
    DemoFile() {
        if (!dir.isValid()) std::abort();
        path = dir.filePath(QStringLiteral("demo.gb"));
        demo::WriteDemoRom(path.toStdString());
    }
    QTemporaryDir dir;
    QString path;
};

DemoFile& Demo() {
    static DemoFile file;
    return file;
}

// The editor with the demo ROM open and level 1 read, and the time F5 took
// until its first frame was painted.
struct Editor {
    Editor() {
        editor.Player().SetCopyFolder(copies.path());
        editor.show();
        editor.OpenRomFile(Demo().path);
        editor.Level().ReadLevel(1);  // the panel is empty until a level is read
    }
    // Until the first emulated frame is on the screen: the timer's first tick included.
    double PressF5() {
        QElapsedTimer clock;
        clock.start();
        editor.findChild<QAction*>(QStringLiteral("mnuPlayLevel"))->trigger();
        gameboy::GameBoyWindow* window = editor.Player().GameBoy();
        if (!window) std::abort();
        QEventLoop wait;
        const auto shown = QObject::connect(window, &gameboy::GameBoyWindow::frameShown, &wait, &QEventLoop::quit);
        QTimer::singleShot(5000, &wait, &QEventLoop::quit);
        wait.exec();
        QObject::disconnect(shown);
        window->Screen()->repaint();
        return clock.nsecsElapsed() * 1e-9;
    }
    QtUserDialogs dialogs;
    MainEditor editor{dialogs};
    QTemporaryDir copies;
};

void BM_CoreFrame(benchmark::State& state) {
    QString error;
    std::unique_ptr<gameboy::Core> core = gameboy::CreateCore(error);
    if (!core || !core->LoadRom(Demo().path, error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    for (auto _ : state) core->RunFrame();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CoreFrame)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_ViewFrame(benchmark::State& state) {
    Editor editor;
    editor.PressF5();
    gameboy::GameBoyWindow* window = editor.editor.Player().GameBoy();
    window->SetPaused(true);  // the bench runs the frames, not the timer
    for (auto _ : state) {
        window->RunFrames(1);
        window->Screen()->repaint();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ViewFrame)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_F5ToFirstFrame(benchmark::State& state) {
    Editor editor;
    for (auto _ : state) state.SetIterationTime(editor.PressF5());
}
BENCHMARK(BM_F5ToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

class BestReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
                const std::string name = run.benchmark_name();
                const double each = run.GetAdjustedRealTime();
                if (!best.count(name) || each < best[name]) best[name] = each;
            }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> best;
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);  // the editor's settings stay apart from the user's
    QApplication app(argc, argv);

    // The first F5 of the process: the plugin and mGBA's library are loaded too.
    double firstF5 = 0;
    {
        Editor editor;
        firstF5 = editor.PressF5() * 1e3;
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    BestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto best = [&](const std::string& prefix) {
        for (const auto& [name, time] : reporter.best)
            if (name.rfind(prefix, 0) == 0) return time;
        return -1.0;
    };
    const double core = best("BM_CoreFrame"), view = best("BM_ViewFrame");
    std::printf("\n%-44s %10s\n", "Game Boy view, demo cartridge", "value");
    std::printf("%-44s %10.3f\n", "core alone, ms a frame", core / 1e3);
    std::printf("%-44s %10.3f\n", "view, ms a frame (sync, colours, paint)", view / 1e3);
    std::printf("%-44s %10.2f\n", "view / core time a frame", core > 0 ? view / core : -1.0);
    std::printf("%-44s %10.0f\n", "view, frames a second possible", view > 0 ? 1e6 / view : -1.0);
    std::printf("%-44s %10.2f\n", "first F5 to first frame, ms", firstF5);
    std::printf("%-44s %10.2f\n", "later F5 to first frame (fastest), ms", best("BM_F5ToFirstFrame"));
    return 0;
}
