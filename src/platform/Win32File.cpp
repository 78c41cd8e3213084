// The file layer on Windows: UTF-16 paths for the wide functions, and every
// read and write at the offset given in its OVERLAPPED, so no access depends
// on where the file pointer was left.
#include "platform/File.h"

#include <algorithm>
#include <iterator>
#include <string>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace mossgrove::platform {

namespace {

// Others may read, write, rename and delete the file while it is open, as on
// POSIX: an emulator reads the ROM, and a program that saves by renaming a new
// file over it must not be refused.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The largest single ReadFile or WriteFile; longer spans take several.
constexpr std::size_t kMaxChunk = 1u << 30;

std::string Utf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                             nullptr, nullptr);
    std::string text(static_cast<std::size_t>(std::max(length, 0)), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length, nullptr,
                          nullptr);
    return text;
}

Error FromCode(DWORD code) {
    Error error;
    error.code = static_cast<int>(code);
    wchar_t buffer[512] = {};
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                          0, buffer, static_cast<DWORD>(std::size(buffer)), nullptr);
    std::wstring text(buffer, length);
    // The system's texts end in a full stop and a line break; callers put them inside their own sentences.
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' || text.back() == L'.'))
        text.pop_back();
    error.message = text.empty() ? "Windows error " + std::to_string(code) : Utf8(text);
    switch (code) {
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: error.kind = Error::Kind::Denied; break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: error.kind = Error::Kind::Missing; break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: error.kind = Error::Kind::DiskFull; break;
    default: error.kind = Error::Kind::Other; break;
    }
    return error;
}

Error LastError() { return FromCode(::GetLastError()); }

Error NotARegularFile() { return Error{Error::Kind::NotAFile, ERROR_INVALID_PARAMETER, "Not a regular file"}; }

// The path for the wide functions; a path that is not valid UTF-8 names no file.
Result<std::wstring> Wide(const std::string& path) {
    if (path.empty()) return FromCode(ERROR_PATH_NOT_FOUND);
    const int length =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()), nullptr, 0);
    if (length <= 0) return LastError();
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()), wide.data(),
                          length);
    return wide;
}

OVERLAPPED At(std::uint64_t offset) {
    OVERLAPPED overlapped{};
    overlapped.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    overlapped.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return overlapped;
}

FileIdentity IdentityFrom(const BY_HANDLE_FILE_INFORMATION& info) {
    return FileIdentity{info.dwVolumeSerialNumber,
                        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

bool IsFileAttributes(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
}

}  // namespace

Result<File> File::Open(const std::string& path, Access access) {
    Result<std::wstring> wide = Wide(path);
    if (!wide.ok()) return wide.error();
    const DWORD attributes = ::GetFileAttributesW(wide.value().c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return LastError();
    if (!IsFileAttributes(attributes)) return NotARegularFile();
    const bool writable = access == Access::ReadWrite;
    // Windows refuses to write a file marked read-only; said here as well, so
    // that the answer does not depend on the account (wine run by root would
    // open it).
    if (writable && (attributes & FILE_ATTRIBUTE_READONLY)) return FromCode(ERROR_ACCESS_DENIED);
    HANDLE handle = ::CreateFileW(wide.value().c_str(), writable ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                                  kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return LastError();
    // Looked at again through the handle: a device or a pipe is no file to edit.
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        ::CloseHandle(handle);
        return NotARegularFile();
    }
    return File(handle, writable);
}

Result<File> File::Create(const std::string& path) {
    Result<std::wstring> wide = Wide(path);
    if (!wide.ok()) return wide.error();
    HANDLE handle = ::CreateFileW(wide.value().c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return LastError();
    return File(handle, true);
}

File::~File() { Close(); }

File::File(File&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), writable_(std::exchange(other.writable_, false)) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, nullptr);
        writable_ = std::exchange(other.writable_, false);
    }
    return *this;
}

