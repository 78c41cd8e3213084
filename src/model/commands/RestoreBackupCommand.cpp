/*
 * Writes a backup's bytes back into the open ROM where the two differ, as one undoable step. Run
 * reads the whole ROM and the backup file. It refuses a backup that cannot be read or has another
 * size, counts the bytes that differ, and pushes the command. Differences finds the byte runs to
 * write.
 */
#include "model/commands/RestoreBackupCommand.h"

#include <QDir>
#include <QFile>

namespace mossgrove {

namespace {
// Unchanged bytes shorter than this between two changed ones are written too:
// fewer, longer runs for the same result.
constexpr qsizetype kJoinGap = 8;
}  // namespace

std::vector<RomChange> RestoreBackupCommand::Differences(QByteArrayView rom, QByteArrayView backup) {
    std::vector<RomChange> changes;
    // Only the shorter length is compared; Run makes sure both sizes are equal before calling.
    const qsizetype size = std::min(rom.size(), backup.size());
    qsizetype offset = 0;
    while (offset < size) {
        if (rom[offset] == backup[offset]) {
            ++offset;
            continue;
        }
        // The run grows while another differing byte lies fewer than kJoinGap bytes past its
        // current end. Example: differences at 10 and 15 give end 11, then 16, since 15 < 11 + 8,
        // so one run covers 10..15. A further difference at 24 starts a new run, since 24 is not
        // below 16 + 8.
        qsizetype end = offset + 1;
        for (qsizetype next = end; next < size && next < end + kJoinGap; ++next)
            if (rom[next] != backup[next]) end = next + 1;
        // The equal bytes joined into the run are copied from the backup too, so writing them
        // leaves those ROM bytes as they were.
        RomChange change{static_cast<RomOffset>(offset), {}, {}};
        change.after.assign(reinterpret_cast<const std::uint8_t*>(backup.data()) + offset,
                            reinterpret_cast<const std::uint8_t*>(backup.data()) + end);
        changes.push_back(std::move(change));
        offset = end;
    }
    return changes;
}

Result<RestoreOutcome> RestoreBackupCommand::Run(RomWriter& writer, const QString& backupPath, ShowRestored showRestored) {
    RomSession& session = writer.Session();
    QByteArray rom;
    try {
        // The whole file is read, so the comparison covers every byte of the ROM.
        const std::vector<std::uint8_t> bytes = session.ReadBytes(0, session.File().Size());
        rom = QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    } catch (const RomError& error) {
        return OperationError::FromRom(error);
    }
    QFile file(backupPath);
    if (!file.open(QIODevice::ReadOnly))
        return OperationError{OperationError::Kind::Refused, QStringLiteral("The backup %1 cannot be read: %2.")
                                                                  .arg(QDir::toNativeSeparators(backupPath), file.errorString())};
    // The sizes are compared before reading, so a backup of another size is refused without
    // reading its contents.
    if (file.size() != rom.size())
        return OperationError{OperationError::Kind::Refused,
                              QStringLiteral("The backup %1 holds %2 bytes and the ROM %3, so it is not a copy of this "
                                             "ROM file. Nothing was changed.")
                                  .arg(QDir::toNativeSeparators(backupPath))
                                  .arg(file.size())
                                  .arg(rom.size())};
    const QByteArray backup = file.readAll();
    // readAll gave fewer bytes than the file's size, so this is reported as a read failure with
    // the file's error text.
    if (backup.size() != rom.size())
        return OperationError{OperationError::Kind::Refused, QStringLiteral("The backup %1 cannot be read: %2.")
                                                                  .arg(QDir::toNativeSeparators(backupPath), file.errorString())};

    RestoreOutcome outcome;
    std::vector<RomChange> changes = Differences(rom, backup);
    // Only the bytes that really differ are counted, not the equal bytes joined into runs.
    // Differences at 10 and 15 give one 6-byte run but a count of 2.
    for (const RomChange& change : changes)
        for (std::size_t i = 0; i < change.after.size(); ++i)
            outcome.bytesChanged += rom[static_cast<qsizetype>(change.offset + i)] != static_cast<char>(change.after[i]);
    // Identical files give an outcome of 0 bytes, with no write and no step.
    if (changes.empty()) return outcome;
    if (auto written = Push(std::make_unique<RestoreBackupCommand>(writer, std::move(changes), std::move(showRestored)));
        !written.ok())
        return written.error();
    return outcome;
}

}  // namespace mossgrove
