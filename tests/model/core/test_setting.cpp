// A setting reads back what was set, its default when nothing or something
// of the wrong type is stored, and forgets its value when cleared.
#include "model/core/Setting.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <optional>

namespace {

using mossgrove::Setting;

class SettingTest : public ::testing::Test {
protected:
    // The settings file as a person or an older version may have left it.
    QSettings& StoreWith(const QByteArray& iniText) {
        QFile file(path_);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(iniText);
        file.close();
        store_.emplace(path_, QSettings::IniFormat);
        return *store_;
    }

private:
    QTemporaryDir folder_;
    QString path_ = folder_.filePath(QStringLiteral("settings.ini"));
    std::optional<QSettings> store_;
};

struct StoredNumber {
    const char* iniText;
    int expected;
};

TEST_F(SettingTest, ANumberReadsAsStoredOrAsItsDefault) {
    const Setting<int> zoom{QStringLiteral("view/zoom"), 1};
    const StoredNumber cases[] = {
        {"", 1},                           // nothing stored
        {"[view]\nzoom=3\n", 3},
        {"[view]\nzoom=-2\n", -2},         // a number; what it means is the reader's business
        {"[view]\nzoom=abc\n", 1},
        {"[view]\nzoom=3x\n", 1},          // not all of it a number
        {"[view]\nzoom=\n", 1},
        {"[view]\nzoom=1, 2\n", 1},        // a list
        {"[other]\nzoom=4\n", 1},          // another key
    };
    for (const StoredNumber& c : cases)
        EXPECT_EQ(zoom.Get(StoreWith(c.iniText)), c.expected) << c.iniText;
}

TEST_F(SettingTest, ValuesRoundTripAndClearingGivesTheDefaultBack) {
    QSettings& store = StoreWith("");
    const Setting<int> zoom{QStringLiteral("view/zoom"), 1};
    const Setting<QString> emulator{QStringLiteral("emulator"), QStringLiteral("none")};
    const Setting<QStringList> recent{QStringLiteral("recentRoms"), {}};

    zoom.Set(store, 4);
    emulator.Set(store, QStringLiteral("mgba-qt --scale 2"));
    recent.Set(store, {QStringLiteral("/a/one.gb"), QStringLiteral("/b/two, three.gb")});
    store.sync();
    QSettings reopened(store.fileName(), QSettings::IniFormat);
    EXPECT_EQ(zoom.Get(reopened), 4);
    EXPECT_EQ(emulator.Get(reopened), QStringLiteral("mgba-qt --scale 2"));
    EXPECT_EQ(recent.Get(reopened), (QStringList{QStringLiteral("/a/one.gb"), QStringLiteral("/b/two, three.gb")}));

    zoom.Clear(store);
    emulator.Clear(store);
    recent.Clear(store);
    store.sync();
    EXPECT_FALSE(store.contains(QStringLiteral("view/zoom")));
    EXPECT_EQ(zoom.Get(store), 1);
    EXPECT_EQ(emulator.Get(store), QStringLiteral("none"));
    EXPECT_TRUE(recent.Get(store).isEmpty());
}

}  // namespace
