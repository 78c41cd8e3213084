/*
 * Runs each command of the command line on a ROM and reports on the Context's streams, returning
 * kExitSuccess, kExitFailure or kExitUsage. Every command opens its ROM through OpenRom, which
 * gives a session a command's use, the data folder and the test seam for writes before the
 * session's own checks run. Files a command reads are checked, size-limited and parsed before the
 * ROM is opened for writing, and an output that names one of the inputs is refused before anything
 * is read. A command that writes the ROM arms GuardWithBackup before Apply or WriteBytes, so a
 * backup is taken just before the first write, and prints the backup's path afterwards.
 * Export-style commands build their whole result in memory, close the ROM, then write the output
 * files.
 */
#include "cli/Commands.h"

#include "cli/LevelExport.h"
#include "model/backup/BackupStore.h"
#include "model/Attempt.h"
#include "model/SessionVerbs.h"
#include "model/level/LevelOrder.h"
#include "model/core/RomSession.h"
#include "model/exchange/LevelJson.h"
#include "model/exchange/LevelTmx.h"
#include "model/level/LevelRecords.h"
#include "model/patch/CartridgeChecksums.h"
#include "model/patch/Patch.h"
#include "model/patch/PatchLimits.h"
#include "model/rules/LevelCheck.h"
#include "model/scripting/ScriptEngineLoader.h"
#include "model/scripting/ScriptSession.h"
#include "model/tileart/TilesPng.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

#include <filesystem>
#include <utility>
#include <vector>

