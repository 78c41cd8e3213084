// What the rollback journal costs:
//   - a write of every level's map and header, every metatile entry and every
//     tile pattern (12,516 bytes, one byte per access, then a flush), all or
//     nothing with the journal (written in one piece, flushed with its folder,
//     removed, the folder flushed again) against the same write without it;
//   - the same write through the session's door, as the window and the
//     command line make it (the file checked, the journal, the seen digest);
//   - opening the ROM with no journal, against opening it with the journal of
//     that write cut short half-way, whose bytes are put back first.
//
// Run a Release build, on the disk the ROMs live on (TMPDIR):
//   bench_rom_journal [--benchmark_repetitions=N ...]

#include "BestReporter.h"
#include "demorom/DemoRom.h"
#include "model/core/RomJournal.h"
#include "model/core/RomSession.h"
#include "model/core/RomWrite.h"
#include "support/WholeRomWrite.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace mossgrove;

struct Fixture {
    Fixture() {
        if (!dir.isValid()) std::abort();
        rom = dir.filePath("demo.gb");
        demo::WriteDemoRom(rom.toStdString());
    }
    QTemporaryDir dir;
    QString rom;
};

Fixture& Demo() {
    static Fixture fixture;
    return fixture;
}

std::vector<RomRange> Ranges(const std::vector<RomChange>& changes) {
    std::vector<RomRange> ranges;
    for (const RomChange& change : changes) ranges.push_back({change.offset, change.after.size()});
    return ranges;
}

void WriteBytes(RomFile& rom, const std::vector<RomChange>& changes) {
    for (const RomChange& change : changes)
        for (std::size_t i = 0; i < change.after.size(); ++i)
            rom.WriteByte(change.offset + static_cast<RomOffset>(i), change.after[i]);
}

// Each round writes the other value into every byte, so every round writes all of them.
void WriteAll(benchmark::State& state, bool journal) {
    RomFile rom;
    rom.RomPath = Demo().rom.toStdString();
    if (rom.Open() != OpenOutcome::Opened) std::abort();
    for (auto _ : state) {
        const std::vector<RomChange> changes = test::EveryLevelMetatileAndPattern(rom);
        RomJournal kept(Demo().rom, Demo().dir.filePath("data"));
        WriteAllOrNothing(rom, Ranges(changes), [&] { WriteBytes(rom, changes); }, nullptr, journal ? &kept : nullptr);
    }
    state.counters["bytes"] = static_cast<double>(test::ByteCount(test::EveryLevelMetatileAndPattern(rom)));
}

void BM_WriteEverythingWithoutJournal(benchmark::State& state) { WriteAll(state, false); }
BENCHMARK(BM_WriteEverythingWithoutJournal)->Unit(benchmark::kMillisecond);

void BM_WriteEverythingWithJournal(benchmark::State& state) { WriteAll(state, true); }
BENCHMARK(BM_WriteEverythingWithJournal)->Unit(benchmark::kMillisecond);

void BM_WriteEverythingThroughTheSession(benchmark::State& state) {
    RomSession session;
    session.SetDataFolder(Demo().dir.filePath("data"));
    if (session.Open(Demo().rom).outcome != SessionOpen::Opened) std::abort();
    for (auto _ : state) {
        std::vector<RomChange> changes = test::EveryLevelMetatileAndPattern(session.File());
        if (!session.Apply(changes).ok()) state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_WriteEverythingThroughTheSession)->Unit(benchmark::kMillisecond);

void OpenAndClose(benchmark::State& state, bool cutShort) {
    RomSession session;
    session.SetDataFolder(Demo().dir.filePath("data"));
    for (auto _ : state) {
        if (cutShort) {
            state.PauseTiming();
            // The write of everything, killed half-way: its journal, and half its bytes in the ROM.
            RomFile rom;
            rom.RomPath = Demo().rom.toStdString();
            if (rom.Open() != OpenOutcome::Opened) std::abort();
            const std::vector<RomChange> changes = test::EveryLevelMetatileAndPattern(rom);
            std::vector<std::vector<std::uint8_t>> before;
            for (const RomChange& change : changes) {
                before.emplace_back(change.after.size());
                rom.ReadBytes(change.offset, before.back());
            }
            RomJournal journal(Demo().rom, Demo().dir.filePath("data"));
            journal.Keep(rom, Ranges(changes), before);
            WriteBytes(rom, {changes[0], changes[1]});
            state.ResumeTiming();
        }
        const SessionOpenResult opened = session.Open(Demo().rom);
        if (opened.outcome != SessionOpen::Opened || opened.journals.size() != (cutShort ? 1u : 0u))
            state.SkipWithError("open failed");
        session.Close();
    }
}

void BM_OpenWithoutJournal(benchmark::State& state) { OpenAndClose(state, false); }
BENCHMARK(BM_OpenWithoutJournal)->Unit(benchmark::kMillisecond);

void BM_OpenWithJournalToRollBack(benchmark::State& state) { OpenAndClose(state, true); }
BENCHMARK(BM_OpenWithJournalToRollBack)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    BestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ratio = [&](const char* a, const char* b) {
        const auto x = reporter.best.find(a);
        const auto y = reporter.best.find(b);
        if (x != reporter.best.end() && y != reporter.best.end() && y->second > 0)
            std::printf("%s / %s: %.2f\n", a, b, x->second / y->second);
    };
    ratio("BM_WriteEverythingWithJournal", "BM_WriteEverythingWithoutJournal");
    ratio("BM_OpenWithJournalToRollBack", "BM_OpenWithoutJournal");
    benchmark::Shutdown();
    return 0;
}
