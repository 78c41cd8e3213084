// The window's script host reads the level on the canvas as the canvas holds
// it: below the script's own writes and over the ROM, for that level only; a
// canvas level that cannot be read fails until the script writes it; and the
// host tells whether a write went over edits the canvas held. No engine: the
// host's calls directly, against the demo ROM.

#include "demorom/DemoRom.h"
#include "model/core/RomLayout.h"
#include "model/core/RomSession.h"
#include "model/scripting/ScriptSession.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace mossgrove;
using namespace mossgrove::scripting;

namespace {

class ScriptSessionCanvas : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath("demo.gb");
        demo::WriteDemoRom(path.toStdString());
        ASSERT_EQ(session.Open(path).outcome, SessionOpen::Opened);
    }

    ScriptLevel Stored(int level) {
        ScriptSession plain(session.File(), {});
        ScriptLevel read;
        QString error;
        EXPECT_TRUE(plain.ReadLevel(level, read, error)) << error.toStdString();
        return read;
    }

    ScriptLevel Read(ScriptSession& host, int level) {
        ScriptLevel read;
        QString error;
        EXPECT_TRUE(host.ReadLevel(level, read, error)) << error.toStdString();
        return read;
    }

    QTemporaryDir dir;
    RomSession session;
};

TEST_F(ScriptSessionCanvas, TheCanvasLevelReadsAsTheCanvasAndTheScriptsWritesOverIt) {
    ScriptLevel canvas = Stored(2);
    canvas.map[10] = 33;
    canvas.header[7] = 3;
    ScriptSession host(session.File(), {});
    host.ShowCanvasLevel(canvas);

    EXPECT_EQ(Read(host, 2).map, canvas.map);
    EXPECT_EQ(Read(host, 2).header, canvas.header);
    EXPECT_EQ(Read(host, 3).map, Stored(3).map);
    // The Level Check of the level sees the canvas too.
    std::vector<ScriptFinding> found;
    QString error;
    ASSERT_TRUE(host.Check(2, found, error));

    ScriptLevel written = canvas;
    written.map[0] = 50;
    ASSERT_TRUE(host.WriteLevel(written, error));
    EXPECT_EQ(Read(host, 2).map, written.map);
    // Only the script's own writes are to be applied.
    std::size_t pending = 0;
    for (const RomChange& change : host.Pending().Changes()) pending += change.after.size();
    EXPECT_EQ(pending, static_cast<std::size_t>(kLevelMapSize + kLevelHeaderSize));
}

TEST_F(ScriptSessionCanvas, ACanvasLevelThatCannotBeReadFailsUntilWritten) {
    ScriptSession host(session.File(), {});
    host.RefuseCanvasLevel(2, QStringLiteral("level 2 on the canvas cannot be read: a field"));
    ScriptLevel read;
    QString error;
    EXPECT_FALSE(host.ReadLevel(2, read, error));
    EXPECT_EQ(error, QStringLiteral("level 2 on the canvas cannot be read: a field"));
    std::vector<ScriptFinding> found;
    EXPECT_FALSE(host.Check(2, found, error));
    EXPECT_EQ(Read(host, 3).map, Stored(3).map);

    ScriptLevel written = Stored(2);
    written.map[0] = 50;
    ASSERT_TRUE(host.WriteLevel(written, error));
    EXPECT_EQ(Read(host, 2).map, written.map);
}

TEST_F(ScriptSessionCanvas, AWriteOverCanvasEditsIsToldApart) {
    struct Case {
        const char* name;
        bool canvasEdited;
        int writtenLevel;  // 0 for none
        bool over;
    };
    const Case cases[] = {
        {"edited canvas, its level written", true, 2, true},
        {"edited canvas, another level written", true, 3, false},
        {"edited canvas, nothing written", true, 0, false},
        {"canvas as stored, its level written", false, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptLevel canvas = Stored(2);
        if (c.canvasEdited) canvas.map[10] = static_cast<std::uint8_t>(canvas.map[10] ^ 1);
        ScriptSession host(session.File(), {});
        host.ShowCanvasLevel(canvas);
        if (c.writtenLevel > 0) {
            ScriptLevel written = Read(host, c.writtenLevel);
            written.map[0] = static_cast<std::uint8_t>(written.map[0] ^ 2);
            QString error;
            ASSERT_TRUE(host.WriteLevel(written, error));
        }
        EXPECT_EQ(host.WroteOverCanvasEdits(), c.over);
    }
}

}  // namespace