namespace mossgrove::cli {

namespace {

// Paths in messages use the platform's separators, so "out/a.png" shows as "out\a.png" on Windows.
QString Shown(const QString& path) { return QDir::toNativeSeparators(path); }

// Every message goes to err with the "mossgrove: " prefix; returning kExitFailure lets a caller
// write `return Fail(...)`, while callers that want another status ignore the result.
int Fail(Context& context, const QString& message) {
    context.err << "mossgrove: " << message << Qt::endl;
    return kExitFailure;
}

// The path comes before the problem: "mossgrove: roms/game.gb: cannot read: ...".
int FailAt(Context& context, const QString& path, const QString& problem) {
    return Fail(context, Shown(path) + QStringLiteral(": ") + problem);
}

// Both name one existing file (also through links).
bool SameFile(const QString& a, const QString& b) {
    // The error_code overload reports a path that does not exist as an error rather than throwing,
    // and the `!error` test turns that into false, so an output that does not exist yet never
    // counts as the input.
    std::error_code error;
    // Qt's own conversion to a path: UTF-16 on Windows, not the local code page.
    return std::filesystem::equivalent(QFileInfo(a).filesystemFilePath(), QFileInfo(b).filesystemFilePath(), error) &&
           !error;
}

// Declared ahead so PrepareSession can use it; the definition follows the other helpers.
QString BackupFolder(const Context& context);

// A command's session refuses to write over another program's work; a
// journal it cannot apply goes to the data folder's journals, as backups do.
void PrepareSession(RomSession& session, SessionUse use, Context& context) {
    // The before-write check captures context and session by reference and reads OpenPath only
    // when a write happens, so both must outlive every write of the session.
    session.SetUse(use);
    session.SetDataFolder(BackupFolder(context));
    if (context.romWriting)
        session.SetBeforeWriteCheck([&context, &session] { context.romWriting(session.OpenPath()); });
}

// What became of a journal of an earlier write found at the open, on stderr.
void ReportJournals(Context& context, const QString& path, const SessionOpenResult& opened) {
    // One line per journal note, each prefixed with the ROM's path.
    for (const JournalNote& note : opened.journals)
        context.err << "mossgrove: " << Shown(path) << ": " << note.text << Qt::endl;
}

// Opens the ROM with the editor's checks; on failure reports as the editor does and returns false.
bool OpenRom(RomSession& session, const QString& path, RomFile::Access access, Context& context) {
    // The seam sees the path and access before any check, even when the open then fails.
    if (context.romOpening) context.romOpening(path, access);
    // A script's session says so itself; any other is a command's.
    if (session.Use() == SessionUse::Window) PrepareSession(session, SessionUse::Command, context);
    // A session still in Window use is made a command's; RunScript's session already carries the
    // Script use, so PrepareSession is not run on it again.
    const SessionOpenResult opened = session.Open(path, access);
    // Each outcome other than Opened prints one message and returns false; the caller chooses the
    // exit status.
    switch (opened.outcome) {
    case SessionOpen::Opened:
        ReportJournals(context, path, opened);
        return true;
    // AlreadyOpen is reported like CannotOpen, with the reason CannotOpenReason finds for the
    // path.
    case SessionOpen::AlreadyOpen:  // each command opens one ROM once
    case SessionOpen::CannotOpen:
        FailAt(context, path, QStringLiteral("cannot open the ROM: ") + CannotOpenReason(path));
        return false;
    case SessionOpen::ReadOnly:  // the message names the file itself
        Fail(context, RomOpenRefusal(opened, Shown(path)));
        return false;
    case SessionOpen::NotTheGame:  // the window's words are an exclamation; here the file is named
        FailAt(context, path, QCoreApplication::translate("cli", "not a Snoopy's Magic Show ROM"));
        return false;
    case SessionOpen::TooShort:
        FailAt(context, path, RomOpenRefusal(opened, Shown(path)));
        return false;
    case SessionOpen::Failed:
        // The message is the text of the error the session caught.
        FailAt(context, path, QString::fromStdString(opened.error->what()));
        return false;
    }
    // Reached only for a value outside the enumerators.
    return false;
}

// The whole ROM, read through the open session (for a one-off patch or checksum).
bool ReadWholeRom(RomSession& session, QByteArray& bytes, Context& context) {
    // The qualified name calls the library function, not this wrapper of the same name.
    const Result<QByteArray> read = mossgrove::ReadWholeRom(session);
    if (!read.ok()) {
        FailAt(context, session.OpenPath(), read.error().message);
        return false;
    }
    // On failure `bytes` is left as it was.
    bytes = read.value();
    return true;
}

// The largest JSON or TMX file an import reads: an export of all 86 levels is about 250 KB.
constexpr qsizetype kMaxImportFileSize = qsizetype{4} * 1024 * 1024;

// Integer division rounds down: the 4 MiB limit shows as "4".
QString MiB(qsizetype bytes) { return QString::number(bytes / (1024 * 1024)); }

// Reads a file whole, refusing one over `limit` bytes from its size, before a
// byte is read; a file that grows meanwhile (or a pipe) stops at limit + 1.
bool ReadWholeFile(const QString& path, QByteArray& bytes, qsizetype limit, const QString& what, Context& context) {
    QFile file(path);
    // A folder gets its own message before any open is tried.
    if (QFileInfo(path).isDir()) {
        FailAt(context, path, QStringLiteral("cannot read: this is a folder, not a file"));
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        FailAt(context, path, QStringLiteral("cannot read: ") + file.errorString());
        return false;
    }
    // Returns false so a caller can `return tooLarge(...)` in one step.
    const auto tooLarge = [&](qint64 size) {
        FailAt(context, path, QStringLiteral("this file is %1 bytes; %2 is at most %3 MiB").arg(size).arg(what, MiB(limit)));
        return false;
    };
    // Only a file with a known size is refused up front: with the 4 MiB limit a 5 MiB file is
    // refused without a byte being read.
    if (!file.isSequential() && file.size() > limit) return tooLarge(file.size());
    // One byte past the limit tells an over-long stream from one of exactly `limit` bytes: 4194305
    // bytes read means too large.
    bytes = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError) {
        FailAt(context, path, QStringLiteral("cannot read: ") + file.errorString());
        return false;
    }
    // For a pipe the size named is limit + 1, as far as the read went.
    if (bytes.size() > limit) return tooLarge(bytes.size());
    return true;
}

// WriteOutputFile's message is printed as it comes, without a path prefix.
bool WriteOutput(const QString& path, const QByteArray& bytes, Context& context) {
    const Result<void> written = WriteOutputFile(path, bytes);
    if (!written.ok()) Fail(context, written.error().message);
    return written.ok();
}

// The output must never be one of the inputs: a command only ever creates files.
bool RefuseOverwritingInput(const QString& output, const QString& input, const QString& what, Context& context) {
    // A new output, which does not exist yet, always passes.
    if (!SameFile(output, input)) return true;
    FailAt(context, output, QStringLiteral("this is the %1 itself; choose another output file").arg(what));
    return false;
}

// Backs the ROM up before the session's first write and remembers where.
void GuardWithBackup(RomSession& session, BackupStore& store, QString& backupPath) {
    // The store and backupPath are captured by reference and must outlive the session's writes;
    // backupPath stays empty until a backup is taken.
    mossgrove::GuardWithBackup(session, [&store] { return &store; },
                               [&backupPath](const QString& taken) { backupPath = taken; });
}

QString BackupFolder(const Context& context) {
    // An empty backupFolder selects AppDataLocation.
    return context.backupFolder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                                          : context.backupFolder;
}

int ReportWriteError(Context& context, const QString& rom, const OperationError& error) {
    // A backup failure is named as such, so the user knows the ROM was left untouched.
    if (error.kind == OperationError::Kind::Backup)
        return FailAt(context, rom, QStringLiteral("no backup could be made, so nothing was written: ") + error.message);
    return FailAt(context, rom, error.message);
}

}  // namespace

