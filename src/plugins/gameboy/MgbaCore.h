#pragma once
// The Game Boy view's core on top of mGBA's library (libmgba).

#include "views/gameboy/GameBoyCore.h"

#include <memory>
#include <vector>

class QAudioSink;
class QIODevice;

struct mCore;

namespace mossgrove::gameboy {

class MgbaCore final : public Core {
public:
    MgbaCore();
    ~MgbaCore() override;
    MgbaCore(const MgbaCore&) = delete;
    MgbaCore& operator=(const MgbaCore&) = delete;

    bool IsReady() const { return core_ != nullptr; }

    void SetPalette(const std::array<QRgb, 4>& shades) override;
    bool LoadRom(const QString& path, QString& error) override;
    bool HasRom() const override { return hasRom_; }
    void Reset() override;
    void RunFrame() override;
    void SetKeys(std::uint32_t keys) override;
    QImage Frame() const override;
    std::uint64_t FramesRun() const override { return framesRun_; }
    int RomByte(std::uint32_t offset) const override;
    bool WriteRomByte(std::uint32_t offset, std::uint8_t value) override;
    void SetSoundEnabled(bool enabled) override;
    bool SoundPlaying() const override;

private:
    void ApplyPalette();
    // Moves the samples the last frames made to the audio device, or drops them.
    void PassSound();

    mCore* core_ = nullptr;
    // The core draws into this, 256 pixels a row (its largest picture is 256x224).
    std::vector<std::uint32_t> pixels_;
    std::array<QRgb, 4> shades_{qRgb(255, 255, 255), qRgb(170, 170, 170), qRgb(85, 85, 85), qRgb(0, 0, 0)};
    bool hasRom_ = false;
    std::uint64_t framesRun_ = 0;
#ifdef MOSSGROVE_GAMEBOY_SOUND
    std::unique_ptr<QAudioSink> sink_;
    QIODevice* sound_ = nullptr;  // the sink's buffer, while it plays
#endif
    std::vector<std::int16_t> samples_;
};

}  // namespace mossgrove::gameboy
