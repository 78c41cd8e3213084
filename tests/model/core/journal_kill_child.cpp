// The child of test_rom_journal_kill: writes a new byte into every level's map
// and header, every metatile entry and every tile pattern of ROM, in one write
// through the session, and dies by SIGKILL just before write access number
// KILL_AT (counted from 0), or just before the ROM's flush when KILL_AT is the
// number of bytes, as a process the user or the system kills. KILL_AT -1 lets
// the write finish.
//   journal_kill_child ROM DATA_FOLDER KILL_AT
// Exit status 0 when the write finished, 1 when it failed, 2 on a bad call.

#include "model/core/RomSession.h"
#include "support/WholeRomWrite.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char* argv[]) {
    using namespace mossgrove;
    if (argc != 4) return 2;
    const long killAt = std::strtol(argv[3], nullptr, 10);
    RomSession session;
    session.SetDataFolder(QString::fromLocal8Bit(argv[2]));
    if (session.Open(QString::fromLocal8Bit(argv[1])).outcome != SessionOpen::Opened) return 2;
    std::vector<RomChange> changes = test::EveryLevelMetatileAndPattern(session.File());
    const long bytes = test::ByteCount(changes);
    session.File().SetFaultHook([&](RomIoOp op, long index) {
        if ((op == RomIoOp::Write && index == killAt) || (op == RomIoOp::Flush && killAt == bytes)) std::raise(SIGKILL);
        return 0;
    });
    const Result<bool> written = session.Apply(changes);
    if (!written.ok()) {
        std::fprintf(stderr, "%s\n", written.error().message.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
