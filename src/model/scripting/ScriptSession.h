#pragma once
// The host behind a script's `mossgrove` object: reads the open ROM and
// collects the script's writes as pending bytes over it, so the script reads
// what it wrote and nothing reaches the file until the caller applies them
// all at once (RomSession::Apply, or EditorModel::ApplyChangeSet in the window).

#include "model/core/RomFile.h"
#include "model/core/RomLayout.h"
#include "model/core/RomWrite.h"
#include "model/scripting/ScriptEngine.h"

#include <functional>
#include <map>
#include <vector>

namespace mossgrove::scripting {

// Bytes written over the ROM, by offset; a later write of a byte replaces the earlier one.
class ChangeSet {
public:
    void Write(RomOffset offset, const std::uint8_t* bytes, std::size_t size);
    // `size` bytes at `offset` as the ROM holds them with the pending ones over them. Throws RomError.
    std::vector<std::uint8_t> Read(const RomFile& rom, RomOffset offset, std::size_t size) const;
    // Puts the pending bytes over `bytes`, which hold the `bytes.size()` bytes from `offset`.
    void Over(RomOffset offset, std::vector<std::uint8_t>& bytes) const;
    // Whether a pending byte lies in the `size` bytes from `offset`.
    bool Touches(RomOffset offset, std::size_t size) const;
    bool Empty() const { return bytes_.empty(); }
    void Clear() { bytes_.clear(); }
    // The pending bytes as changes of adjacent bytes, in offset order (their `before` left empty).
    std::vector<RomChange> Changes() const;

private:
    std::map<RomOffset, std::uint8_t> bytes_;
};

class ScriptSession final : public ScriptHost {
public:
    using LogSink = std::function<void(LogKind kind, const QString& text)>;
    ScriptSession(const RomFile& rom, LogSink log, QStringList arguments = {},
                  RomOffset mapBase = kLevelMapTable, RomOffset headerBase = kLevelHeaderTable);

    ChangeSet& Pending() { return pending_; }
    const ChangeSet& Pending() const { return pending_; }

    // In the window: level `level.number` reads as the canvas holds it, the
    // user's unwritten edits included, until the script writes it.
    void ShowCanvasLevel(const ScriptLevel& level);
    // In the window, when the header panel holds a field no header can be
    // built from: reading level `level` fails with `error` until the script writes it.
    void RefuseCanvasLevel(int level, const QString& error);
    // Whether the script wrote the canvas level while the canvas held edits not written to the ROM.
    bool WroteOverCanvasEdits() const;

    bool ReadLevel(int level, ScriptLevel& out, QString& error) override;
    bool WriteLevel(const ScriptLevel& level, QString& error) override;
    bool Metatile(int metatile, std::array<std::uint8_t, 4>& out, QString& error) override;
    bool SetMetatile(int metatile, const std::array<std::uint8_t, 4>& tiles, QString& error) override;
    bool Pattern(int tile, std::array<std::uint8_t, kScriptPatternPixels>& out, QString& error) override;
    bool SetPattern(int tile, const std::array<std::uint8_t, kScriptPatternPixels>& pixels, QString& error) override;
    bool Check(int level, std::vector<ScriptFinding>& out, QString& error) override;
    void Log(LogKind kind, const QString& text) override;
    QStringList Arguments() const override { return arguments_; }
    void Discard() override { pending_.Clear(); }

private:
    // `size` bytes at `offset` as the script sees them: the ROM, the canvas level over it, its own writes over both.
    std::vector<std::uint8_t> Read(RomOffset offset, std::size_t size) const;

    const RomFile& rom_;
    LogSink log_;
    QStringList arguments_;
    RomOffset mapBase_;
    RomOffset headerBase_;
    ChangeSet pending_;
    // The level on the canvas as bytes over the ROM; never applied.
    ChangeSet canvas_;
    int canvasLevel_ = 0;
    int refusedLevel_ = 0;
    QString refusal_;
};

}  // namespace mossgrove::scripting