// "out/level3.tmx" gives "out/level3-tiles.png", and "map.v2.tmx" gives "map.v2-tiles.png",
// because only the last suffix is dropped.
QString TilesetPathFor(const QString& mapPath) {
    // The map's path with its file name replaced, so a bare name stays bare.
    const QFileInfo map(mapPath);
    // Keeping the text before the file name exactly as typed keeps "level3.tmx" bare;
    // QFileInfo::path would add "./".
    return mapPath.left(mapPath.size() - map.fileName().size()) + map.completeBaseName() + QStringLiteral("-tiles.png");
}

// Refuses overwriting the ROM, opens it read-only, builds every output in memory, closes the ROM,
// then writes the files.
int Export(const ExportRequest& request, Context& context) {
    // Only a TMX export has a second file, the tileset image next to the map.
    const QString tilesetPath = request.format == ExportFormat::Tmx ? TilesetPathFor(request.output) : QString();
    if (!RefuseOverwritingInput(request.output, request.rom, QStringLiteral("ROM"), context)) return kExitFailure;
    if (!tilesetPath.isEmpty() && !RefuseOverwritingInput(tilesetPath, request.rom, QStringLiteral("ROM"), context))
        return kExitFailure;

    RomSession session;
    if (!OpenRom(session, request.rom, RomFile::Access::ReadOnly, context)) return kExitFailure;
    const RomFile& rom = session.File();

    QByteArray bytes, tilesetBytes;
    // Attempt turns a failure while reading or encoding into an error that is reported against the
    // ROM.
    const auto exported = Attempt([&] {
        switch (request.format) {
        case ExportFormat::Png: {
            TileGraphics graphics(rom);
            LoadGraphics(graphics);
            // With a level, a picture of that level; without one, the overview of all levels.
            bytes = EncodePng(request.level
                                  ? LevelPicture(graphics, rom, *request.level, request.drawSprites, request.scale)
                                  : OverviewPicture(graphics, rom, request.drawSprites, request.scale));
            break;
        }
        case ExportFormat::Json: {
            std::vector<exchange::LevelRecord> levels;
            if (request.level) {
                levels.push_back(ReadLevelRecord(rom, *request.level));
            } else {
                // Levels 1 to kLevelCount, in order.
                for (int level = 1; level <= kLevelCount; ++level) levels.push_back(ReadLevelRecord(rom, level));
            }
            bytes = exchange::LevelsToJson(levels);
            break;
        }
        case ExportFormat::Tmx: {
            TileGraphics graphics(rom);
            LoadGraphics(graphics);
            tilesetBytes = EncodePng(TilesetPicture(graphics));
            // The TMX branch always reads request.level, so a TMX request carries a level; the map
            // names its tileset by file name alone.
            bytes = exchange::LevelToTmx(ReadLevelRecord(rom, *request.level), QFileInfo(tilesetPath).fileName());
            break;
        }
        }
    });
    if (!exported.ok()) return FailAt(context, request.rom, exported.error().message);
    // The ROM is closed before any output is written.
    session.Close();

    if (!tilesetPath.isEmpty()) {
        // Recorded before the write, so that after a failed map write only a tileset made by this
        // run is removed.
        const bool tilesetExisted = QFileInfo::exists(tilesetPath);
        if (!WriteOutput(tilesetPath, tilesetBytes, context)) return kExitFailure;
        if (!WriteOutput(request.output, bytes, context)) {
            // A tileset that existed before stays, holding the new image.
            if (!tilesetExisted) QFile::remove(tilesetPath);
            return kExitFailure;
        }
        context.out << "Wrote " << Shown(request.output) << " and its tileset image " << Shown(tilesetPath) << Qt::endl;
        return kExitSuccess;
    }
    if (!WriteOutput(request.output, bytes, context)) return kExitFailure;
    context.out << "Wrote " << Shown(request.output) << Qt::endl;
    return kExitSuccess;
}

