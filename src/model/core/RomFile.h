#pragma once
// The one open ROM image. Every access is a single positioned read or write on
// the open file: nothing is buffered or cached, so a byte written is what the
// next read sees, and a failed write is reported at once.

#include "model/core/RomLayout.h"
#include "platform/File.h"

#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>

namespace mossgrove {

// A failed file access. `errorNumber` is the system's error code (errno on
// POSIX, the Windows error code there; 0 for an unexpected end of file).
class RomError : public std::runtime_error {
public:
    RomError(const std::string& what, int errorNumber)
        : std::runtime_error(what), errorNumber_(errorNumber) {}
    int errorNumber() const { return errorNumber_; }

private:
    int errorNumber_;
};

enum class RomIoOp { Open, Read, Write, Flush };

// Test seam: called before each open, read, write and flush this RomFile asks
// the file layer for, with the operation and how many of that kind came before
// it in this RomFile's life. Return 0 to let the call go ahead, an errno to
// fail it, kShortRead to make a read return fewer bytes than asked for, or
// kShortWrite to make a write put no byte on the file (as a full disk can)
// without an error.
using RomFaultHook = std::function<int(RomIoOp op, long callIndex)>;
inline constexpr int kShortRead = -1;
inline constexpr int kShortWrite = -2;

enum class OpenOutcome {
    Opened,
    AlreadyOpen,   // one ROM is open already; it stays open
    CannotOpen,    // empty path, missing file, not a regular file, no access
    ReadOnly,      // the file exists and can be read but not written
};

class RomFile {
public:
    RomFile() = default;
    ~RomFile();
    RomFile(const RomFile&) = delete;
    RomFile& operator=(const RomFile&) = delete;

    // The path chosen by the last "Open ROM...", kept even when that open was refused.
    std::string RomPath;

    enum class Access { ReadWrite, ReadOnly };
    // Opens RomPath for reading and writing (or only reading, for tools that
    // never write). Never creates a file.
    OpenOutcome Open(Access access = Access::ReadWrite);
    void Close();
    bool IsOpen() const { return file_.IsOpen(); }
    // The path of the file that is open (RomPath may name a later, refused choice); empty when closed.
    const std::string& OpenPath() const { return openPath_; }

    // Size of the open file in bytes; throws RomError when it cannot be read.
    std::uint64_t Size() const;
    // Which file is open (see platform::FileIdentity); throws RomError when it cannot be read.
    platform::FileIdentity Identity() const;

    // Throws RomError on a failed access or on a read past the end of the file.
    std::uint8_t ReadByte(RomOffset offset) const;
    void WriteByte(RomOffset offset, std::uint8_t value);

    // One positioned read of bytes.size() bytes; throws like ReadByte.
    void ReadBytes(RomOffset offset, std::span<std::uint8_t> bytes) const;

    // Asks the system to put written bytes on the disk.
    void Flush();

    void SetFaultHook(RomFaultHook hook) { faultHook_ = std::move(hook); }

private:
    int Fault(RomIoOp op) const;

    platform::File file_;
    std::string openPath_;
    RomFaultHook faultHook_;
    mutable long callCounts_[4] = {0, 0, 0, 0};
};

// Reads the identification bytes one at a time, stopping at the first
// mismatch. A file too short to hold them does not match.
bool HasGameIdentification(const RomFile& rom);

}  // namespace mossgrove
