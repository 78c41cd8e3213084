// Start-up cost: the time from process start to the main window's first paint,
// and the peak resident memory, of the editor and of a minimal Qt Widgets
// window (the toolkit's floor), each run several times on the offscreen
// platform. Both programs print the monotonic clock at their first paint when
// MOSSGROVE_EXIT_AFTER_FIRST_PAINT=1 is set, and exit.
//
//   bench_startup [RUNS]

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Run {
    double milliseconds;
    long peakKib;
};

double Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

std::optional<Run> RunOnce(const char* program) {
    int out[2];
    if (pipe(out) != 0) return std::nullopt;
    const double start = Now();
    const pid_t child = fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        // Qt's start-up warnings would only clutter the table.
        if (const int quiet = open("/dev/null", O_WRONLY); quiet >= 0) dup2(quiet, STDERR_FILENO);
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
    close(out[0]);
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    const std::size_t at = text.find("first-paint ");
    if (at == std::string::npos) return std::nullopt;
    const double painted = std::strtod(text.c_str() + at + 12, nullptr);
    return Run{(painted - start) * 1000.0, usage.ru_maxrss};
}

struct Summary {
    double medianMs, minMs;
    long medianKib, maxKib;
};

std::optional<Summary> Measure(const char* name, const char* program, int runs) {
    std::vector<double> times;
    std::vector<long> peaks;
    RunOnce(program);  // warm the file cache; not counted
    for (int i = 0; i < runs; ++i) {
        const std::optional<Run> run = RunOnce(program);
        if (!run) {
            std::fprintf(stderr, "%s: %s did not report a first paint\n", name, program);
            return std::nullopt;
        }
        times.push_back(run->milliseconds);
        peaks.push_back(run->peakKib);
    }
    std::sort(times.begin(), times.end());
    std::sort(peaks.begin(), peaks.end());
    const Summary summary{times[times.size() / 2], times.front(), peaks[peaks.size() / 2], peaks.back()};
    std::printf("%-16s first paint: median %7.1f ms (best %7.1f ms)   peak memory: median %7.1f MiB (max %7.1f MiB)\n",
                name, summary.medianMs, summary.minMs, summary.medianKib / 1024.0, summary.maxKib / 1024.0);
    return summary;
}

}  // namespace

int main(int argc, char* argv[]) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    setenv("MOSSGROVE_EXIT_AFTER_FIRST_PAINT", "1", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::printf("start-up, %d runs each, QT_QPA_PLATFORM=%s\n", runs, std::getenv("QT_QPA_PLATFORM"));
    const auto editor = Measure("mossgrove", MOSSGROVE_BINARY, runs);
    const auto floor = Measure("minimal window", MINIMAL_WINDOW_BINARY, runs);
    if (!editor || !floor) return 1;
    std::printf("ratio mossgrove / minimal window: time %.2f, peak memory %.2f\n", editor->medianMs / floor->medianMs,
                double(editor->medianKib) / double(floor->medianKib));
    return 0;
}