// Parses and checks the whole file first, then opens the ROM for writing, arms the backup and
// applies one change per map and, for JSON, per header.
int Import(const ImportRequest& request, Context& context) {
    QByteArray contents;
    if (!ReadWholeFile(request.file, contents, kMaxImportFileSize,
                       request.format == ImportFormat::Json ? QStringLiteral("a JSON level file")
                                                            : QStringLiteral("a Tiled map of a level"),
                       context))
        return kExitFailure;

    // Everything is checked before the ROM is even opened.
    std::vector<exchange::LevelRecord> levels;
    // Zero means the level was not moved, since levels are numbered from 1.
    int fromLevel = 0;  // the file's level, when --level puts it elsewhere
    if (request.format == ImportFormat::Json) {
        auto parsed = exchange::LevelsFromJson(contents);
        if (!parsed.ok()) return FailAt(context, request.file, parsed.error().message);
        levels = std::move(parsed).value();
        if (request.level) {
            // That level of the file; a file of one level goes wherever --level says.
            if (levels.size() == 1 && levels.front().level != *request.level) {
                fromLevel = std::exchange(levels.front().level, *request.level);
            } else {
                // In a file of several levels, only records of the chosen level stay; if there are
                // two of them, both stay.
                std::erase_if(levels, [&](const exchange::LevelRecord& record) { return record.level != *request.level; });
            }
            if (levels.empty())
                return FailAt(context, request.file, QStringLiteral("holds no level %1; nothing was written").arg(*request.level));
        }
        // Covers a JSON file with an empty list and no --level.
        if (levels.empty()) return FailAt(context, request.file, QStringLiteral("holds no levels; nothing was written"));
    } else {
        auto parsed = exchange::LevelFromTmx(contents);
        if (!parsed.ok()) return FailAt(context, request.file, parsed.error().message);
        const exchange::TmxLevel& map = parsed.value();
        exchange::LevelRecord record;
        record.map = map.map;
        // For a Tiled map, --level overrides the number the map holds.
        if (request.level) {
            record.level = *request.level;
        } else if (!map.level) {
            FailAt(context, request.file, QStringLiteral("a .tmx import needs --level: the map holds no level number"));
            // A missing number is a usage mistake (2); a number that cannot be read is a bad file
            // (1).
            return kExitUsage;
        } else if (!map.level->ok()) {
            FailAt(context, request.file, map.level->error().message + QStringLiteral("; --level chooses the level"));
            return kExitFailure;
        } else {
            record.level = map.level->value();
        }
        // A Tiled map carries only the map, so its record's header is never written.
        levels.push_back(record);
    }

    RomSession session;
    if (!OpenRom(session, request.rom, RomFile::Access::ReadWrite, context)) return kExitFailure;
    BackupStore store(BackupFolder(context));
    QString backupPath;
    GuardWithBackup(session, store, backupPath);

    const bool withHeaders = request.format == ImportFormat::Json;
    std::vector<RomChange> changes;
    for (const exchange::LevelRecord& record : levels) {
        // Each level's map goes at the offset its table gives; a JSON import also writes the
        // header from the header table.
        changes.push_back({LevelMapOffset(kLevelMapTable, record.level), {}, {record.map.begin(), record.map.end()}});
        if (withHeaders)
            changes.push_back(
                {LevelHeaderOffset(kLevelHeaderTable, record.level), {}, {record.header.begin(), record.header.end()}});
    }
    // A ROM that holds these bytes already is left alone: no backup, no write.
    const Result<bool> written = session.Apply(changes);
    // Apply returns true when it wrote something and false when the ROM held these bytes already.
    if (!written.ok()) return ReportWriteError(context, request.rom, written.error());
    const bool unchanged = !written.value();

    if (unchanged) {
        // Nothing was written, so no line may say that something was.
        context.out << Shown(request.rom) << " holds these bytes already: nothing changed, no backup taken" << Qt::endl;
        return kExitSuccess;
    }
    // Something was written, so the guard has taken a backup and set backupPath.
    context.out << "Backup of " << Shown(request.rom) << " saved as " << Shown(backupPath) << Qt::endl;
    if (!withHeaders) {
        // A Tiled import always holds exactly one level.
        context.out << "Wrote the map of level " << levels.front().level << " into " << Shown(request.rom) << Qt::endl;
    } else if (fromLevel != 0) {
        context.out << "Wrote level " << fromLevel << " of " << Shown(request.file) << " (map and header) into level "
                    << levels.front().level << " of " << Shown(request.rom) << Qt::endl;
    } else if (levels.size() == 1) {
        context.out << "Wrote level " << levels.front().level << " (map and header) into " << Shown(request.rom)
                    << Qt::endl;
    } else {
        context.out << "Wrote " << levels.size() << " levels (maps and headers) into " << Shown(request.rom) << Qt::endl;
    }
    return kExitSuccess;
}

