// The running cartridge follows the editor without a window: a stand-in
// cartridge (the play copy's bytes in memory) takes the byte writes, so after
// every edit it must equal a play copy built from the editor at that moment.

#include "support/FileSupport.h"
#include "model/EditorModel.h"
#include "model/play/CartridgeFollower.h"
#include "model/play/PlayCopy.h"

#include "demorom/DemoRom.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace mossgrove {
namespace {

const RomOffset kMap1 = LevelMapOffset(kLevelMapTable, 1);
const RomOffset kHeader1 = LevelHeaderOffset(kLevelHeaderTable, 1);

class CartridgeFollowerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        const QString path = dir_.filePath(QStringLiteral("game.gb"));
        const std::vector<std::uint8_t> demo = demo::BuildDemoRom();
        ASSERT_TRUE(test::WriteAll(path, QByteArray(reinterpret_cast<const char*>(demo.data()),
                                                    static_cast<qsizetype>(demo.size()))));
        model_.Reset();
        ASSERT_EQ(model_.OpenRom(path).outcome, SessionOpen::Opened);
        ASSERT_TRUE(model_.ReadLevel(5).ok());
        Start();
    }

    // F5: the cartridge is the play copy, and the follower writes into it from now on.
    void Start() {
        cartridge_ = play::BuildPlayImage(model_).value();
        follower_.Follow([this](RomOffset offset, std::uint8_t value) {
            if (offset >= static_cast<RomOffset>(cartridge_.size())) return false;
            cartridge_[static_cast<qsizetype>(offset)] = static_cast<char>(value);
            return true;
        });
    }
    // What F5 would build now, but for the cartridge checksums, which only F5 fixes.
    void ExpectCartridgeIsAFreshPlayCopy() {
        QByteArray fresh = play::BuildPlayImage(model_).value();
        fresh.replace(0x14D, 3, cartridge_.mid(0x14D, 3));
        for (qsizetype i = 0; i < fresh.size(); ++i)
            ASSERT_EQ(cartridge_[i], fresh[i]) << "byte 0x" << std::hex << i;
    }
    void Paint(int index, std::uint8_t tile) {
        model_.BeginStroke();
        model_.PaintCells({{index, tile}});
        model_.EndStroke();
    }
    void SetBallX(const std::string& text) {
        PanelValues panel = model_.Document().Panel();
        panel.ballX = text;
        model_.SetHeaderFields(panel);
    }

    QTemporaryDir dir_;
    SilentActivity activity_;
    EditorModel model_{activity_};
    play::CartridgeFollower follower_{model_};
    QByteArray cartridge_;
};

TEST_F(CartridgeFollowerTest, PaintBlankAndReadReachLevel1sSlotAtOnce) {
    Paint(CellIndex(4, 3), 42);
    EXPECT_EQ(cartridge_[kMap1 + CellIndex(4, 3)], char(42));
    ExpectCartridgeIsAFreshPlayCopy();
    model_.BlankLevel();
    ExpectCartridgeIsAFreshPlayCopy();
    ASSERT_TRUE(model_.ReadLevel(9).ok());
    ExpectCartridgeIsAFreshPlayCopy();
    model_.Undo();
    ExpectCartridgeIsAFreshPlayCopy();
    EXPECT_EQ(follower_.BytesRefused(), 0);
}

TEST_F(CartridgeFollowerTest, PanelFieldsReachTheSlotAsTheyChange) {
    ASSERT_NE(cartridge_[kHeader1 + Ball1X], char(7));
    SetBallX("7");
    EXPECT_EQ(cartridge_[kHeader1 + Ball1X], char(7));
    ExpectCartridgeIsAFreshPlayCopy();
    // A field that cannot be read leaves the header as it was; the map still follows.
    SetBallX("seven");
    Paint(0, 3);
    EXPECT_EQ(cartridge_[kHeader1 + Ball1X], char(7));
    EXPECT_EQ(cartridge_[kMap1], char(3));
}

TEST_F(CartridgeFollowerTest, EveryWriteReachesTheSameBytesAndLevel1KeepsTheEditorsLevel) {
    // Level 5 as edited is in level 1's slot; writing it to level 5 and a metatile
    // entry reaches the same bytes of the cartridge.
    Paint(CellIndex(2, 2), 16);
    ASSERT_TRUE(model_.WriteLevel(5).ok());
    const RomOffset map5 = LevelMapOffset(kLevelMapTable, 5);
    EXPECT_EQ(cartridge_[map5 + CellIndex(2, 2)], char(16));
    model_.SelectTile(40);
    ASSERT_TRUE(model_.SaveMetatileEntry({1, 2, 3, 4}).ok());
    EXPECT_EQ(cartridge_.mid(MetatileOffset(40), 4), QByteArray("\x01\x02\x03\x04", 4));
    ExpectCartridgeIsAFreshPlayCopy();

    // A write to level 1 itself: its slot still shows the level being edited (5).
    ASSERT_TRUE(model_.WriteLevel(1).ok());
    ExpectCartridgeIsAFreshPlayCopy();
    model_.Undo();
    ExpectCartridgeIsAFreshPlayCopy();
    EXPECT_EQ(follower_.BytesRefused(), 0);
}

TEST_F(CartridgeFollowerTest, NothingFollowsOnceStoppedOrTheRomIsClosed) {
    follower_.Stop();
    const QByteArray stopped = cartridge_;
    Paint(0, 7);
    ASSERT_TRUE(model_.WriteLevel(5).ok());
    EXPECT_EQ(cartridge_, stopped);

    Start();
    model_.CloseRom();
    EXPECT_FALSE(follower_.IsFollowing());
}

}  // namespace
}  // namespace mossgrove
