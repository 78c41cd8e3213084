#pragma once
// Caps the size of every file this process writes, as a quota or `ulimit -f`
// does (POSIX only): a write that crosses the cap is cut short at it, the
// next one fails with EFBIG. The signal that would end the process is
// ignored meanwhile; both are put back when the cap goes, so print nothing
// to a file while it holds.

#include <csignal>

#include <sys/resource.h>

namespace mossgrove::test {

class FileSizeCap {
public:
    explicit FileSizeCap(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit capped = saved_;
        capped.rlim_cur = bytes;
        savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        applied_ = ::setrlimit(RLIMIT_FSIZE, &capped) == 0;
    }
    ~FileSizeCap() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, savedHandler_);
    }
    FileSizeCap(const FileSizeCap&) = delete;
    FileSizeCap& operator=(const FileSizeCap&) = delete;

    bool Applied() const { return applied_; }

private:
    rlimit saved_{};
    void (*savedHandler_)(int) = SIG_DFL;
    bool applied_ = false;
};

}  // namespace mossgrove::test
