// Patches and backups reach the disk whole or not at all.
#include "model/patch/AtomicFile.h"
#include "model/patch/PatchError.h"

#include "support/FileSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace mossgrove::patch;

using mossgrove::test::ReadAll;

// Lists hidden and system entries too, so a temporary file left behind by a write would appear.
QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

TEST(WriteFileAtomically, WritesAndReplacesTheWholeFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("hack.ips");
    // The explicit length 14 keeps the embedded zero bytes. Splitting "\x7F" from "EOF" stops the
    // hex escape from swallowing the E.
    QByteArray bytes("PATCH\0\0\x10\0\x01\x7F" "EOF", 14);

    WriteFileAtomically(path, bytes);
    EXPECT_EQ(ReadAll(path), bytes);

    // A shorter file replaces the old one entirely; nothing else is left in the folder.
    WriteFileAtomically(path, "PATCHEOF");
    EXPECT_EQ(ReadAll(path), QByteArray("PATCHEOF"));
    // An empty array must also replace the file, leaving it zero bytes long.
    WriteFileAtomically(path, QByteArray());
    EXPECT_EQ(ReadAll(path), QByteArray());
    EXPECT_EQ(Entries(dir.path()), QStringList{"hack.ips"});
}

TEST(WriteFileAtomically, FolderThatDoesNotExistFailsAndLeavesNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The missing folder is not created, so the write has nowhere to go.
    const QString path = dir.filePath("missing/hack.bps");
    try {
        WriteFileAtomically(path, "BPS1");
        FAIL() << "no error";
    } catch (const PatchError& error) {
        EXPECT_TRUE(error.message().contains(QDir::toNativeSeparators(path))) << error.what();
        // Beyond the path, the message must carry more than 20 further characters, which is taken
        // as a stated reason.
        EXPECT_GT(error.message().size(), QDir::toNativeSeparators(path).size() + 20) << "no reason given: " << error.what();
    }
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(Entries(dir.path()).isEmpty());
}

TEST(WriteFileAtomically, PathThatIsAFolderFailsAndLeavesItAlone) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath("taken");
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken"));
    ASSERT_TRUE(mossgrove::test::WriteAll(folder + "/inside.txt", "a file of its own"));

    // Writing over a directory must fail without replacing it or emptying it.
    EXPECT_THROW(WriteFileAtomically(folder, "PATCHEOF"), PatchError);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(Entries(folder), QStringList{"inside.txt"});
    // The parent folder must hold nothing new either.
    EXPECT_EQ(Entries(dir.path()), QStringList{"taken"});
}

}  // namespace
