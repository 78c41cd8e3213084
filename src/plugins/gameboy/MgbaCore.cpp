#include "plugins/gameboy/MgbaCore.h"

#include <QFile>
#ifdef MOSSGROVE_GAMEBOY_SOUND
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#endif

#include <mgba-util/vfs.h>
#include <mgba/core/blip_buf.h>
#include <mgba/core/config.h>
#include <mgba/core/core.h>
#include <mgba/core/log.h>

namespace mossgrove::gameboy {

namespace {

constexpr int kBufferStride = 256;
constexpr int kBufferRows = 224;
constexpr int kCartridgeBank = 0x4000;
constexpr int kSampleRate = 48000;
constexpr int kAudioBufferFrames = 2048;

// The library reports to standard error by default; the view has nowhere to show it.
void Quiet(mLogger*, int, mLogLevel, const char*, va_list) {}
mLogger quietLogger{Quiet, nullptr};

// The core keeps colours at five bits a channel, so a shade comes back slightly
// changed; it is shown as the palette colour it is closest to.
int Distance(QRgb a, QRgb b) {
    const int r = qRed(a) - qRed(b), g = qGreen(a) - qGreen(b), bl = qBlue(a) - qBlue(b);
    return r * r + g * g + bl * bl;
}

}  // namespace

MgbaCore::MgbaCore() : pixels_(static_cast<std::size_t>(kBufferStride) * kBufferRows) {
    mLogSetDefaultLogger(&quietLogger);
    core_ = mCoreCreate(mPLATFORM_GB);
    if (!core_) return;
    if (!core_->init(core_)) {
        core_ = nullptr;
        return;
    }
    // Only settings made here: the user's mGBA configuration is never read.
    mCoreInitConfig(core_, nullptr);
    for (const char* key : {"gb.model", "sgb.model", "cgb.model", "cgb.hybridModel", "cgb.sgbModel"})
        mCoreConfigSetValue(&core_->config, key, "DMG");
    mCoreConfigSetIntValue(&core_->config, "sgb.borders", 0);
    ApplyPalette();
    core_->setVideoBuffer(core_, reinterpret_cast<color_t*>(pixels_.data()), kBufferStride);
    core_->setAudioBufferSize(core_, kAudioBufferFrames);
}

MgbaCore::~MgbaCore() {
    SetSoundEnabled(false);
    if (!core_) return;
    if (hasRom_) core_->unloadROM(core_);
    mCoreConfigDeinit(&core_->config);
    core_->deinit(core_);
}

void MgbaCore::ApplyPalette() {
    // Background, first and second sprite palette all take the same four shades.
    for (int i = 0; i < 12; ++i) {
        const QRgb shade = shades_[static_cast<std::size_t>(i % 4)];
        const QByteArray key = QByteArrayLiteral("gb.pal[") + QByteArray::number(i) + ']';
        mCoreConfigSetIntValue(&core_->config, key.constData(), static_cast<int>(shade & 0xFFFFFF));
    }
    core_->loadConfig(core_, &core_->config);
}

void MgbaCore::SetPalette(const std::array<QRgb, 4>& shades) {
    shades_ = shades;
    if (core_) ApplyPalette();
}

bool MgbaCore::LoadRom(const QString& path, QString& error) {
    if (!core_) {
        error = QStringLiteral("The Game Boy core could not be started.");
        return false;
    }
    if (hasRom_) {
        core_->unloadROM(core_);
        hasRom_ = false;
    }
    // Read here and handed over as memory (mGBA copies it): the core never
    // opens a file by a path, so no system's file flags or path encodings come in.
    QFile rom(path);
    const QByteArray bytes = rom.open(QIODevice::ReadOnly) ? rom.readAll() : QByteArray();
    VFile* file = rom.error() == QFileDevice::NoError
                      ? VFileMemChunk(bytes.constData(), static_cast<size_t>(bytes.size()))
                      : nullptr;
    if (!file) {
        error = QStringLiteral("The cartridge %1 could not be opened.").arg(path);
        return false;
    }
    if (!core_->loadROM(core_, file)) {  // the core closes the file when this fails
        error = QStringLiteral("The Game Boy core does not take %1 as a cartridge.").arg(path);
        return false;
    }
    hasRom_ = true;
    ApplyPalette();
    blip_set_rates(core_->getAudioChannel(core_, 0), core_->frequency(core_), kSampleRate);
    blip_set_rates(core_->getAudioChannel(core_, 1), core_->frequency(core_), kSampleRate);
    Reset();
    return true;
}

void MgbaCore::Reset() {
    if (!hasRom_) return;
    core_->reset(core_);
    framesRun_ = 0;
}

void MgbaCore::RunFrame() {
    if (!hasRom_) return;
    core_->runFrame(core_);
    ++framesRun_;
    PassSound();
}

void MgbaCore::SetKeys(std::uint32_t keys) {
    if (core_) core_->setKeys(core_, keys);
}

QImage MgbaCore::Frame() const {
    QImage frame(kScreenWidth, kScreenHeight, QImage::Format_RGB32);
    // The core's pixels are bytes red, green, blue, unused; a frame holds a
    // handful of colours, so each is matched to a shade once and remembered.
    std::array<std::uint32_t, 16> seen{};
    std::array<QRgb, 16> shown{};
    std::size_t known = 0;
    const auto shadeOf = [&](std::uint32_t pixel) {
        for (std::size_t i = 0; i < known; ++i)
            if (seen[i] == pixel) return shown[i];
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&pixel);
        const QRgb colour = qRgb(bytes[0], bytes[1], bytes[2]);
        QRgb best = shades_[0];
        for (QRgb shade : shades_)
            if (Distance(colour, shade) < Distance(colour, best)) best = shade;
        if (known < seen.size()) {
            seen[known] = pixel;
            shown[known++] = best;
        }
        return best;
    };
    for (int y = 0; y < kScreenHeight; ++y) {
        const std::uint32_t* in = pixels_.data() + static_cast<std::size_t>(y) * kBufferStride;
        auto* out = reinterpret_cast<QRgb*>(frame.scanLine(y));
        std::uint32_t last = in[0] & 0x00FFFFFFu;
        QRgb lastShade = shadeOf(last);
        for (int x = 0; x < kScreenWidth; ++x) {
            const std::uint32_t pixel = in[x] & 0x00FFFFFFu;
            if (pixel != last) {
                last = pixel;
                lastShade = shadeOf(pixel);
            }
            out[x] = lastShade;
        }
    }
    return frame;
}

