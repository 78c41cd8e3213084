#pragma once
// The commands, with their arguments already checked for form. Each returns the
// exit status and has written its report to the context's streams; on failure
// nothing was created or changed.

#include "cli/CommandLine.h"

#include <optional>

namespace mossgrove::cli {

enum class ExportFormat { Png, Json, Tmx };

struct ExportRequest {
    QString rom;
    QString output;
    ExportFormat format = ExportFormat::Png;
    std::optional<int> level;  // all levels when not given (not for Tmx)
    bool drawSprites = true;
    int scale = 1;
};

enum class ImportFormat { Json, Tmx };

struct ImportRequest {
    QString rom;
    QString file;
    ImportFormat format = ImportFormat::Json;
        // Without it, the levels the file names. With it, that level of a JSON file,
    // or the one level of a file (JSON or TMX) written into that level instead.
    std::optional<int> level;
};

int Export(const ExportRequest& request, Context& context);
int Import(const ImportRequest& request, Context& context);
int MakePatchFile(const QString& original, const QString& modified, const QString& output, Context& context);
int ApplyPatchFile(const QString& rom, const QString& patchFile, const QString& output, Context& context);
int Checksum(const QString& rom, bool fix, Context& context);
// Moves level `a` to number `b` (the levels between shift by one), or swaps
// them: maps and headers in one write, after a backup. The numbers are checked by the caller.
int ReorderLevels(const QString& rom, int a, int b, bool swap, Context& context);
// All 256 tile patterns of ROM as an indexed PNG.
int ExportTiles(const QString& rom, const QString& output, Context& context);
// The patterns of a tiles PNG into ROM: only those that differ, in one write after a backup.
int ImportTiles(const QString& rom, const QString& file, Context& context);

// The level check of ROM's levels (all of them, or `level`), read only: one
// line per finding and a line with the totals, or with `json` the findings as
// JSON. 0 when no level checked has an error, 1 when one has, 2 when the check
// could not run (the ROM could not be opened or read).
int Check(const QString& rom, std::optional<int> level, bool json, Context& context);

// A script run without a window: FILE's JavaScript with ROM behind its
// `mossgrove` object, stopped after `timeoutMs`. Its writes are applied at the
// end in one write after a backup, or not at all. 0 when it finished, 1 when
// it threw, was stopped or gave a bad value (nothing written) or the write
// failed, 2 when it could not run (the script or the ROM cannot be read,
// scripting is not installed).
struct ScriptRequest {
    QString file;
    QString rom;
    int timeoutMs = 10'000;
    QStringList arguments;  // mossgrove.argv
};
int RunScript(const ScriptRequest& request, Context& context);

// The tileset image written beside a TMX map: "<map base name>-tiles.png" in the map's folder.
QString TilesetPathFor(const QString& mapPath);

}  // namespace mossgrove::cli
