// The file layer on Linux and macOS: file descriptors, pread and pwrite.
#include "platform/File.h"

#include <cerrno>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mossgrove::platform {

namespace {

// Maps an errno value to the kinds callers act on, keeping the code and strerror's text; any code
// not listed becomes Other.
Error FromErrno(int code) {
    Error error;
    error.code = code;
    error.message = std::strerror(code);
    switch (code) {
    case EACCES:
    case EPERM:
    case EROFS: error.kind = Error::Kind::Denied; break;
    case ENOENT:
    case ENOTDIR: error.kind = Error::Kind::Missing; break;
    case ENOSPC:
#ifdef EDQUOT
    // A quota running out counts as a full disk where the system defines EDQUOT.
    case EDQUOT:
#endif
        error.kind = Error::Kind::DiskFull;
        break;
    default: error.kind = Error::Kind::Other; break;
    }
    return error;
}

Error LastError() { return FromErrno(errno); }

// A directory is reported with EISDIR and its text; anything else that is not regular (a FIFO, a
// device, a socket) with EINVAL. Both have the kind NotAFile, so callers need not look at the
// code.
Error NotARegularFile(const struct stat& info) {
    if (!S_ISDIR(info.st_mode)) return Error{Error::Kind::NotAFile, EINVAL, "Not a regular file"};
    Error error = FromErrno(EISDIR);
    error.kind = Error::Kind::NotAFile;
    return error;
}

// The last byte's offset must fit in off_t, which is signed, so pread and pwrite get a valid
// position for every byte; the subtraction keeps offset + length from overflowing.
bool OffsetFits(std::uint64_t offset, std::size_t length) {
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
    return offset <= kMax && length <= kMax - offset;
}

FileIdentity IdentityFrom(const struct stat& info) {
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// Calls open again when a signal interrupts it; any other failure leaves errno set for the caller
// to read at once.
int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
    int fd = -1;
    do {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

Result<File> File::Open(const std::string& path, Access access) {
    // Only regular files: a directory is no file to edit, and opening a FIFO could block.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return LastError();
    if (!S_ISREG(info.st_mode)) return NotARegularFile(info);
    // O_NONBLOCK keeps open from waiting on a FIFO swapped in after the stat, O_NOCTTY keeps a
    // terminal from becoming the controlling one, and O_CLOEXEC keeps the descriptor out of child
    // processes.
    const int flags = (access == Access::ReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    const int fd = OpenRetrying(path.c_str(), flags);
    if (fd < 0) return LastError();
    // Looked at again through the descriptor, in case the path changed since the stat.
    if (::fstat(fd, &info) != 0) {
        // The error is taken before close, which may change errno.
        const Error error = LastError();
        ::close(fd);
        return error;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return NotARegularFile(info);
    }
    return File(fd);
}

Result<File> File::Create(const std::string& path) {
    // O_EXCL makes the open fail when the name exists, even as a link; the process umask narrows
    // the 0666 mode.
    const int fd = OpenRetrying(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return LastError();
    return File(fd);
}

File::~File() { Close(); }

// The moved-from object is left closed, so its destructor closes nothing.
File::File(File&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

File& File::operator=(File&& other) noexcept {
    // Self-move is skipped; otherwise Close would shut the descriptor about to be kept.
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

bool File::IsOpen() const { return fd_ >= 0; }

void File::Close() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

Result<std::size_t> File::ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes) const {
    if (!IsOpen()) return FromErrno(EBADF);
    // A span that would end beyond what off_t holds is refused before any read.
    if (!OffsetFits(offset, bytes.size())) return FromErrno(EOVERFLOW);
    std::size_t done = 0;
    while (done < bytes.size()) {
        // pread may return fewer bytes than asked for, so the loop asks again for the rest at the
        // advanced offset; the file position is never used or moved.
        const ssize_t got = ::pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return LastError();
        if (got == 0) break;  // the end of the file
        done += static_cast<std::size_t>(got);
    }
    // Fewer than bytes.size() only when a read returned 0.
    return done;
}

Result<void> File::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    if (!IsOpen()) return FromErrno(EBADF);
    // EFBIG is what a write past the largest offset the file can have would report.
    if (!OffsetFits(offset, bytes.size())) return FromErrno(EFBIG);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return LastError();
        if (put == 0) return FromErrno(ENOSPC);  // nothing taken and no errno: what a full disk does
        done += static_cast<std::size_t>(put);
    }
    return {};
}

Result<void> File::Flush() {
    if (!IsOpen()) return FromErrno(EBADF);
#ifdef __APPLE__
    // fsync leaves the bytes in the drive's own cache on macOS; F_FULLFSYNC
    // empties that too. File systems that do not know it get fsync.
    if (::fcntl(fd_, F_FULLFSYNC) == 0) return {};
    // Reached whenever F_FULLFSYNC fails, whatever the reason.
    if (::fsync(fd_) != 0) return LastError();
#else
    // fdatasync puts the data and the metadata needed to read it back, such as the size, on the
    // disk, but may skip times.
    if (::fdatasync(fd_) != 0) return LastError();
#endif
    return {};
}

Result<std::uint64_t> File::Size() const {
    struct stat info {};
    if (!IsOpen()) return FromErrno(EBADF);
    // Asked through the descriptor, so the size follows the open file even after its name is
    // renamed or removed.
    if (::fstat(fd_, &info) != 0) return LastError();
    return static_cast<std::uint64_t>(info.st_size);
}

Result<FileIdentity> File::Identity() const {
    struct stat info {};
    if (!IsOpen()) return FromErrno(EBADF);
    if (::fstat(fd_, &info) != 0) return LastError();
    return IdentityFrom(info);
}

Result<bool> File::TryLock() {
    if (!IsOpen()) return FromErrno(EBADF);
    // A lock of the open file description, as flock gives: never shared with
    // another open of the same file, and gone when the last descriptor closes.
    int locked = -1;
    do {
        locked = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked == 0) return true;
    // Another open file description holds the lock.
    if (errno == EWOULDBLOCK) return false;
    return LastError();
}

Result<FileIdentity> IdentityOf(const std::string& path) {
    struct stat info {};
    // stat follows links, so this is the identity of what a link leads to.
    if (::stat(path.c_str(), &info) != 0) return LastError();
    return IdentityFrom(info);
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

Result<void> RemoveFile(const std::string& path) {
    // unlink refuses directories, so a folder's path fails here.
    if (::unlink(path.c_str()) != 0) return LastError();
    return {};
}

Result<void> SyncFolder(const std::string& path) {
    // O_DIRECTORY makes a path that is not a folder fail instead of being synced as a file.
    const int fd = OpenRetrying(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return LastError();
    // The error is taken before close can change errno.
    if (::fsync(fd) != 0) {
        const Error error = LastError();
        ::close(fd);
        return error;
    }
    ::close(fd);
    return {};
}

}  // namespace mossgrove::platform