int MgbaCore::RomByte(std::uint32_t offset) const {
    if (!hasRom_ || offset >= core_->romSize(core_)) return -1;
    if (offset < kCartridgeBank) return static_cast<int>(core_->rawRead8(core_, offset, 0));
    return static_cast<int>(
        core_->rawRead8(core_, kCartridgeBank + offset % kCartridgeBank, static_cast<int>(offset / kCartridgeBank)));
}

bool MgbaCore::WriteRomByte(std::uint32_t offset, std::uint8_t value) {
    if (!hasRom_ || offset >= core_->romSize(core_)) return false;
    // rawWrite8 patches the cartridge's own bytes (bank 0 below 0x4000, the
    // numbered bank at 0x4000..0x7FFF), not the bus, so no mapper register is touched.
    if (offset < kCartridgeBank)
        core_->rawWrite8(core_, offset, 0, value);
    else
        core_->rawWrite8(core_, kCartridgeBank + offset % kCartridgeBank, static_cast<int>(offset / kCartridgeBank),
                         value);
    return RomByte(offset) == value;
}

#ifdef MOSSGROVE_GAMEBOY_SOUND
bool MgbaCore::SoundPlaying() const { return sink_ != nullptr; }

void MgbaCore::SetSoundEnabled(bool enabled) {
    if (!enabled) {
        if (sink_) sink_->stop();
        sink_.reset();
        sound_ = nullptr;
        return;
    }
    if (sink_) return;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return;  // no audio device: silent, and nothing to report
    QAudioFormat format;
    format.setSampleRate(kSampleRate);
    format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) return;
    sink_ = std::make_unique<QAudioSink>(device, format);
    sink_->setBufferSize(kAudioBufferFrames * 4 * 2);
    sound_ = sink_->start();
    if (!sound_) sink_.reset();
}

void MgbaCore::PassSound() {
    blip_t* left = core_->getAudioChannel(core_, 0);
    blip_t* right = core_->getAudioChannel(core_, 1);
    const int available = std::min(blip_samples_avail(left), blip_samples_avail(right));
    if (available <= 0) return;
    samples_.resize(static_cast<std::size_t>(available) * 2);
    blip_read_samples(left, samples_.data(), available, 1);
    blip_read_samples(right, samples_.data() + 1, available, 1);
    // Only what the device takes now: a frame run fast or late drops sound, never waits.
    if (sound_) {
        const qint64 room = std::min<qint64>(sink_->bytesFree(), static_cast<qint64>(samples_.size() * 2));
        if (room > 0) sound_->write(reinterpret_cast<const char*>(samples_.data()), room & ~qint64(3));
    }
}
#else
bool MgbaCore::SoundPlaying() const { return false; }
void MgbaCore::SetSoundEnabled(bool) {}
void MgbaCore::PassSound() {
    // Without a device the samples are dropped, so the core's buffers never fill.
    blip_clear(core_->getAudioChannel(core_, 0));
    blip_clear(core_->getAudioChannel(core_, 1));
}
#endif

}  // namespace mossgrove::gameboy
