/*
 * Serves a script's reads and writes of the ROM through two byte overlays. ChangeSet keeps single
 * bytes in an ordered map, and a read takes the ROM's bytes and lays those entries over them.
 * ScriptSession holds `canvas_`, the level the window shows, and `pending_`, the script's writes.
 * A read therefore sees the ROM, then the canvas level, then the pending bytes. Writes go only to
 * `pending_`, which the caller applies or Discard clears. Check runs the level rules on the level
 * as read and turns each finding into the script's form.
 */
#include "model/scripting/ScriptSession.h"

#include "model/level/LevelRecords.h"
#include "model/rules/LevelCheck.h"
#include "model/tileart/PatternCodec.h"

#include <algorithm>

namespace mossgrove::scripting {

void ChangeSet::Write(RomOffset offset, const std::uint8_t* bytes, std::size_t size) {
    // Each byte goes into the map separately, so overlapping writes keep the latest value per
    // offset; runs of adjacent bytes are rebuilt later by Changes.
    for (std::size_t i = 0; i < size; ++i) bytes_[offset + static_cast<RomOffset>(i)] = bytes[i];
}

std::vector<std::uint8_t> ChangeSet::Read(const RomFile& rom, RomOffset offset, std::size_t size) const {
    std::vector<std::uint8_t> bytes(size);
    rom.ReadBytes(offset, std::span(bytes.data(), bytes.size()));
    // The pending bytes replace the ROM's only after the read; a RomError from ReadBytes leaves
    // before any overlay is applied.
    Over(offset, bytes);
    return bytes;
}

void ChangeSet::Over(RomOffset offset, std::vector<std::uint8_t>& bytes) const {
    // lower_bound starts at the first pending offset at or after `offset`, and the loop stops at
    // `offset + size`: for offset 100 and 4 bytes, only entries 100..103 are laid over.
    for (auto it = bytes_.lower_bound(offset); it != bytes_.end() && it->first < offset + bytes.size(); ++it)
        bytes[it->first - offset] = it->second;
}

bool ChangeSet::Touches(RomOffset offset, std::size_t size) const {
    const auto it = bytes_.lower_bound(offset);
    // Only the first pending offset at or after `offset` needs checking: for offset 10 and size 2
    // with a pending byte at 12, the result is false.
    return it != bytes_.end() && it->first < offset + size;
}

std::vector<RomChange> ChangeSet::Changes() const {
    std::vector<RomChange> changes;
    for (const auto& [offset, byte] : bytes_) {
        // The map iterates in offset order, so a new change starts whenever an offset does not
        // follow the last one: pending bytes at 5, 6 and 9 give one change at 5 with two bytes and
        // one at 9 with one byte.
        if (changes.empty() || changes.back().offset + changes.back().after.size() != offset)
            changes.push_back({offset, {}, {}});
        changes.back().after.push_back(byte);
    }
    return changes;
}

ScriptSession::ScriptSession(const RomFile& rom, LogSink log, QStringList arguments, RomOffset mapBase,
                             RomOffset headerBase)
    : rom_(rom), log_(std::move(log)), arguments_(std::move(arguments)), mapBase_(mapBase), headerBase_(headerBase) {}

void ScriptSession::ShowCanvasLevel(const ScriptLevel& level) {
    canvasLevel_ = level.number;
    // The canvas level is stored like a write so that Read can lay it over the ROM; it only shapes
    // reads and is never applied.
    canvas_.Write(LevelMapOffset(mapBase_, level.number), level.map.data(), level.map.size());
    canvas_.Write(LevelHeaderOffset(headerBase_, level.number), level.header.data(), level.header.size());
}

void ScriptSession::RefuseCanvasLevel(int level, const QString& error) {
    refusedLevel_ = level;
    refusal_ = error;
}

bool ScriptSession::WroteOverCanvasEdits() const {
    const RomOffset map = LevelMapOffset(mapBase_, canvasLevel_);
    const RomOffset header = LevelHeaderOffset(headerBase_, canvasLevel_);
    // A `canvasLevel_` of 0 means no canvas level is shown. Only a pending write to the map range
    // counts as writing the level, since WriteLevel always writes the map and the header together.
    if (canvasLevel_ == 0 || !pending_.Touches(map, kLevelMapSize)) return false;
    try {
        // An empty ChangeSet reads the ROM as stored, so any difference in the map or the header
        // means the canvas held edits that the ROM does not have. A RomError gives false.
        return canvas_.Read(rom_, map, kLevelMapSize) != ChangeSet().Read(rom_, map, kLevelMapSize) ||
               canvas_.Read(rom_, header, kLevelHeaderSize) != ChangeSet().Read(rom_, header, kLevelHeaderSize);
    } catch (const RomError&) {
        return false;
    }
}

std::vector<std::uint8_t> ScriptSession::Read(RomOffset offset, std::size_t size) const {
    // The order matters: the canvas goes first and the pending bytes second, so the script's own
    // writes win over the canvas level.
    std::vector<std::uint8_t> bytes = canvas_.Read(rom_, offset, size);
    pending_.Over(offset, bytes);
    return bytes;
}

namespace {

// Runs a read or write of the ROM; a RomError becomes the script's error.
template <class Work>
bool Guarded(QString& error, Work&& work) {
    try {
        work();
        return true;
    } catch (const RomError& failure) {
        // The exception's what() text becomes the message that the script sees as its error.
        error = QString::fromStdString(failure.what());
        return false;
    }
}

}  // namespace

bool ScriptSession::ReadLevel(int level, ScriptLevel& out, QString& error) {
    // A write of a level is whole: once the script wrote it, it reads what it wrote.
    if (level == refusedLevel_ && !pending_.Touches(LevelMapOffset(mapBase_, level), kLevelMapSize)) {
        error = refusal_;
        return false;
    }
    // Both reads go through Read, so the level comes back with the canvas and the pending writes
    // over the ROM.
    return Guarded(error, [&] {
        const auto map = Read(LevelMapOffset(mapBase_, level), kLevelMapSize);
        const auto header = Read(LevelHeaderOffset(headerBase_, level), kLevelHeaderSize);
        out.number = level;
        std::copy(map.begin(), map.end(), out.map.begin());
        std::copy(header.begin(), header.end(), out.header.begin());
    });
}

bool ScriptSession::WriteLevel(const ScriptLevel& level, QString&) {
    // Map and header are written together, so the whole level is written. The level number arrives
    // already range-checked, so this never fails.
    pending_.Write(LevelMapOffset(mapBase_, level.number), level.map.data(), level.map.size());
    pending_.Write(LevelHeaderOffset(headerBase_, level.number), level.header.data(), level.header.size());
    return true;
}

bool ScriptSession::Metatile(int metatile, std::array<std::uint8_t, 4>& out, QString& error) {
    return Guarded(error, [&] {
        // MetatileOffset picks the table entry for the number, so metatile 9 reads entry 32, the
        // same entry SetMetatile writes.
        const auto entry = Read(MetatileOffset(metatile), kMetatileEntrySize);
        std::copy(entry.begin(), entry.end(), out.begin());
    });
}

bool ScriptSession::SetMetatile(int metatile, const std::array<std::uint8_t, 4>& tiles, QString&) {
    // As Save Selected Tile: metatile 9 is read from entry 32, so it is written there.
    pending_.Write(MetatileOffset(metatile), tiles.data(), tiles.size());
    return true;
}

bool ScriptSession::Pattern(int tile, std::array<std::uint8_t, kScriptPatternPixels>& out, QString& error) {
    return Guarded(error, [&] {
        const auto bytes = Read(PatternOffset(tile), kTilePatternSize);
        // The 16 file bytes decode to 64 pixel values, each 0..3, row by row.
        const PatternPixels pixels = DecodePatternPixels(std::span<const std::uint8_t, kTilePatternSize>(bytes.data(), kTilePatternSize));
        std::copy(pixels.begin(), pixels.end(), out.begin());
    });
}

bool ScriptSession::SetPattern(int tile, const std::array<std::uint8_t, kScriptPatternPixels>& pixels, QString&) {
    PatternPixels values{};
    std::copy(pixels.begin(), pixels.end(), values.begin());
    // Only the two low bits of each pixel survive encoding; a value of 5 is stored as 1.
    const PatternBytes bytes = EncodePattern(values);
    pending_.Write(PatternOffset(tile), bytes.data(), bytes.size());
    return true;
}

bool ScriptSession::Check(int level, std::vector<ScriptFinding>& out, QString& error) {
    ScriptLevel read;
    // The level is read through ReadLevel, so the check sees the canvas level and pending writes
    // and fails with the refusal error where one applies.
    if (!ReadLevel(level, read, error)) return false;
    LevelMap map{};
    LevelHeader header;
    std::copy(read.map.begin(), read.map.end(), map.begin());
    std::copy(read.header.begin(), read.header.end(), header.bytes.begin());
    // `out` is cleared only after a successful read; when the read fails it is left as it was
    // given.
    out.clear();
    for (const Finding& finding : CheckLevel(map, header, level)) {
        ScriptFinding found;
        found.level = finding.level;
        // A finding without a cell leaves column and row empty.
        if (finding.cell) {
            found.column = finding.cell->x();
            found.row = finding.cell->y();
        }
        found.severity = SeverityName(finding.severity);
        found.rule = finding.rule;
        found.message = finding.message;
        out.push_back(found);
    }
    return true;
}

void ScriptSession::Log(LogKind kind, const QString& text) {
    // Log text is dropped when the session was built without a sink.
    if (log_) log_(kind, text);
}

}  // namespace mossgrove::scripting