// The format comes from the output's extension and is dereferenced without a check, so the caller
// must pass a path with a known patch extension.
int MakePatchFile(const QString& original, const QString& modified, const QString& output, Context& context) {
    const patch::PatchFormat format = *patch::PatchFormatForPath(output);
    if (!RefuseOverwritingInput(output, original, QStringLiteral("original"), context) ||
        !RefuseOverwritingInput(output, modified, QStringLiteral("modified file"), context))
        return kExitFailure;

    QByteArray source, target;
    {
        // The block closes the original's session before the modified file is read.
        RomSession session;
        if (!OpenRom(session, original, RomFile::Access::ReadOnly, context)) return kExitFailure;
        if (!ReadWholeRom(session, source, context)) return kExitFailure;
    }
    // The modified file is read as a plain file up to kMaxPatchedSize, so it is not put through
    // the ROM checks the original passes.
    if (!ReadWholeFile(modified, target, patch::kMaxPatchedSize, QStringLiteral("a Game Boy ROM"), context))
        return kExitFailure;

    // Attempt turns a failure while making the patch into an error reported against the output.
    const auto made = Attempt([&] { return patch::MakePatch(format, source, target); });
    if (!made.ok()) return FailAt(context, output, made.error().message);
    const QByteArray& patchBytes = made.value();
    if (!WriteOutput(output, patchBytes, context)) return kExitFailure;
    context.out << "Wrote the " << patch::PatchFormatName(format) << " patch " << Shown(output) << " ("
                << patchBytes.size() << " bytes)" << Qt::endl;
    return kExitSuccess;
}

int ApplyPatchFile(const QString& rom, const QString& patchFile, const QString& output, Context& context) {
    // As in MakePatchFile, the format comes from the patch's extension and must be known.
    const patch::PatchFormat format = *patch::PatchFormatForPath(patchFile);
    if (!RefuseOverwritingInput(output, rom, QStringLiteral("ROM"), context) ||
        !RefuseOverwritingInput(output, patchFile, QStringLiteral("patch"), context))
        return kExitFailure;

    QByteArray source, patchBytes;
    {
        RomSession session;
        if (!OpenRom(session, rom, RomFile::Access::ReadOnly, context)) return kExitFailure;
        if (!ReadWholeRom(session, source, context)) return kExitFailure;
    }
    if (!ReadWholeFile(patchFile, patchBytes, patch::kMaxPatchFileSize, QStringLiteral("a patch"), context))
        return kExitFailure;

    // The patched result is limited to kMaxPatchedSize.
    const auto patched = Attempt([&] { return patch::ApplyPatch(format, source, patchBytes, patch::kMaxPatchedSize); });
    if (!patched.ok()) return FailAt(context, patchFile, patched.error().message);
    const QByteArray& result = patched.value();
    // A patch that yields zero bytes is refused rather than written as an empty file.
    if (result.isEmpty()) return FailAt(context, patchFile, QStringLiteral("this patch makes an empty file; nothing was written"));
    if (!WriteOutput(output, result, context)) return kExitFailure;
    context.out << "Wrote " << Shown(output) << " (" << result.size() << " bytes)" << Qt::endl;
    return kExitSuccess;
}

// Prints both checksums and exits 0 when both are right, 1 when they are wrong and --fix is
// absent; with --fix it reopens the ROM writable and writes the three checksum bytes.
int Checksum(const QString& rom, bool fix, Context& context) {
    // Read-only first, so a write-protected ROM can be checked; opened for
    // writing only when there is something to fix.
    RomSession session;
    if (!OpenRom(session, rom, RomFile::Access::ReadOnly, context)) return kExitFailure;
    QByteArray image;
    if (!ReadWholeRom(session, image, context)) return kExitFailure;
    // CheckChecksums needs an image long enough to hold the header, which the open has checked.
    const patch::ChecksumReport report = patch::CheckChecksums(image);  // the open checked the size

    // hex(0x3a, 2) gives "0x3A" and hex(0x1f, 4) gives "0x001F".
    const auto hex = [](unsigned value, int digits) {
        return QStringLiteral("0x") + QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
    };
    const auto verdict = [](bool ok) { return ok ? QStringLiteral("right") : QStringLiteral("wrong"); };
    context.out << "Header checksum (0x14D):       stored " << hex(report.storedHeader, 2) << "    computed "
                << hex(report.computedHeader, 2) << "    " << verdict(report.headerOk()) << Qt::endl;
    context.out << "Global checksum (0x14E-0x14F): stored " << hex(report.storedGlobal, 4) << "  computed "
                << hex(report.computedGlobal, 4) << "  " << verdict(report.globalOk()) << Qt::endl;
    // Nothing to fix, so the ROM is never opened for writing.
    if (report.headerOk() && report.globalOk()) return kExitSuccess;
    if (!fix) return FailAt(context, rom, QStringLiteral("the checksums are wrong; --fix writes the right ones"));

    // The read-only session must be closed before the same ROM is opened again for writing.
    session.Close();
    if (!OpenRom(session, rom, RomFile::Access::ReadWrite, context)) return kExitFailure;
    // The image is read again through the writable session, so the fixed bytes come from what that
    // session holds.
    if (!ReadWholeRom(session, image, context)) return kExitFailure;
    BackupStore store(BackupFolder(context));
    QString backupPath;
    GuardWithBackup(session, store, backupPath);
    // Three bytes written together from the header checksum's offset: the header byte, then the
    // global checksum's high and low bytes.
    const std::array<quint8, 3> fixed = patch::FixedChecksumBytes(image);
    if (const auto written = session.WriteBytes(patch::kHeaderChecksumOffset, {fixed.begin(), fixed.end()});
        !written.ok())
        return ReportWriteError(context, rom, written.error());
    context.out << "Backup of " << Shown(rom) << " saved as " << Shown(backupPath) << Qt::endl;
    context.out << "Fixed the checksums in " << Shown(rom) << ": header " << hex(fixed[0], 2) << ", global "
                << hex(static_cast<unsigned>(fixed[1] << 8 | fixed[2]), 4) << Qt::endl;
    return kExitSuccess;
}

