// The file layer, case by case, on whatever system it was built for: natively
// in the normal and sanitizer builds, and as a Windows program under wine in
// the MinGW-w64 build. A plain program (no GoogleTest there): each case runs
// in a fresh folder, a failed check prints where, and the last line counts
// the cases that passed and failed.

#include "platform/File.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
#include <cerrno>

#include <unistd.h>

#include "support/FileSizeCap.h"
#endif

namespace {

namespace fs = std::filesystem;
using mossgrove::platform::Error;
using mossgrove::platform::File;
using mossgrove::platform::FileIdentity;
using mossgrove::platform::Result;
using Bytes = std::vector<std::uint8_t>;

int g_failedChecks = 0;
bool g_skipped = false;

#define CHECK(condition)                                                                   \
    do {                                                                                   \
        if (!(condition)) {                                                                \
            ++g_failedChecks;                                                              \
            std::printf("  %s:%d: CHECK(%s) failed\n", __FILE__, __LINE__, #condition);    \
        }                                                                                  \
    } while (0)

// Like CHECK, and prints the system's error when the call failed.
#define CHECK_OK(result)                                                                              \
    do {                                                                                              \
        const auto& checked = (result);                                                               \
        if (!checked.ok()) {                                                                          \
            ++g_failedChecks;                                                                         \
            std::printf("  %s:%d: %s failed: %s (code %d)\n", __FILE__, __LINE__, #result,            \
                        checked.error().message.c_str(), checked.error().code);                       \
        }                                                                                             \
    } while (0)

// Stops the case when `condition` fails: what follows depends on it.
#define REQUIRE(condition)   \
    do {                     \
        const int before = g_failedChecks; \
        CHECK(condition);    \
        if (g_failedChecks != before) return; \
    } while (0)

void Skip(const char* why) {
    g_skipped = true;
    std::printf("[  SKIPPED ] %s\n", why);
}

std::string Utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

fs::path FromUtf8(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }

Bytes Image(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return bytes;
}

// A private folder for one case; its paths are UTF-8 strings, as the layer takes them.
class Folder {
public:
    Folder() {
        std::mt19937_64 random(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                               std::random_device{}());
        path_ = fs::temp_directory_path() / ("mossgrove-platform-" + std::to_string(random()));
        fs::create_directories(path_);
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    std::string Path() const { return Utf8(path_); }
    std::string operator/(const std::string& name) const { return Utf8(path_ / FromUtf8(name)); }

    // A new file holding `bytes`, made through the layer.
    std::string Write(const std::string& name, const Bytes& bytes) const {
        const std::string path = *this / name;
        Result<File> file = File::Create(path);
        if (!file.ok()) {
            std::printf("  cannot create %s: %s\n", path.c_str(), file.error().message.c_str());
            ++g_failedChecks;
            return path;
        }
        CHECK_OK(file.value().WriteAt(0, bytes));
        return path;
    }

private:
    fs::path path_;
};

// The whole file, through a fresh handle that has no part in the writes.
Bytes ReadBack(const std::string& path) {
    Result<File> file = File::Open(path, File::Access::ReadOnly);
    if (!file.ok()) return {};
    const Result<std::uint64_t> size = file.value().Size();
    if (!size.ok()) return {};
    Bytes bytes(static_cast<std::size_t>(size.value()));
    const Result<std::size_t> got = file.value().ReadAt(0, bytes);
    if (!got.ok()) return {};
    bytes.resize(got.value());
    return bytes;
}

bool RunningAsRoot() {
#ifdef _WIN32
    return false;
#else
    return ::geteuid() == 0;
#endif
}

// ---------------------------------------------------------------- the cases

void PositionedWritesAndReads(Folder& folder) {
    const std::string path = folder.Write("rom.gb", Image(0x200));
    Result<File> opened = File::Open(path, File::Access::ReadWrite);
    CHECK_OK(opened);
    REQUIRE(opened.ok());
    File& file = opened.value();
    Bytes expected = Image(0x200);
    const struct {
        std::uint64_t offset;
        Bytes bytes;
    } writes[] = {{0x000, {0xFF}}, {0x135, {0x00, 0x01, 0x02}}, {0x1FF, {0x5A}}, {0x100, {0x80, 0x81}}};
    for (const auto& write : writes) {
        CHECK_OK(file.WriteAt(write.offset, write.bytes));
        std::copy(write.bytes.begin(), write.bytes.end(), expected.begin() + static_cast<std::ptrdiff_t>(write.offset));
        // Straight on the file: another handle sees it at once.
        CHECK(ReadBack(path) == expected);
        Bytes back(write.bytes.size());
        const Result<std::size_t> got = file.ReadAt(write.offset, back);
        CHECK_OK(got);
        CHECK(got.ok() && got.value() == back.size() && back == write.bytes);
    }
    // Each access at its own offset: a read between writes moves nothing.
    std::array<std::uint8_t, 1> first{};
    CHECK_OK(file.ReadAt(0, first));
    CHECK_OK(file.WriteAt(0x1FE, Bytes{0x11}));
    expected[0x1FE] = 0x11;
    CHECK(ReadBack(path) == expected);
    const Result<std::uint64_t> size = file.Size();
    CHECK(size.ok() && size.value() == 0x200);
}

void ReadPastTheEnd(Folder& folder) {
    Result<File> opened = File::Open(folder.Write("rom.gb", Image(0x200)), File::Access::ReadOnly);
    REQUIRE(opened.ok());
    const File& file = opened.value();
    std::array<std::uint8_t, 4> bytes{};
    const struct {
        std::uint64_t offset;
        std::size_t expected;
    } reads[] = {{0x1FC, 4}, {0x1FE, 2}, {0x1FF, 1}, {0x200, 0}, {0x980F, 0}, {std::uint64_t{1} << 40, 0}};
    for (const auto& read : reads) {
        const Result<std::size_t> got = file.ReadAt(read.offset, bytes);
        CHECK_OK(got);
        CHECK(got.ok() && got.value() == read.expected);
    }
    Result<File> empty = File::Open(folder.Write("empty.gb", {}), File::Access::ReadOnly);
    REQUIRE(empty.ok());
    const Result<std::size_t> none = empty.value().ReadAt(0, bytes);
    CHECK(none.ok() && none.value() == 0);
}

void WriteToAReadOnlyFileRefused(Folder& folder) {
    const std::string path = folder.Write("rom.gb", Image(0x40));
    // Opened for reading only, a handle refuses to write.
    {
        Result<File> reader = File::Open(path, File::Access::ReadOnly);
        REQUIRE(reader.ok());
        const Result<void> put = reader.value().WriteAt(0x10, Bytes{0xEE});
        CHECK(!put.ok());
        CHECK(!put.ok() && put.error().code != 0 && !put.error().message.empty());
        CHECK_OK(reader.value().Flush());  // nothing written, nothing to refuse
    }
    CHECK(ReadBack(path) == Image(0x40));

    // A file marked read-only is not opened for writing, and still for reading.
    fs::permissions(FromUtf8(path), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    Result<File> writer = File::Open(path, File::Access::ReadWrite);
    if (writer.ok() && RunningAsRoot()) {
        Skip("root ignores the read-only mark (the unprivileged run tries it)");
    } else {
        CHECK(!writer.ok());
        CHECK(!writer.ok() && writer.error().kind == Error::Kind::Denied);
        CHECK(File::Open(path, File::Access::ReadOnly).ok());
    }
    writer = Error{};  // closes the handle root got
    fs::permissions(FromUtf8(path), fs::perms::owner_write, fs::perm_options::add);
    CHECK(ReadBack(path) == Image(0x40));
}

void PathWithNonAsciiLetters(Folder& folder) {
    // German, Greek, Japanese and a letter outside the basic plane: UTF-16 needs a pair for it.
    const std::string name = "Zauberschlo\xC3\x9F \xCE\xA9 \xE3\x83\x9E\xE3\x82\xB8\xE3\x83\x83\xE3\x82\xAF \xF0\x9F\x90\xB6.gb";
    const std::string path = folder.Write(name, Image(0x80));
    CHECK(mossgrove::platform::IsRegularFile(path));
    Result<File> opened = File::Open(path, File::Access::ReadWrite);
    CHECK_OK(opened);
    REQUIRE(opened.ok());
    CHECK_OK(opened.value().WriteAt(0x7F, Bytes{0x42}));
    Bytes expected = Image(0x80);
    expected[0x7F] = 0x42;
    CHECK(ReadBack(path) == expected);
    CHECK_OK(mossgrove::platform::IdentityOf(path));
    // The folder holds one file, under exactly that name: not a name mangled on its way to the system.
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(FromUtf8(folder.Path())))
        names.push_back(Utf8(entry.path().filename()));
    CHECK(names == std::vector<std::string>{name});
}

void IdentityOfHandlesAndOfAReplacedFile(Folder& folder) {
    const std::string path = folder.Write("rom.gb", Image(0x40));
    const std::string other = folder.Write("other.gb", Image(0x40));
    Result<File> first = File::Open(path, File::Access::ReadWrite);
    Result<File> second = File::Open(path, File::Access::ReadOnly);
    REQUIRE(first.ok() && second.ok());
    const Result<FileIdentity> a = first.value().Identity();
    const Result<FileIdentity> b = second.value().Identity();
    const Result<FileIdentity> byPath = mossgrove::platform::IdentityOf(path);
    const Result<FileIdentity> ofOther = mossgrove::platform::IdentityOf(other);
    REQUIRE(a.ok() && b.ok() && byPath.ok() && ofOther.ok());
    CHECK(a.value() == b.value());
    CHECK(a.value() == byPath.value());
    CHECK(!(a.value() == ofOther.value()));

    // Another program saves by renaming a new file over the old one: the name leads to a new file.
    const std::string replacement = folder.Write("replacement.part", Bytes(0x40, 0xAA));
#ifdef _WIN32
    // Windows (and wine) refuse a rename over a file that is open.
    first.value().Close();
    second.value().Close();
#endif
    std::error_code renameError;
    fs::rename(FromUtf8(replacement), FromUtf8(path), renameError);
    CHECK(!renameError);
    if (renameError) std::printf("  the rename over the file failed: %s\n", renameError.message().c_str());
    const Result<FileIdentity> replaced = mossgrove::platform::IdentityOf(path);
    REQUIRE(replaced.ok());
    CHECK(!(replaced.value() == a.value()));
    CHECK(ReadBack(path) == Bytes(0x40, 0xAA));
    Result<File> reopened = File::Open(path, File::Access::ReadOnly);
    REQUIRE(reopened.ok());
    const Result<FileIdentity> ofReopened = reopened.value().Identity();
    CHECK(ofReopened.ok() && ofReopened.value() == replaced.value());
#ifndef _WIN32
    // A handle open before keeps the old file, with its old identity and bytes.
    const Result<FileIdentity> still = first.value().Identity();
    CHECK(still.ok() && still.value() == a.value());
    std::array<std::uint8_t, 1> byte{};
    CHECK_OK(first.value().ReadAt(0x10, byte));
    CHECK(byte[0] == Image(0x40)[0x10]);
#endif

    // A missing file has no identity.
    const Result<FileIdentity> missing = mossgrove::platform::IdentityOf(folder / "missing.gb");
    CHECK(!missing.ok() && missing.error().kind == Error::Kind::Missing);
}

void FlushAfterWrites(Folder& folder) {
    const std::string path = folder.Write("rom.gb", Image(0x100));
    Result<File> opened = File::Open(path, File::Access::ReadWrite);
    REQUIRE(opened.ok());
    CHECK_OK(opened.value().WriteAt(0x20, Bytes{1, 2, 3}));
    CHECK_OK(opened.value().Flush());
    CHECK_OK(opened.value().Flush());  // again, with nothing new
    Bytes expected = Image(0x100);
    expected[0x20] = 1;
    expected[0x21] = 2;
    expected[0x22] = 3;
    CHECK(ReadBack(path) == expected);
}

void FolderFlushFailsWithoutFailingTheWrite(Folder& folder) {
    const std::string path = folder.Write("backup.part", Image(0x100));
    Result<File> opened = File::Open(path, File::Access::ReadWrite);
    REQUIRE(opened.ok());
    CHECK_OK(opened.value().Flush());
    opened.value().Close();
    // A folder that is not there: the flush says why, and nothing else changes.
    const Result<void> missing = mossgrove::platform::SyncFolder(folder / "no-such-folder");
    CHECK(!missing.ok());
    CHECK(!missing.ok() && missing.error().code != 0 && !missing.error().message.empty());
    // The file's own folder: Linux flushes it, Windows refuses; either way the file is whole.
    const Result<void> own = mossgrove::platform::SyncFolder(folder.Path());
    std::printf("  flushing the file's folder: %s\n", own.ok() ? "done" : own.error().message.c_str());
#ifdef __linux__
    CHECK_OK(own);
#endif
    CHECK(ReadBack(path) == Image(0x100));
}

void OpenAndCreateRefusals(Folder& folder) {
    const Result<File> missing = File::Open(folder / "missing.gb", File::Access::ReadWrite);
    CHECK(!missing.ok() && missing.error().kind == Error::Kind::Missing);
    CHECK(!missing.ok() && missing.error().code != 0 && !missing.error().message.empty());
    fs::create_directories(FromUtf8(folder / "a folder"));
    const Result<File> directory = File::Open(folder / "a folder", File::Access::ReadOnly);
    CHECK(!directory.ok() && directory.error().kind == Error::Kind::NotAFile);
    CHECK(!mossgrove::platform::IsRegularFile(folder / "a folder"));
    CHECK(!mossgrove::platform::IsRegularFile(folder / "missing.gb"));
    CHECK(!File::Open("", File::Access::ReadOnly).ok());

    // Create never replaces a file.
    const std::string path = folder.Write("taken.gb", Image(0x10));
    const Result<File> again = File::Create(path);
    CHECK(!again.ok());
    CHECK(!again.ok() && again.error().kind != Error::Kind::Missing);
    CHECK(ReadBack(path) == Image(0x10));
    // Nor does Open create one.
    CHECK(!fs::exists(FromUtf8(folder / "missing.gb")));
}

void ClosedFileRefusesEverything(Folder& folder) {
    Result<File> opened = File::Open(folder.Write("rom.gb", Image(0x10)), File::Access::ReadWrite);
    REQUIRE(opened.ok());
    File moved = std::move(opened.value());
    CHECK(moved.IsOpen());
    CHECK(!opened.value().IsOpen());
    moved.Close();
    moved.Close();  // twice is harmless
    std::array<std::uint8_t, 1> byte{};
    CHECK(!moved.ReadAt(0, byte).ok());
    CHECK(!moved.WriteAt(0, byte).ok());
    CHECK(!moved.Flush().ok());
    CHECK(!moved.Size().ok());
    CHECK(!moved.Identity().ok());
}

// A write the system takes only in part: the rest is written or the call
// fails, never reported as done with bytes missing.
void WriteCutShortFails(Folder& folder) {
#ifdef _WIN32
    (void)folder;
    Skip("a cut-short write is made with a POSIX file size limit");
#else
    const std::string path = folder.Write("rom.gb", Bytes{});
    Result<File> opened = File::Open(path, File::Access::ReadWrite);
    REQUIRE(opened.ok());
    bool capApplied = false;
    bool writeOk = true;
    int code = 0;
    {
        mossgrove::test::FileSizeCap cap(0x100);
        capApplied = cap.Applied();
        const Result<void> put = opened.value().WriteAt(0, Image(0x300));
        writeOk = put.ok();
        if (!put.ok()) code = put.error().code;
    }
    REQUIRE(capApplied);
    CHECK(!writeOk);
    CHECK(code == EFBIG);
    // What the system took stays; the caller knows the write failed.
    const Bytes whole = Image(0x300);
    CHECK(ReadBack(path) == Bytes(whole.begin(), whole.begin() + 0x100));
#endif
}

// A handle still open keeps reaching a removed file's bytes; its name is free
// again at once on POSIX, on Windows once the last handle closes.
void RemoveAFile(Folder& folder) {
    const std::string path = folder.Write("rom.gb-journal", Image(0x20));
    Result<File> opened = File::Open(path, File::Access::ReadOnly);
    REQUIRE(opened.ok());
    CHECK_OK(mossgrove::platform::RemoveFile(path));
#ifndef _WIN32
    CHECK(!mossgrove::platform::IsRegularFile(path));
#endif
    Bytes bytes(0x20);
    const Result<std::size_t> got = opened.value().ReadAt(0, bytes);
    CHECK(got.ok() && got.value() == 0x20 && bytes == Image(0x20));
    opened.value().Close();
    CHECK(!mossgrove::platform::IsRegularFile(path));
    CHECK(File::Create(path).ok());
    // Nothing to remove, or a folder: refused, and said why.
    const Result<void> missing = mossgrove::platform::RemoveFile(folder / "missing.gb");
    CHECK(!missing.ok() && missing.error().kind == Error::Kind::Missing);
    fs::create_directory(FromUtf8(folder / "a folder"));
    CHECK(!mossgrove::platform::RemoveFile(folder / "a folder").ok());
    CHECK(fs::is_directory(FromUtf8(folder / "a folder")));
}

// One handle holds the lock; another is refused until the first one closes.
void LockHeldByOneHandle(Folder& folder) {
    const std::string path = folder.Write("rom.gb-journal", Image(0x20));
    Result<File> first = File::Open(path, File::Access::ReadWrite);
    Result<File> second = File::Open(path, File::Access::ReadOnly);
    REQUIRE(first.ok() && second.ok());
    const Result<bool> taken = first.value().TryLock();
    CHECK_OK(taken);
    CHECK(taken.ok() && taken.value());
    const Result<bool> refused = second.value().TryLock();
    CHECK_OK(refused);
    CHECK(refused.ok() && !refused.value());
    // The holder still writes through its own handle.
    CHECK_OK(first.value().WriteAt(0, Bytes{1, 2, 3}));
    first.value().Close();
    const Result<bool> now = second.value().TryLock();
    CHECK(now.ok() && now.value());
    File closed;
    CHECK(!closed.TryLock().ok());
}

struct Case {
    const char* name;
    std::function<void(Folder&)> run;
};

const Case kCases[] = {
    {"a positioned write and read back at several offsets", PositionedWritesAndReads},
    {"a read past the end", ReadPastTheEnd},
    {"a write to a read-only file refused", WriteToAReadOnlyFileRefused},
    {"a path with non-ASCII letters", PathWithNonAsciiLetters},
    {"the identity of two handles to one file and of a replaced file", IdentityOfHandlesAndOfAReplacedFile},
    {"a flush", FlushAfterWrites},
    {"a folder flush that fails without failing the write", FolderFlushFailsWithoutFailingTheWrite},
    {"a missing file, a folder and a taken name refused", OpenAndCreateRefusals},
    {"a closed file refuses every access", ClosedFileRefusesEverything},
    {"a write cut short by a file size limit fails", WriteCutShortFails},
    {"a file removed, a missing file and a folder refused", RemoveAFile},
    {"a lock held by one handle refuses another until it closes", LockHeldByOneHandle},
};

}  // namespace

int main() {
    int passed = 0;
    int failed = 0;
    for (const Case& c : kCases) {
        std::printf("[ RUN      ] %s\n", c.name);
        const int before = g_failedChecks;
        {
            Folder folder;
            c.run(folder);
        }
        if (g_failedChecks == before) {
            ++passed;
            std::printf("[       OK ] %s\n", c.name);
        } else {
            ++failed;
            std::printf("[  FAILED  ] %s\n", c.name);
        }
    }
    std::printf("%d passed, %d failed%s\n", passed, failed, g_skipped ? " (a part skipped)" : "");
    std::fflush(stdout);
    return failed == 0 ? 0 : 1;
}
