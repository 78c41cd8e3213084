#pragma once
// What the Game Boy view needs from an emulator core. The core itself lives in
// a plugin that is loaded on first use (GameBoyCoreLoader), so the editor and
// the command line never load the emulator library at start-up.

#include <QImage>
#include <QString>
#include <QtPlugin>
#include <array>
#include <cstdint>
#include <memory>

namespace mossgrove::gameboy {

inline constexpr int kScreenWidth = 160;
inline constexpr int kScreenHeight = 144;
// The Game Boy's frame rate: 4194304 clock cycles a second, 70224 a frame.
inline constexpr double kFramesPerSecond = 4194304.0 / 70224.0;

// The joypad bits setKeys takes.
enum Key : std::uint32_t {
    KeyA = 1u << 0,
    KeyB = 1u << 1,
    KeySelect = 1u << 2,
    KeyStart = 1u << 3,
    KeyRight = 1u << 4,
    KeyLeft = 1u << 5,
    KeyUp = 1u << 6,
    KeyDown = 1u << 7,
};

class Core {
public:
    virtual ~Core() = default;

    // The four shades of the original Game Boy; takes effect with the next LoadRom.
    virtual void SetPalette(const std::array<QRgb, 4>& shades) = 0;
    // Loads the cartridge file and starts it; on failure says why in `error`.
    virtual bool LoadRom(const QString& path, QString& error) = 0;
    virtual bool HasRom() const = 0;
    virtual void Reset() = 0;
    virtual void RunFrame() = 0;
    virtual void SetKeys(std::uint32_t keys) = 0;
    // The last frame, 160x144, in the palette's colours.
    virtual QImage Frame() const = 0;
    virtual std::uint64_t FramesRun() const = 0;

    // The running cartridge's byte at a file offset, and a change to it that the
    // program sees at its next read. False when the offset is outside the cartridge.
    virtual int RomByte(std::uint32_t offset) const = 0;
    virtual bool WriteRomByte(std::uint32_t offset, std::uint8_t value) = 0;

    // Plays the cartridge's sound on the default audio device while enabled;
    // without a device it stays silent. Off at first.
    virtual void SetSoundEnabled(bool enabled) = 0;
    virtual bool SoundPlaying() const = 0;
};

class CoreFactory {
public:
    virtual ~CoreFactory() = default;
    virtual std::unique_ptr<Core> CreateCore() = 0;
};

}  // namespace mossgrove::gameboy

#define MossgroveGameBoyCoreFactory_iid "org.mossgrove.GameBoyCoreFactory/1"
Q_DECLARE_INTERFACE(mossgrove::gameboy::CoreFactory, MossgroveGameBoyCoreFactory_iid)