// The changes are computed from the ROM's tables before the backup is armed; an error there is
// reported like a write error.
int ReorderLevels(const QString& rom, int a, int b, bool swap, Context& context) {
    RomSession session;
    if (!OpenRom(session, rom, RomFile::Access::ReadWrite, context)) return kExitFailure;
    auto changes = ReorderChanges(session.File(), kLevelMapTable, kLevelHeaderTable,
                                  swap ? SwappedOrder(a, b) : MovedOrder(a, b));
    if (!changes.ok()) return ReportWriteError(context, rom, changes.error());
    BackupStore store(BackupFolder(context));
    QString backupPath;
    GuardWithBackup(session, store, backupPath);
    const Result<bool> written = session.Apply(changes.value());
    if (!written.ok()) return ReportWriteError(context, rom, written.error());
    // The backup line appears only when Apply wrote something; the summary line is printed either
    // way.
    if (written.value()) context.out << "Backup of " << Shown(rom) << " saved as " << Shown(backupPath) << Qt::endl;
    if (swap)
        context.out << "Swapped levels " << a << " and " << b << " (maps and headers) in " << Shown(rom) << Qt::endl;
    else
        context.out << "Moved level " << a << " to " << b << " (maps and headers) in " << Shown(rom) << Qt::endl;
    return kExitSuccess;
}

// Refuses overwriting the ROM, renders every tile pattern to PNG in memory, closes the ROM, then
// writes the image.
int ExportTiles(const QString& rom, const QString& output, Context& context) {
    if (!RefuseOverwritingInput(output, rom, QStringLiteral("ROM"), context)) return kExitFailure;
    RomSession session;
    if (!OpenRom(session, rom, RomFile::Access::ReadOnly, context)) return kExitFailure;
    const auto png = Attempt([&] { return TilesToPng(ReadPatterns(session.File())); });
    if (!png.ok()) return FailAt(context, rom, png.error().message);
    session.Close();
    if (!WriteOutput(output, png.value(), context)) return kExitFailure;
    context.out << "Wrote the " << kPatternCount << " tile patterns of " << Shown(rom) << " to " << Shown(output)
                << Qt::endl;
    return kExitSuccess;
}

