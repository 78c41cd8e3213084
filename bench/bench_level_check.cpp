// How long the level check of all 86 levels takes, against reading them:
//   - "check ROM" and "export ROM --output all.json", run in-process exactly
//     as the binary runs them (the JSON export reads the same 86 maps and
//     headers and writes them out), and the ratio of the two;
//   - inside the model, with the ROM open: the 86 levels read and checked,
//     against the same levels only read;
//   - the rules alone on levels already in memory.
//
// Run a Release build: bench_level_check [--benchmark_repetitions=N ...]

#include "BestReporter.h"
#include "cli/CommandLine.h"
#include "demorom/DemoRom.h"
#include "model/core/RomLayout.h"
#include "model/core/RomSession.h"
#include "model/rules/LevelCheck.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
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

void RunCommand(benchmark::State& state, const QStringList& arguments, int expected) {
    for (auto _ : state) {
        QString out, err;
        QTextStream outStream(&out), errStream(&err);
        cli::Context context{outStream, errStream, Demo().dir.filePath("data"), {}};
        if (cli::Run(arguments, context) != expected) state.SkipWithError("the command failed");
        benchmark::DoNotOptimize(out.size());
    }
}

// The demo ROM's level 2 has an error on purpose: status 1.
void BM_CheckCommand(benchmark::State& state) { RunCommand(state, {"check", Demo().rom}, cli::kExitFailure); }
BENCHMARK(BM_CheckCommand)->Unit(benchmark::kMillisecond);

void BM_CheckCommandJson(benchmark::State& state) { RunCommand(state, {"check", Demo().rom, "--json"}, cli::kExitFailure); }
BENCHMARK(BM_CheckCommandJson)->Unit(benchmark::kMillisecond);

void BM_ExportCommandJson(benchmark::State& state) {
    RunCommand(state, {"export", Demo().rom, "--output", Demo().dir.filePath("all.json")}, cli::kExitSuccess);
}
BENCHMARK(BM_ExportCommandJson)->Unit(benchmark::kMillisecond);

RomSession& OpenDemo() {
    static RomSession session;
    if (!session.IsOpen() && session.Open(Demo().rom, RomFile::Access::ReadOnly).outcome != SessionOpen::Opened)
        std::abort();
    return session;
}

void BM_ReadAndCheckOpenRom(benchmark::State& state) {
    const RomFile& rom = OpenDemo().File();
    const std::vector<int> levels = AllLevels();
    for (auto _ : state) benchmark::DoNotOptimize(CheckStoredLevels(rom, kLevelMapTable, kLevelHeaderTable, levels));
}
BENCHMARK(BM_ReadAndCheckOpenRom)->Unit(benchmark::kMillisecond);

void BM_ReadOpenRom(benchmark::State& state) {
    const RomFile& rom = OpenDemo().File();
    for (auto _ : state) {
        for (int level = 1; level <= kLevelCount; ++level) {
            benchmark::DoNotOptimize(ReadLevelMap(rom, kLevelMapTable, level));
            benchmark::DoNotOptimize(ReadLevelHeader(rom, kLevelHeaderTable, level));
        }
    }
}
BENCHMARK(BM_ReadOpenRom)->Unit(benchmark::kMillisecond);

// The rules alone: 86 levels already in memory.
void BM_RulesFromMemory(benchmark::State& state) {
    std::vector<std::pair<LevelMap, LevelHeader>> levels(kLevelCount);
    for (int level = 1; level <= kLevelCount; ++level) {
        auto& [map, header] = levels[static_cast<std::size_t>(level - 1)];
        const auto* stored = Demo().bytes.data() + LevelMapOffset(kLevelMapTable, level);
        std::copy(stored, stored + kLevelMapSize, map.begin());
        const auto* bytes = Demo().bytes.data() + LevelHeaderOffset(kLevelHeaderTable, level);
        std::copy(bytes, bytes + kLevelHeaderSize, header.bytes.begin());
    }
    for (auto _ : state)
        for (int level = 1; level <= kLevelCount; ++level) {
            const auto& [map, header] = levels[static_cast<std::size_t>(level - 1)];
            benchmark::DoNotOptimize(CheckLevel(map, header, level));
        }
}
BENCHMARK(BM_RulesFromMemory)->Unit(benchmark::kMicrosecond);


}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);  // as the command line runs check and a JSON export
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    BestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto ms = [&](const char* name) {
        const auto it = reporter.best.find(name);
        return it == reporter.best.end() ? -1.0 : it->second * 1e3;
    };
    std::printf("\n%-48s %10s\n", "all 86 levels (fastest, real time)", "ms");
    std::printf("%-48s %10.3f\n", "check ROM", ms("BM_CheckCommand"));
    std::printf("%-48s %10.3f\n", "check ROM --json", ms("BM_CheckCommandJson"));
    std::printf("%-48s %10.3f\n", "export ROM --output all.json", ms("BM_ExportCommandJson"));
    std::printf("%-48s %10.3f\n", "read and check, ROM open", ms("BM_ReadAndCheckOpenRom"));
    std::printf("%-48s %10.3f\n", "read only, ROM open", ms("BM_ReadOpenRom"));
    std::printf("%-48s %10.3f\n", "the rules alone, levels in memory", ms("BM_RulesFromMemory"));
    if (ms("BM_CheckCommand") > 0 && ms("BM_ExportCommandJson") > 0)
        std::printf("\ncheck / JSON export: %.2f\n", ms("BM_CheckCommand") / ms("BM_ExportCommandJson"));
    return 0;
}
