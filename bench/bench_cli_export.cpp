// How long the command line takes to export all 86 levels, against the floor of
// doing the same work from bytes already in memory:
//   - "export ROM --output all.png" (the overview) and "--output all.json",
//     run in-process exactly as the binary runs them, file writes included;
//   - the 86 level pictures, each encoded as PNG, from the open ROM file;
//   - the floor: the same 1,024 tile patterns decoded from memory into the
//     strip and the 86 pictures composed from it, and the JSON built from
//     in-memory records.
//
// Run a Release build: bench_cli_export [--benchmark_repetitions=N ...]

#include "BestReporter.h"
#include "cli/CommandLine.h"
#include "cli/LevelExport.h"
#include "demorom/DemoRom.h"
#include "model/canvas/LevelRenderer.h"
#include "model/core/RomLayout.h"
#include "model/core/RomSession.h"
#include "model/exchange/LevelJson.h"
#include "model/graphics/TileGraphics.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace mossgrove;

struct Fixture {
    Fixture() {
        if (!dir.isValid()) std::abort();
        rom = dir.filePath("demo.gb");
        demo::WriteDemoRom(rom.toStdString());
        bytes = demo::BuildDemoRom();
    }
    QTemporaryDir dir;
    QString rom;
    std::vector<std::uint8_t> bytes;
};

Fixture& Demo() {
    static Fixture fixture;
    return fixture;
}

void RunExport(benchmark::State& state, const QString& output) {
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    cli::Context context{outStream, errStream, Demo().dir.filePath("data"), {}};
    const QStringList arguments = {"export", Demo().rom, "--output", Demo().dir.filePath(output)};
    for (auto _ : state) {
        if (cli::Run(arguments, context) != cli::kExitSuccess) state.SkipWithError("export failed");
    }
}

void BM_ExportCommandOverviewPng(benchmark::State& state) { RunExport(state, "all.png"); }
BENCHMARK(BM_ExportCommandOverviewPng)->Unit(benchmark::kMillisecond);

void BM_ExportCommandJson(benchmark::State& state) { RunExport(state, "all.json"); }
BENCHMARK(BM_ExportCommandJson)->Unit(benchmark::kMillisecond);

// The 86 single-level pictures as PNG bytes, from the ROM file (opened once).
void BM_EachLevelPngFromRom(benchmark::State& state) {
    RomSession session;
    if (session.Open(Demo().rom, RomFile::Access::ReadOnly).outcome != SessionOpen::Opened) std::abort();
    for (auto _ : state) {
        TileGraphics graphics(session.File());
        cli::LoadGraphics(graphics);
        for (int level = 1; level <= kLevelCount; ++level)
            benchmark::DoNotOptimize(cli::EncodePng(cli::LevelPicture(graphics, session.File(), level, true, 1)));
    }
}
BENCHMARK(BM_EachLevelPngFromRom)->Unit(benchmark::kMillisecond);

// The floor for the pictures: patterns decoded from memory into the strip, then
// the 86 maps composed from it; no sprites, no PNG, no file.
void BM_DecodeAndComposeFromMemory(benchmark::State& state) {
    const std::vector<std::uint8_t>& rom = Demo().bytes;
    QImage picTile(16, 16, QImage::Format_RGB32);
    QImage strip(kFullStripWidth, kCellSize, QImage::Format_RGB32);
    QImage picture(kLevelPictureWidth, kLevelPictureHeight, QImage::Format_RGB32);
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
        for (int level = 1; level <= kLevelCount; ++level) {
            const std::uint8_t* map = rom.data() + LevelMapOffset(kLevelMapTable, level);
            for (int cell = 0; cell < kLevelMapSize; ++cell)
                CopyCell(strip, map[cell], picture, QPoint(cell % kLevelColumns * kCellSize, cell / kLevelColumns * kCellSize),
                         kTileStripBackground);
            benchmark::DoNotOptimize(picture.constBits());
        }
    }
}
BENCHMARK(BM_DecodeAndComposeFromMemory)->Unit(benchmark::kMillisecond);

// The floor for the JSON: the same records taken from memory, then the same text.
void BM_JsonFromMemory(benchmark::State& state) {
    const std::vector<std::uint8_t>& rom = Demo().bytes;
    for (auto _ : state) {
        std::vector<exchange::LevelRecord> levels(kLevelCount);
        for (int level = 1; level <= kLevelCount; ++level) {
            exchange::LevelRecord& record = levels[static_cast<std::size_t>(level - 1)];
            record.level = level;
            const auto* map = rom.data() + LevelMapOffset(kLevelMapTable, level);
            const auto* header = rom.data() + LevelHeaderOffset(kLevelHeaderTable, level);
            std::copy(map, map + kLevelMapSize, record.map.begin());
            std::copy(header, header + kLevelHeaderSize, record.header.begin());
        }
        benchmark::DoNotOptimize(exchange::LevelsToJson(levels));
    }
}
BENCHMARK(BM_JsonFromMemory)->Unit(benchmark::kMillisecond);


}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");  // the overview's numbers need fonts
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    BestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto ms = [&](const char* name) {
        const auto it = reporter.best.find(name);
        return it == reporter.best.end() ? -1.0 : it->second * 1e3;
    };
    std::printf("\n%-44s %10s\n", "all 86 levels (fastest, real time)", "ms");
    std::printf("%-44s %10.2f\n", "export --output all.png (overview)", ms("BM_ExportCommandOverviewPng"));
    std::printf("%-44s %10.2f\n", "86 level PNGs from the ROM file", ms("BM_EachLevelPngFromRom"));
    std::printf("%-44s %10.2f\n", "floor: decode and compose from memory", ms("BM_DecodeAndComposeFromMemory"));
    std::printf("%-44s %10.2f\n", "export --output all.json", ms("BM_ExportCommandJson"));
    std::printf("%-44s %10.2f\n", "floor: JSON from memory", ms("BM_JsonFromMemory"));
    return 0;
}