bool File::IsOpen() const { return handle_ != nullptr; }

void File::Close() {
    if (handle_) ::CloseHandle(std::exchange(handle_, nullptr));
    writable_ = false;
}

Result<std::size_t> File::ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes) const {
    if (!IsOpen()) return FromCode(ERROR_INVALID_HANDLE);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto chunk = static_cast<DWORD>(std::min(bytes.size() - done, kMaxChunk));
        OVERLAPPED overlapped = At(offset + done);
        DWORD got = 0;
        if (!::ReadFile(handle_, bytes.data() + done, chunk, &got, &overlapped)) {
            const DWORD code = ::GetLastError();
            if (code == ERROR_HANDLE_EOF) break;  // how a read at or past the end ends
            return FromCode(code);
        }
        if (got == 0) break;
        done += got;
    }
    return done;
}

Result<void> File::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    if (!IsOpen()) return FromCode(ERROR_INVALID_HANDLE);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto chunk = static_cast<DWORD>(std::min(bytes.size() - done, kMaxChunk));
        OVERLAPPED overlapped = At(offset + done);
        DWORD put = 0;
        if (!::WriteFile(handle_, bytes.data() + done, chunk, &put, &overlapped)) return LastError();
        if (put == 0) return FromCode(ERROR_DISK_FULL);
        done += put;
    }
    return {};
}

Result<void> File::Flush() {
    if (!IsOpen()) return FromCode(ERROR_INVALID_HANDLE);
    // FlushFileBuffers needs a handle that may write; one that cannot has written nothing.
    if (!writable_) return {};
    if (!::FlushFileBuffers(handle_)) return LastError();
    return {};
}

Result<std::uint64_t> File::Size() const {
    if (!IsOpen()) return FromCode(ERROR_INVALID_HANDLE);
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle_, &size)) return LastError();
    return static_cast<std::uint64_t>(size.QuadPart);
}

Result<FileIdentity> File::Identity() const {
    if (!IsOpen()) return FromCode(ERROR_INVALID_HANDLE);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle_, &info)) return LastError();
    return IdentityFrom(info);
}

Result<bool> File::TryLock() {
    if (!IsOpen()) return FromCode(ERROR_INVALID_HANDLE);
    OVERLAPPED whole = At(0);
    if (::LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole))
        return true;
    const DWORD code = ::GetLastError();
    if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING) return false;
    return FromCode(code);
}

Result<FileIdentity> IdentityOf(const std::string& path) {
    Result<std::wstring> wide = Wide(path);
    if (!wide.ok()) return wide.error();
    // Only the attributes are read; backup semantics let the same call look at a folder.
    HANDLE handle = ::CreateFileW(wide.value().c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return LastError();
    BY_HANDLE_FILE_INFORMATION info{};
    const bool read = ::GetFileInformationByHandle(handle, &info);
    const Error error = read ? Error{} : LastError();
    ::CloseHandle(handle);
    if (!read) return error;
    return IdentityFrom(info);
}

bool IsRegularFile(const std::string& path) {
    Result<std::wstring> wide = Wide(path);
    return wide.ok() && IsFileAttributes(::GetFileAttributesW(wide.value().c_str()));
}

Result<void> RemoveFile(const std::string& path) {
    Result<std::wstring> wide = Wide(path);
    if (!wide.ok()) return wide.error();
    if (!::DeleteFileW(wide.value().c_str())) return LastError();
    return {};
}

Result<void> SyncFolder(const std::string& path) {
    Result<std::wstring> wide = Wide(path);
    if (!wide.ok()) return wide.error();
    HANDLE handle = ::CreateFileW(wide.value().c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return LastError();
    const bool flushed = ::FlushFileBuffers(handle);
    const Error error = flushed ? Error{} : LastError();
    ::CloseHandle(handle);
    if (!flushed) return error;
    return {};
}

}  // namespace mossgrove::platform