// Parses the PNG before the ROM is opened, compares its patterns with the ROM's, and writes only
// the patterns that differ.
int ImportTiles(const QString& rom, const QString& file, Context& context) {
    QByteArray contents;
    // 256 patterns are 128×128 pixels: even an uncompressed true-colour PNG of them is far below this.
    if (!ReadWholeFile(file, contents, kMaxImportFileSize, QStringLiteral("a tiles PNG"), context)) return kExitFailure;
    auto parsed = ParseTilesPng(contents);
    if (!parsed.ok()) return FailAt(context, file, parsed.error().message + QStringLiteral("; nothing was written"));
    const PatternSet& edited = parsed.value();

    RomSession session;
    if (!OpenRom(session, rom, RomFile::Access::ReadWrite, context)) return kExitFailure;
    const auto changed = Attempt([&] { return PatternWrites(ReadPatterns(session.File()), edited); });
    if (!changed.ok()) return FailAt(context, rom, changed.error().message);
    const std::vector<PatternWrite>& writes = changed.value();
    // When no pattern differs, no backup is taken and the command still succeeds.
    if (writes.empty()) {
        context.out << "No pattern of " << Shown(file) << " differs from " << Shown(rom) << "; nothing was written"
                    << Qt::endl;
        return kExitSuccess;
    }

    BackupStore store(BackupFolder(context));
    QString backupPath;
    GuardWithBackup(session, store, backupPath);
    std::vector<RomChange> changes;
    // One change per changed pattern, at that pattern's offset.
    for (const PatternWrite& write : writes) changes.push_back({write.offset, {}, {write.bytes.begin(), write.bytes.end()}});
    if (const Result<bool> written = session.Apply(changes); !written.ok())
        return ReportWriteError(context, rom, written.error());

    QStringList tiles;
    // The tile numbers, in the order PatternWrites gave them.
    for (const PatternWrite& write : writes) tiles << QString::number(write.tile);
    context.out << "Backup of " << Shown(rom) << " saved as " << Shown(backupPath) << Qt::endl;
    context.out << "Changed " << writes.size() << (writes.size() == 1 ? " pattern" : " patterns") << " in "
                << Shown(rom) << " (tile " << tiles.join(QStringLiteral(", ")) << ")" << Qt::endl;
    return kExitSuccess;
}

