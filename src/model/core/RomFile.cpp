#include "model/core/RomFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mossgrove {

namespace {

std::string Describe(const char* action, RomOffset offset, int error) {
    std::string text = std::string(action) + " at offset 0x";
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string digits;
    do {
        digits.insert(digits.begin(), kHex[offset % 16]);
        offset /= 16;
    } while (offset != 0);
    text += digits + " failed: ";
    text += error == 0 ? "the file ends before that byte" : std::strerror(error);
    return text;
}

}  // namespace

RomFile::~RomFile() { Close(); }

int RomFile::Fault(RomIoOp op) const {
    const long index = callCounts_[static_cast<int>(op)]++;
    return faultHook_ ? faultHook_(op, index) : 0;
}

OpenOutcome RomFile::Open(Access access) {
    if (IsOpen()) return OpenOutcome::AlreadyOpen;
    if (RomPath.empty()) return OpenOutcome::CannotOpen;

    // Only regular files: a directory or a FIFO is not a ROM, and opening a FIFO could block.
    struct stat info {};
    if (::stat(RomPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return OpenOutcome::CannotOpen;

    const int injected = Fault(RomIoOp::Open);
    int fd = -1;
    int error = 0;
    if (injected != 0) {
        error = injected;
    } else {
        fd = ::open(RomPath.c_str(), (access == Access::ReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        error = fd < 0 ? errno : 0;
    }
    if (fd < 0) {
        if (error == EACCES || error == EROFS || error == EPERM) {
            const int probe = ::open(RomPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
            if (probe >= 0) {
                ::close(probe);
                return OpenOutcome::ReadOnly;
            }
        }
        return OpenOutcome::CannotOpen;
    }
    // Re-check what was opened, in case the path changed since the stat.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return OpenOutcome::CannotOpen;
    }
    fd_ = fd;
    openPath_ = RomPath;
    return OpenOutcome::Opened;
}

void RomFile::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
        openPath_.clear();
    }
}

std::uint64_t RomFile::Size() const {
    struct stat info {};
    if (!IsOpen() || ::fstat(fd_, &info) != 0) throw RomError("Reading the ROM's size failed.", errno);
    return static_cast<std::uint64_t>(info.st_size);
}

void RomFile::ReadBytes(RomOffset offset, std::span<std::uint8_t> bytes) const {
    if (!IsOpen()) throw RomError(Describe("Reading", offset, EBADF), EBADF);
    const int injected = Fault(RomIoOp::Read);
    if (injected > 0) throw RomError(Describe("Reading", offset, injected), injected);
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t got = ::pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw RomError(Describe("Reading", offset, errno), errno);
        if (got == 0 || injected == kShortRead) throw RomError(Describe("Reading", offset, 0), 0);
        done += static_cast<std::size_t>(got);
    }
}

std::uint8_t RomFile::ReadByte(RomOffset offset) const {
    std::uint8_t value = 0;
    ReadBytes(offset, std::span(&value, 1));
    return value;
}

void RomFile::WriteByte(RomOffset offset, std::uint8_t value) {
    if (!IsOpen()) throw RomError(Describe("Writing", offset, EBADF), EBADF);
    const int injected = Fault(RomIoOp::Write);
    if (injected > 0) throw RomError(Describe("Writing", offset, injected), injected);
    for (;;) {
        ssize_t put = injected == kShortWrite ? 0 : ::pwrite(fd_, &value, 1, static_cast<off_t>(offset));
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) throw RomError(Describe("Writing", offset, errno), errno);
        if (put == 0) throw RomError(Describe("Writing", offset, ENOSPC), ENOSPC);
        return;
    }
}

void RomFile::Flush() {
    if (!IsOpen()) return;
    const int injected = Fault(RomIoOp::Flush);
    const int error = injected != 0 ? injected : (::fdatasync(fd_) != 0 ? errno : 0);
    if (error != 0) throw RomError(std::string("Saving the ROM to disk failed: ") + std::strerror(error), error);
}

bool HasGameIdentification(const RomFile& rom) {
    for (int i = 0; i < kIdentLength; ++i) {
        std::uint8_t byte = 0;
        try {
            byte = rom.ReadByte(kIdentOffset + static_cast<RomOffset>(i));
        } catch (const RomError& error) {
            if (error.errorNumber() != 0) throw;  // a real I/O error is not a wrong file
            return false;
        }
        if (byte != static_cast<std::uint8_t>(kIdentText[i])) return false;
    }
    return true;
}

}  // namespace mossgrove
