// The demo cartridge's own program, run by the Game Boy core plugin without a
// window: the picture the Game Boy's video hardware makes from the patterns and
// the map the program put in video memory equals the editor's rendering of
// level 1 without sprites, and Start makes the program build it again from the
// cartridge as it is then.
#include "demorom/DemoRom.h"
#include "model/canvas/LevelRenderer.h"
#include "model/graphics/TileDecoder.h"
#include "support/GTestSupport.h"
#include "views/gameboy/GameBoyCoreLoader.h"

#include <gtest/gtest.h>

namespace mossgrove {
namespace {

using gameboy::Core;

constexpr int kSettleFrames = 300;
const QRect kLevelArea(0, 0, kLevelPictureWidth, kLevelPictureHeight);

std::array<QRgb, 4> EditorShades() {
    return {qRgb(252, 232, 140), qRgb(220, 180, 92), qRgb(152, 124, 60), qRgb(76, 60, 28)};
}

class DemoCartridge : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        core = gameboy::CreateCore(error);
        ASSERT_TRUE(core) << error.toStdString();
        core->SetPalette(EditorShades());
        ASSERT_TRUE(core->LoadRom(QString::fromStdString(file.Path()), error)) << error.toStdString();
    }

    void Run(int frames, std::uint32_t keys = 0) {
        core->SetKeys(keys);
        for (int i = 0; i < frames; ++i) core->RunFrame();
    }
    // What the editor shows for level 1 of the ROM file, sprites off.
    QImage EditorLevel1() {
        TileGraphics graphics(file.rom);
        std::array<std::uint8_t, 4> quad{};
        graphics.RenderStrip(quad);
        return RenderStoredLevel(graphics, file.rom, kLevelMapTable, kLevelHeaderTable, 1, false)
            .convertToFormat(QImage::Format_RGB32);
    }
    // Changes a byte of the file and of the running cartridge alike.
    void Poke(RomOffset offset, std::uint8_t value) {
        file.rom.WriteByte(offset, value);
        ASSERT_TRUE(core->WriteRomByte(offset, value));
    }

    test::TempRomFile file{demo::BuildDemoRom()};
    std::unique_ptr<Core> core;
};

TEST_F(DemoCartridge, ShowsLevel1AsTheEditorDrawsItAndColour0Around) {
    Run(kSettleFrames);
    const QImage frame = core->Frame();
    ASSERT_EQ(frame.size(), QSize(gameboy::kScreenWidth, gameboy::kScreenHeight));
    EXPECT_EQ(frame.copy(kLevelArea), EditorLevel1());
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if (!kLevelArea.contains(x, y)) {
                ASSERT_EQ(frame.pixel(x, y), EditorShades()[0]) << x << "," << y;
            }
}

TEST_F(DemoCartridge, StartBuildsTheLevelAgainFromTheChangedCartridge) {
    Run(kSettleFrames);
    const QImage before = core->Frame();
    // A cell, a metatile entry (metatile 9 through entry 32) and tile 128's pattern at 0x9800.
    Poke(LevelMapOffset(kLevelMapTable, 1) + CellIndex(4, 3), demo::metatile::kTeleporter);
    Poke(LevelMapOffset(kLevelMapTable, 1) + CellIndex(5, 3), demo::metatile::kFlashingWall);
    Poke(MetatileOffset(9) + 3, static_cast<std::uint8_t>(demo::kDigitTiles + 9));
    Poke(PatternOffset(128), 0x00);
    Run(30);
    EXPECT_EQ(core->Frame(), before) << "nothing shows before Start";

    Run(32, gameboy::KeyStart);  // pressed and held
    const QImage after = core->Frame();
    EXPECT_NE(after, before);
    EXPECT_EQ(after.copy(kLevelArea), EditorLevel1());

    // Held Start builds once; only a new press builds again.
    Poke(LevelMapOffset(kLevelMapTable, 1) + CellIndex(4, 3), demo::metatile::kWoodstock);
    Run(30, gameboy::KeyStart);
    EXPECT_EQ(core->Frame(), after);
    Run(5);
    Run(2, gameboy::KeyStart);
    Run(30);
    EXPECT_EQ(core->Frame().copy(kLevelArea), EditorLevel1());
    EXPECT_NE(core->Frame(), after);
}

TEST_F(DemoCartridge, ResetStartsTheProgramAgainWithTheChangedBytes) {
    Run(kSettleFrames);
    Poke(LevelMapOffset(kLevelMapTable, 1) + CellIndex(2, 2), demo::metatile::kBreakableWall);
    core->Reset();
    EXPECT_EQ(core->FramesRun(), 0u);
    Run(kSettleFrames);
    EXPECT_EQ(core->Frame().copy(kLevelArea), EditorLevel1());
}

TEST_F(DemoCartridge, RomBytesOutsideTheCartridgeAreRefused) {
    EXPECT_EQ(core->RomByte(0x134), 'S');
    EXPECT_EQ(core->RomByte(demo::kDemoRomSize - 1), demo::BuildDemoRom().back());
    EXPECT_EQ(core->RomByte(demo::kDemoRomSize), -1);
    EXPECT_FALSE(core->WriteRomByte(demo::kDemoRomSize, 0));
}

}  // namespace
}  // namespace mossgrove