namespace {

// "level 3 (4, 7): severity: message [rule]"; the cell part appears only when the finding has a
// cell.
QString FindingLine(const Finding& finding) {
    QString line = QStringLiteral("level %1").arg(finding.level);
    if (finding.cell) line += QStringLiteral(" (%1, %2)").arg(finding.cell->x()).arg(finding.cell->y());
    return line + QStringLiteral(": %1: %2 [%3]").arg(SeverityName(finding.severity), finding.message, finding.rule);
}

// A JSON string, quoted and escaped.
QByteArray JsonString(const QString& text) {
    // Wrapping the text in a one-element array and dropping the brackets leaves the quoted,
    // escaped string: ["a\"b"] gives "a\"b".
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// One finding to a line, its keys in the order a reader expects them.
QByteArray FindingsJson(const std::vector<Finding>& findings) {
    // Built by hand to keep the key order, since QJsonObject stores its keys sorted.
    QByteArray json = "{\"findings\": [";
    for (std::size_t i = 0; i < findings.size(); ++i) {
        const Finding& finding = findings[i];
        // A finding without a cell has null column and row.
        const QByteArray column = finding.cell ? QByteArray::number(finding.cell->x()) : QByteArray("null");
        const QByteArray row = finding.cell ? QByteArray::number(finding.cell->y()) : QByteArray("null");
        json += (i == 0 ? "\n  " : ",\n  ");
        json += "{\"level\": " + QByteArray::number(finding.level) + ", \"column\": " + column + ", \"row\": " + row +
                ", \"severity\": " + JsonString(SeverityName(finding.severity)) + ", \"rule\": " + JsonString(finding.rule) +
                ", \"message\": " + JsonString(finding.message) + "}";
    }
    // An empty list comes out as {"findings": []}.
    json += findings.empty() ? "]}\n" : "\n]}\n";
    return json;
}

}  // namespace

// Exit 0 when no finding is an error, 1 when any is, and 2 when the ROM could not be opened or
// checked.
int Check(const QString& rom, std::optional<int> level, bool json, Context& context) {
    // Status 1 says that a level has an error, so a check that could not run is 2.
    RomSession session;
    if (!OpenRom(session, rom, RomFile::Access::ReadOnly, context)) return kExitUsage;
    auto checked = Attempt([&] {
        return CheckStoredLevels(session.File(), kLevelMapTable, kLevelHeaderTable,
                                 level ? std::vector<int>{*level} : AllLevels());
    });
    if (!checked.ok()) {
        FailAt(context, rom, checked.error().message);
        return kExitUsage;
    }
    const std::vector<Finding> findings = std::move(checked).value();
    session.Close();

    // The count decides the exit status in both output forms.
    const FindingCount count = CountFindings(findings);
    if (json) {
        context.out << FindingsJson(findings);
    } else {
        for (const Finding& finding : findings) context.out << FindingLine(finding) << Qt::endl;
        context.out << (level ? QStringLiteral("Checked level %1: ").arg(*level)
                              : QStringLiteral("Checked %1 levels: ").arg(kLevelCount))
                    << CountText(count) << Qt::endl;
    }
    // The JSON form ends with no endl, so the stream is flushed here.
    context.out.flush();
    return count.errors > 0 ? kExitFailure : kExitSuccess;
}

namespace {

// A script is text; anything this large is not one.
constexpr qsizetype kMaxScriptSize = qsizetype{4} * 1024 * 1024;

}  // namespace

// Checks the script file, opens the ROM writable if it can and read-only otherwise, runs the
// script against a host that collects writes, then applies them with a backup only if the script
// ended without error.
int RunScript(const ScriptRequest& request, Context& context) {
    // A device (/dev/zero) would be read without end and a pipe waited on: a script is a regular file.
    std::error_code statusError;
    // A missing path or a folder passes this test and is reported by ReadWholeFile.
    const auto status = std::filesystem::status(QFileInfo(request.file).filesystemFilePath(), statusError);
    if (!statusError && std::filesystem::exists(status) && !std::filesystem::is_directory(status) &&
        !std::filesystem::is_regular_file(status)) {
        FailAt(context, request.file, QStringLiteral("cannot read: this is not a regular file"));
        return kExitUsage;
    }
    QByteArray source;
    if (!ReadWholeFile(request.file, source, kMaxScriptSize, QStringLiteral("a script"), context)) return kExitUsage;
    RomSession session;
    // A script that only reads may run on a write-protected ROM; its writes are then refused.
    if (context.romOpening) context.romOpening(request.rom, RomFile::Access::ReadWrite);
    PrepareSession(session, SessionUse::Script, context);
    // Opened directly rather than through OpenRom, so a read-only refusal can be retried instead
    // of reported.
    SessionOpenResult opened = session.Open(request.rom, RomFile::Access::ReadWrite);
    if (opened.outcome == SessionOpen::Opened) ReportJournals(context, request.rom, opened);
    const bool readOnly = opened.outcome == SessionOpen::ReadOnly;
    if (readOnly) {
        session.Close();
        // The second try goes through OpenRom, which calls the seam again and reports any failure.
        if (!OpenRom(session, request.rom, RomFile::Access::ReadOnly, context)) return kExitUsage;
    } else if (opened.outcome != SessionOpen::Opened) {
        session.Close();
        // Any other failure is retried through OpenRom so that its message is printed.
        if (!OpenRom(session, request.rom, RomFile::Access::ReadWrite, context)) return kExitUsage;
    }

    QString unavailable;
    // When no engine can be made, `unavailable` holds the reason.
    const std::unique_ptr<scripting::ScriptEngine> engine = scripting::CreateEngine(unavailable);
    if (!engine) {
        Fail(context, unavailable);
        return kExitUsage;
    }
    engine->SetTimeLimit(request.timeoutMs);
    // The host reads the open ROM and keeps the script's writes pending rather than writing them.
    scripting::ScriptSession host(
        session.File(),
        [&context](scripting::LogKind kind, const QString& text) {
            // The log is the script's output (an export prints its file there); warnings and errors go apart.
            if (kind == scripting::LogKind::Log) {
                context.out << text << Qt::endl;
            } else {
                context.err << (kind == scripting::LogKind::Warn ? "warning: " : "error: ") << text << Qt::endl;
            }
        },
        request.arguments);
    // A script that fails leaves its pending writes unapplied.
    if (const auto error = engine->Run(Shown(request.file), QString::fromUtf8(source), host))
        return Fail(context, error->Text() + QStringLiteral("; nothing was written"));
    // A script that wrote nothing ends here, with no backup.
    if (host.Pending().Empty()) return kExitSuccess;
    if (readOnly)
        return FailAt(context, request.rom, QStringLiteral("the ROM is write-protected, so the script's changes were not written"));

    // The changes are kept so their bytes can be counted after Apply.
    std::vector<RomChange> changes = host.Pending().Changes();
    BackupStore store(BackupFolder(context));
    QString backupPath;
    GuardWithBackup(session, store, backupPath);
    const Result<bool> written = session.Apply(changes);
    if (!written.ok()) return ReportWriteError(context, request.rom, written.error());
    if (written.value()) {
        // Counts only bytes whose value changes: a change of four bytes with one already equal
        // counts 3.
        std::size_t bytes = 0;
        for (const RomChange& change : changes)
            for (std::size_t i = 0; i < change.after.size(); ++i) bytes += change.before[i] != change.after[i];
        // These reports go to err, since out carries the script's own log.
        context.err << "Backup of " << Shown(request.rom) << " saved as " << Shown(backupPath) << Qt::endl;
        context.err << (bytes == 1 ? QCoreApplication::translate("cli", "Wrote %1 byte to %2 (script %3)")
                                   : QCoreApplication::translate("cli", "Wrote %1 bytes to %2 (script %3)"))
                           .arg(bytes)
                           .arg(Shown(request.rom), Shown(request.file))
                    << Qt::endl;
    }
    return kExitSuccess;
}

}  // namespace mossgrove::cli
