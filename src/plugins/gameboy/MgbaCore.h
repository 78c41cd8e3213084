#pragma once
// The Game Boy view's core on top of mGBA's library (libmgba).

#include "views/gameboy/GameBoyCore.h"

#include <vector>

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
    int AudioSampleRate() const override;
    int TakeAudio(std::int16_t* stereo, int frames) override;

private:
    void ApplyPalette();

    mCore* core_ = nullptr;
    // The core draws into this, 256 pixels a row (its largest picture is 256x224).
    std::vector<std::uint32_t> pixels_;
    std::array<QRgb, 4> shades_{qRgb(255, 255, 255), qRgb(170, 170, 170), qRgb(85, 85, 85), qRgb(0, 0, 0)};
    bool hasRom_ = false;
    std::uint64_t framesRun_ = 0;
};

}  // namespace mossgrove::gameboy
