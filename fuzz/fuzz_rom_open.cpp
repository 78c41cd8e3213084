// Opening a ROM (the editor's File > "Open ROM...", and every command): the
// file's size and identification decide, and an opened ROM is read whole and
// its checksums computed, as `checksum` and `apply` do. Whatever the bytes,
// the open gives one of its outcomes, and only a file the game's size opens.
//
// The input is a file in memory (memfd), opened through its /proc path as any
// other file is, so no disk is written.

#include "FuzzSupport.h"

#include "model/core/RomSession.h"
#include "model/patch/CartridgeChecksums.h"

#include <sys/mman.h>
#include <unistd.h>

using namespace mossgrove;

namespace {

int MemoryFile() {
    static const int fd = [] {
        const int created = ::memfd_create("rom", MFD_CLOEXEC);
        if (created < 0) fuzz::Broken("memfd_create failed");
        return created;
    }();
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int fd = MemoryFile();
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        fuzz::Broken("writing the memory file failed");

    RomSession session;
    const SessionOpenResult opened =
        session.Open(QStringLiteral("/proc/self/fd/%1").arg(fd), RomFile::Access::ReadOnly);
    if (opened.outcome == SessionOpen::Failed) fuzz::Broken("reading a file in memory failed");
    if (opened.outcome != SessionOpen::Opened) {
        fuzz::Check(!session.IsOpen(), "a refused file is closed");
        return 0;
    }
    fuzz::Check(size >= kMinimumRomSize && size <= kMaxRomSize, "only a file the game's size opens");
    QByteArray image(static_cast<qsizetype>(session.File().Size()), '\0');
    session.File().ReadBytes(0, std::span(reinterpret_cast<std::uint8_t*>(image.data()), image.size()));
    fuzz::Check(image == fuzz::Bytes(data, size), "the file reads back as written");
    const patch::ChecksumReport report = patch::CheckChecksums(image);
    (void)report;
    return 0;
}
