/*
 * Wraps the ROM file in reads and writes that throw RomError. Each error's message names the
 * action and the offset in hex. Its number carries errno, or 0 when the file ends early. Every I/O
 * call first asks Fault, which counts calls per operation and lets an installed hook inject an
 * errno, a short read or a short write. HasGameIdentification relies on the number 0 to tell a
 * too-short file from a failing one.
 */
#include "model/core/RomFile.h"

#include <cerrno>
#include <cstring>

namespace mossgrove {

namespace {

// "Reading at offset 0x1A2 failed: <reason>"; `reason` empty for the end of the file.
std::string Describe(const char* action, RomOffset offset, const std::string& reason) {
    std::string text = std::string(action) + " at offset 0x";
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string digits;
    // Digits are prepended from the lowest, and the do-while makes offset 0 give "0". Example: 418
    // gives 2, then A, then 1, which reads "1A2".
    do {
        digits.insert(digits.begin(), kHex[offset % 16]);
        offset /= 16;
    } while (offset != 0);
    text += digits + " failed: ";
    text += reason.empty() ? "the file ends before that byte" : reason;
    return text;
}

// A failure in errno's words: one the fault hook made up, or no file open.
RomError FromErrno(const char* action, RomOffset offset, int error) {
    return RomError(Describe(action, offset, std::strerror(error)), error);
}

RomError Failed(const char* action, RomOffset offset, const platform::Error& error) {
    return RomError(Describe(action, offset, error.message), error.code);
}

}  // namespace

RomFile::~RomFile() { Close(); }

int RomFile::Fault(RomIoOp op) const {
    // The count is taken per operation before the hook is asked, even when no hook is set. The
    // hook sees index 0 for the first read, 1 for the second, and so on.
    const long index = callCounts_[static_cast<int>(op)]++;
    return faultHook_ ? faultHook_(op, index) : 0;
}

OpenOutcome RomFile::Open(Access access) {
    if (IsOpen()) return OpenOutcome::AlreadyOpen;
    if (RomPath.empty()) return OpenOutcome::CannotOpen;
    // Only regular files: a directory or a FIFO is not a ROM (the open checks again).
    if (!platform::IsRegularFile(RomPath)) return OpenOutcome::CannotOpen;

    bool denied = false;
    // A nonzero injected value replaces the real open. Only EACCES, EROFS or EPERM count as
    // denied; any other value gives CannotOpen.
    if (const int injected = Fault(RomIoOp::Open); injected != 0) {
        denied = injected == EACCES || injected == EROFS || injected == EPERM;
    } else {
        platform::Result<platform::File> opened = platform::File::Open(
            RomPath, access == Access::ReadOnly ? platform::File::Access::ReadOnly : platform::File::Access::ReadWrite);
        if (opened.ok()) {
            file_ = std::move(opened).value();
            openPath_ = RomPath;
            return OpenOutcome::Opened;
        }
        denied = opened.error().kind == platform::Error::Kind::Denied;
    }
    // Refused for writing: say so when the file can at least be read.
    if (denied && platform::File::Open(RomPath, platform::File::Access::ReadOnly).ok()) return OpenOutcome::ReadOnly;
    return OpenOutcome::CannotOpen;
}

void RomFile::Close() {
    if (IsOpen()) {
        file_.Close();
        openPath_.clear();
    }
}

std::uint64_t RomFile::Size() const {
    if (!IsOpen()) throw RomError("Reading the ROM's size failed.", EBADF);
    const platform::Result<std::uint64_t> size = file_.Size();
    if (!size.ok()) throw RomError("Reading the ROM's size failed.", size.error().code);
    return size.value();
}

platform::FileIdentity RomFile::Identity() const {
    if (!IsOpen()) throw RomError("Reading the ROM's identity failed.", EBADF);
    const platform::Result<platform::FileIdentity> identity = file_.Identity();
    if (!identity.ok()) throw RomError("Reading the ROM's identity failed: " + identity.error().message, identity.error().code);
    return identity.value();
}

void RomFile::ReadBytes(RomOffset offset, std::span<std::uint8_t> bytes) const {
    if (!IsOpen()) throw FromErrno("Reading", offset, EBADF);
    const int injected = Fault(RomIoOp::Read);
    // Positive injected values fail as that errno. kShortRead lets the real read run and then
    // fails it as a read that ended early.
    if (injected > 0) throw FromErrno("Reading", offset, injected);
    const platform::Result<std::size_t> got = file_.ReadAt(offset, bytes);
    if (!got.ok()) throw Failed("Reading", offset, got.error());
    // A read that fills fewer bytes than asked throws with number 0 and the end-of-file wording.
    if (got.value() < bytes.size() || injected == kShortRead) throw RomError(Describe("Reading", offset, {}), 0);
}

std::uint8_t RomFile::ReadByte(RomOffset offset) const {
    std::uint8_t value = 0;
    ReadBytes(offset, std::span(&value, 1));
    return value;
}

void RomFile::WriteByte(RomOffset offset, std::uint8_t value) {
    if (!IsOpen()) throw FromErrno("Writing", offset, EBADF);
    const int injected = Fault(RomIoOp::Write);
    if (injected > 0) throw FromErrno("Writing", offset, injected);
    // A write that puts nothing and says nothing: what a full disk does.
    if (injected == kShortWrite) throw FromErrno("Writing", offset, ENOSPC);
    const platform::Result<void> put = file_.WriteAt(offset, std::span(&value, 1));
    if (!put.ok()) throw Failed("Writing", offset, put.error());
}

void RomFile::Flush() {
    // Flushing a closed file does nothing, unlike reads and writes, which throw.
    if (!IsOpen()) return;
    // Any nonzero injected value fails the flush with that errno's text.
    if (const int injected = Fault(RomIoOp::Flush); injected != 0)
        throw RomError(std::string("Saving the ROM to disk failed: ") + std::strerror(injected), injected);
    const platform::Result<void> flushed = file_.Flush();
    if (!flushed.ok())
        throw RomError("Saving the ROM to disk failed: " + flushed.error().message, flushed.error().code);
}

// Compares kIdentLength bytes at kIdentOffset with kIdentText; the first mismatch gives false.
bool HasGameIdentification(const RomFile& rom) {
    for (int i = 0; i < kIdentLength; ++i) {
        std::uint8_t byte = 0;
        try {
            byte = rom.ReadByte(kIdentOffset + static_cast<RomOffset>(i));
        } catch (const RomError& error) {
            if (error.errorNumber() != 0) throw;  // a real I/O error is not a wrong file
            // A file too short to hold the identification is not this game, so this gives false
            // rather than an error.
            return false;
        }
        if (byte != static_cast<std::uint8_t>(kIdentText[i])) return false;
    }
    return true;
}

}  // namespace mossgrove
