#pragma once
// The few file calls the editor makes to the operating system, behind one
// interface with no Qt: positioned reads and writes on an open file, putting
// written bytes on the disk, the size and identity of a file, removing a file
// and a flush of a folder. PosixFile.cpp serves Linux and macOS, Win32File.cpp
// Windows; nothing else in src/ calls the system's file functions.
//
// Paths are UTF-8 (on Windows they become UTF-16 for the wide functions).
// A failure comes back as a value holding the system's own error code and
// its text; nothing here throws.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>

namespace mossgrove::platform {

struct Error {
    // What callers act on, the same on every system; the code says the rest.
    enum class Kind {
        Denied,    // no right to the file, or its file system is read-only
        Missing,   // no file or folder by that name
        NotAFile,  // there is something by that name, but not a regular file
        DiskFull,
        Other,
    };
    Kind kind = Kind::Other;
    int code = 0;         // errno on POSIX, GetLastError() on Windows; never 0
    std::string message;  // the system's text for the code
};

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    // Only when ok().
    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    // Only when not ok().
    const Error& error() const { return std::get<1>(state_); }

private:
    std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)) {}

    bool ok() const { return !error_; }
    const Error& error() const { return *error_; }

private:
    std::optional<Error> error_;
};

// Which file a path or a handle leads to: two handles to the same file have
// the same identity, and a file put in place of another under its name has a
// new one.
struct FileIdentity {
    std::uint64_t volume = 0;  // device on POSIX, volume serial number on Windows
    std::uint64_t file = 0;    // inode on POSIX, file index on Windows
    bool operator==(const FileIdentity&) const = default;
};

class File {
public:
    enum class Access { ReadOnly, ReadWrite };

    // Opens an existing regular file; never creates one, and never blocks on
    // a FIFO or a device. Other programs may read, write, rename and delete
    // the file while it is open.
    static Result<File> Open(const std::string& path, Access access);
    // Creates a new file for reading and writing; fails when the name is taken.
    static Result<File> Create(const std::string& path);

    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool IsOpen() const;
    void Close();

    // Reads up to bytes.size() bytes at `offset`; fewer only where the file
    // ends, 0 at or past its end.
    Result<std::size_t> ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes) const;
    // Writes all of `bytes` at `offset`, or fails; a system that takes none of
    // them without saying why is reported as a full disk.
    Result<void> WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    // Returns once the system has put the written bytes on the disk.
    Result<void> Flush();
    Result<std::uint64_t> Size() const;
    Result<FileIdentity> Identity() const;
    // Takes an exclusive lock on the whole file for this handle, without
    // waiting: false when another handle (of this or another process) holds
    // one. The lock goes with the handle, also when its process dies. Other
    // handles may still read and write (on Windows they may not read).
    Result<bool> TryLock();

private:
#ifdef _WIN32
    explicit File(void* handle, bool writable) : handle_(handle), writable_(writable) {}
    void* handle_ = nullptr;  // a HANDLE; null when closed
    bool writable_ = false;
#else
    explicit File(int fd) : fd_(fd) {}
    int fd_ = -1;
#endif
};

// The identity of the file a path names now.
Result<FileIdentity> IdentityOf(const std::string& path);

// Whether the path names a regular file (following links); false when it
// names nothing.
bool IsRegularFile(const std::string& path);

// Removes the file a path names (a link itself, not what it leads to). The
// file's bytes stay reachable through handles still open on it; on Windows
// the name, too, stays taken until the last of them closes.
Result<void> RemoveFile(const std::string& path);

// Asks the system to put a folder's entries on the disk, so a rename in it
// survives a power cut. Best effort: some systems refuse it (Windows always
// does), and the files in the folder are written either way.
Result<void> SyncFolder(const std::string& path);

}  // namespace mossgrove::platform
