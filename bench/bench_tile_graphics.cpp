// How long Reload GFX takes to render the 256 metatiles from the ROM file,
// against the floor: decoding the same 1,024 patterns from bytes already in
// memory into the same images. Prints both times and their ratio.
//
// Run a Release build: bench_tile_graphics [--benchmark_repetitions=N ...]

#include "model/EditorModel.h"
#include "model/core/RomFile.h"
#include "model/core/RomLayout.h"
#include "demorom/DemoRom.h"
#include "model/graphics/TileGraphics.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace mossgrove;

// The demo ROM in a temporary file for the whole run.
struct DemoRomFile {
    DemoRomFile() {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench-rom-XXXXXX").string();
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) std::abort();
        ::close(fd);
        path = pattern;
        demo::WriteDemoRom(path);
        rom.RomPath = path;
        if (rom.Open() != OpenOutcome::Opened) std::abort();
        bytes = demo::BuildDemoRom();
    }
    ~DemoRomFile() {
        rom.Close();
        std::filesystem::remove(path);
    }

    std::string path;
    RomFile rom;
    std::vector<std::uint8_t> bytes;
};

DemoRomFile& Demo() {
    static DemoRomFile demo;
    return demo;
}

// What Reload GFX does to the strip: every metatile entry and pattern read from the file.
void BM_RenderStripFromRom(benchmark::State& state) {
    TileGraphics graphics(Demo().rom);
    std::array<std::uint8_t, 4> quadTiles{};
    for (auto _ : state) {
        graphics.RenderStrip(quadTiles);
        benchmark::DoNotOptimize(graphics.TileStrip.constBits());
    }
}
BENCHMARK(BM_RenderStripFromRom)->Unit(benchmark::kMicrosecond);

// Reload GFX as the menu item runs it: the editor's model with the ROM opened,
// its progress texts dropped, the strip at full width and the palette asked for.
void BM_ReloadGraphics(benchmark::State& state) {
    SilentActivity activity;
    EditorModel model(activity);
    model.Reset();
    if (model.OpenRom(QString::fromStdString(Demo().path)).outcome != SessionOpen::Opened) std::abort();
    for (auto _ : state) {
        if (!model.ReloadGraphics().ok()) std::abort();
        benchmark::DoNotOptimize(model.Graphics().TileStrip.constBits());
    }
}
BENCHMARK(BM_ReloadGraphics)->Unit(benchmark::kMicrosecond);

// The floor: the same entries and patterns, taken from memory, decoded into a
// 16x16 scratch image and copied into a 4096x16 strip.
void BM_DecodeFromMemory(benchmark::State& state) {
    const std::vector<std::uint8_t>& rom = Demo().bytes;
    QImage picTile(16, 16, QImage::Format_RGB32);
    QImage strip(kFullStripWidth, kCellSize, QImage::Format_RGB32);
    strip.fill(kTileStripBackground);
    for (auto _ : state) {
        for (int m = 0; m < kMetatileCount; ++m) {
            const std::uint8_t* entry = rom.data() + MetatileOffset(m);
            for (int q = 0; q < 4; ++q) {
                const std::uint8_t* pattern = rom.data() + PatternOffset(entry[q]);
                for (int y = 0; y < 8; ++y) {
                    auto* line = reinterpret_cast<QRgb*>(picTile.scanLine(q / 2 * 8 + y)) + q % 2 * 8;
                    for (int x = 0; x < 8; ++x) line[x] = PaletteColor(PatternPixel(pattern[2 * y], pattern[2 * y + 1], x));
                }
            }
            CopyCell(picTile, 0, strip, QPoint(m * kCellSize, 0), kTileStripBackground);
        }
        benchmark::DoNotOptimize(strip.constBits());
    }
}
BENCHMARK(BM_DecodeFromMemory)->Unit(benchmark::kMicrosecond);

struct Seconds {
    double real;
    double cpu;  // includes the time the system spends on the reads
};

// Shows the usual table and keeps each benchmark's fastest times per render.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
            const double n = static_cast<double>(run.iterations);
            const Seconds time{run.real_accumulated_time / n, run.cpu_accumulated_time / n};
            auto [it, added] = best.try_emplace(run.run_name.function_name, time);
            if (!added) {
                it->second.real = std::min(it->second.real, time.real);
                it->second.cpu = std::min(it->second.cpu, time.cpu);
            }
        }
    }

    std::map<std::string, Seconds> best;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto rom = reporter.best.find("BM_RenderStripFromRom");
    const auto floor = reporter.best.find("BM_DecodeFromMemory");
    if (rom == reporter.best.end() || floor == reporter.best.end()) return 0;  // filtered out
    const Seconds& r = rom->second;
    const Seconds& f = floor->second;
    std::printf("\n%-26s %10s %10s\n", "per render (fastest)", "real", "CPU");
    std::printf("%-26s %8.1f us %8.1f us\n", "render from the ROM file", r.real * 1e6, r.cpu * 1e6);
    std::printf("%-26s %8.1f us %8.1f us\n", "decode from memory", f.real * 1e6, f.cpu * 1e6);
    std::printf("%-26s %9.2fx %9.2fx\n", "ratio", r.real / f.real, r.cpu / f.cpu);
    return 0;
}
