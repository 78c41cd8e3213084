// Backups are whole, verified copies; a failure at any step leaves nothing
// behind; retention keeps the first backup and the newest sessions.
#include "support/FileSizeCap.h"
#include "support/FileSupport.h"
#include "model/backup/BackupStore.h"

#include "demorom/DemoRom.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace mossgrove;
using mossgrove::test::ReadAll;
using mossgrove::test::WriteAll;

// Turns the generated demo ROM into a QByteArray; SetUp uses it as the ROM's contents, and
// BackupCopy uses it when the size parameter is negative.
QByteArray DemoRomBytes() {
    const auto bytes = demo::BuildDemoRom();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// Bytes that differ from one 64 KiB block to the next, so a copy that
// repeats or drops a block does not match.
QByteArray PatternedBytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    // The i / 65536 term shifts every byte by one per 64 KiB block: byte 0 is 0 while byte 65536
    // is (65536 * 31 + 1) & 0xFF = 1. The i * 31 part alone would repeat every 256 bytes.
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 31 + i / 65536) & 0xFF);
    return bytes;
}

// Every file under a folder, hidden ones included, relative to it and sorted.
QStringList FilesUnder(const QString& folder) {
    QStringList files;
    // Hidden and System are included so dot-named temporaries such as .mossgrove-backup-*.part are
    // listed. Sorting makes the comparisons independent of directory order.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}

// Strips the folders, so lists of paths can be compared by their file names alone.
QStringList FileNames(const QStringList& paths) {
    QStringList names;
    for (const QString& path : paths)
        names.append(QFileInfo(path).fileName());
    return names;
}

// With an effective user id of 0, permission bits do not block access, so the permission-based
// failure cases skip instead of failing.
bool RunningAsRoot() { return ::geteuid() == 0; }

// Each test gets a fresh temporary root holding roms/snoopy.gb with the demo ROM, and a store
// rooted at root/data whose clock reads the fixture's now, so backup names are known in advance.
class BackupStoreTest : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("roms")));
        romPath = root.filePath(QStringLiteral("roms/snoopy.gb"));
        dataFolder = root.filePath(QStringLiteral("data"));
        // romFolder is whatever the store reports for this path; the tests expect backups and
        // rom-path.txt to land there.
        romFolder = store.FolderFor(romPath);
        romBytes = DemoRomBytes();
        ASSERT_TRUE(WriteAll(romPath, romBytes));
        // The lambda reads now on every call, so a test moves the store's clock by assigning to
        // now.
        store.setClock([this] { return now; });
    }
    // Also called in the middle of BackupFailure, so that folders made unwritable can be listed
    // again.
    void TearDown() override {
        // Give back what a test took away, so the temporary folder can go.
        for (const QString& path : {dataFolder, romFolder, romPath})
            if (QFileInfo::exists(path))
                QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QTemporaryDir root;
    QString romPath;
    QString dataFolder;
    QString romFolder;
    QByteArray romBytes;
    // Gives the base name 2026-12-13_14-05-09, with the date and time joined by an underscore and
    // the colons turned into dashes.
    QDateTime now{QDate(2026, 12, 13), QTime(14, 5, 9)};
    // Declared after root, so root already exists when its filePath is taken here; this is the
    // same path as dataFolder.
    BackupStore store{root.filePath(QStringLiteral("data"))};
};

// --- A backup is made ---

class BackupCopy : public BackupStoreTest, public ::testing::WithParamInterface<qsizetype> {};

TEST_P(BackupCopy, IsAByteForByteCopyUnderTheRomsFolderNamedByDateAndTime) {
    // Overwrites the ROM that SetUp wrote with the bytes for this size.
    romBytes = GetParam() < 0 ? DemoRomBytes() : PatternedBytes(GetParam());
    ASSERT_TRUE(WriteAll(romPath, romBytes));

    const BackupResult result = store.Backup(romPath);

    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_TRUE(result.error.isEmpty());
    EXPECT_FALSE(result.failedStep.has_value());
    EXPECT_EQ(result.path, romFolder + QStringLiteral("/2026-12-13_14-05-09.gb"));
    EXPECT_EQ(ReadAll(result.path), romBytes);
    const QString folderName = QFileInfo(romFolder).fileName();
    // Exactly two files under data, the backup and the label, shows that the temporary copy was
    // renamed or removed.
    EXPECT_EQ(FilesUnder(dataFolder), (QStringList{"backups/" + folderName + "/2026-12-13_14-05-09.gb",
                                                   "backups/" + folderName + "/rom-path.txt"}))
        << "no temporary file may remain";
    // The label holds the ROM's canonical path followed by a newline.
    EXPECT_EQ(ReadAll(romFolder + "/rom-path.txt"), QFileInfo(romPath).canonicalFilePath().toUtf8() + '\n');
    EXPECT_EQ(ReadAll(romPath), romBytes) << "the ROM itself is only read";
    EXPECT_EQ(store.Backups(romPath), QStringList{result.path});
    EXPECT_EQ(store.Oldest(romPath), result.path);
}

// -1 is the demo ROM; the others straddle the copy's 64 KiB blocks.
INSTANTIATE_TEST_SUITE_P(Sizes, BackupCopy, ::testing::Values(-1, 0, 1, 65535, 65537, 3 * 65536 + 17));

// Eleven backups within one clock second, then one more a second later.
TEST_F(BackupStoreTest, BackupsInTheSameSecondGetACounterAndListInOrder) {
    QStringList made;
    for (int i = 0; i < 11; ++i) {
        const BackupResult result = store.Backup(romPath);
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        made.append(result.path);
    }
    now = now.addSecs(1);
    const BackupResult later = store.Backup(romPath);
    ASSERT_TRUE(later.ok());
    made.append(later.path);

    // The counter starts at 2: the first name of a second has no suffix.
    EXPECT_EQ(FileNames(made).mid(0, 3),
              (QStringList{"2026-12-13_14-05-09.gb", "2026-12-13_14-05-09-2.gb", "2026-12-13_14-05-09-3.gb"}));
    EXPECT_EQ(QFileInfo(made[10]).fileName(), QStringLiteral("2026-12-13_14-05-09-11.gb"));
    EXPECT_EQ(QFileInfo(later.path).fileName(), QStringLiteral("2026-12-13_14-05-10.gb"));
    // "-11" sorts after "-2", and the plain name is the first of its second.
    EXPECT_EQ(store.Backups(romPath), made);
}

TEST_F(BackupStoreTest, ListingIgnoresFilesThatAreNotBackupsAndTakesAnyPathOfTheRom) {
    ASSERT_TRUE(QDir().mkpath(romFolder + QStringLiteral("/2026-01-01_00-00-00.gb")));  // a folder
    for (const char* name : {"2026-02-02_10-00-00.gb", "2025-03-03_09-00-00-2.gb", "notes.txt", "2026-02-02.gb",
                             "2026-02-02_10-00-00.gb.bak", "2026-02-02_10-00-00-1.gb", "x2026-02-02_10-00-00.gb",
                             ".mossgrove-backup-1-1.part"})
        ASSERT_TRUE(WriteAll(romFolder + "/" + name, "x"));

    // Listed by time, so the 2025 backup with its counter comes before the 2026 one.
    const QStringList expected{romFolder + "/2025-03-03_09-00-00-2.gb", romFolder + "/2026-02-02_10-00-00.gb"};
    EXPECT_EQ(store.Backups(romPath), expected);
    EXPECT_EQ(store.Oldest(romPath), expected.first());
    // The same file by a path with a detour, and through a link.
    EXPECT_EQ(store.Backups(root.filePath(QStringLiteral("roms/../roms/snoopy.gb"))), expected);
    ASSERT_TRUE(QFile::link(romPath, root.filePath(QStringLiteral("link.gb"))));
    EXPECT_EQ(store.Backups(root.filePath(QStringLiteral("link.gb"))), expected);
    // Another file, even of the same name, has none.
    EXPECT_TRUE(store.Backups(root.filePath(QStringLiteral("other.gb"))).isEmpty());
    EXPECT_TRUE(store.Oldest(root.filePath(QStringLiteral("other.gb"))).isEmpty());
    // Same file name in another folder: a different ROM, so it has none of these backups.
    EXPECT_TRUE(store.Backups(root.filePath(QStringLiteral("snoopy.gb"))).isEmpty());
    EXPECT_TRUE(store.Backups(QString()).isEmpty());
    // Neither an empty path nor a folder yields a listing.
    EXPECT_TRUE(store.Backups(QStringLiteral("..")).isEmpty());
}

// --- A backup fails ---

struct FailureCase {
    // Used as the test's name suffix and by PrintTo.
    const char* name;
    std::optional<BackupStep> injectedStep;  // fault hook; nullopt for a real failure
    // The step that result.failedStep must name, for both injected and real failures.
    BackupStep expectedStep;
    // Sets up a real failure; returns false when this case cannot run here.
    std::function<bool(BackupStoreTest&)> arrange;
    // Text the message must hold besides the ROM's folder.
    std::function<QString(const BackupStoreTest&)> expectedText;
};

// Makes gtest print a case by its name rather than by its bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// Text that the injected faults from CreateFolder through Rename are expected to put in the
// message.
QString DiskFull(const BackupStoreTest&) { return QStringLiteral("No space left on device"); }

// Keeps owner read and search but drops write, so the folder can be listed but nothing can be
// created in it. Returns whether the permissions changed.
bool Unwritable(const QString& path) {
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
}

class BackupFailure : public BackupStoreTest, public ::testing::WithParamInterface<FailureCase> {};

// The first six cases inject a fault at one step and leave arrange empty. The rest cause a real
// failure on disk.
const FailureCase kFailureCases[] = {
    {"InjectedReadSource", BackupStep::ReadSource, BackupStep::ReadSource, {},
     [](const BackupStoreTest&) { return QStringLiteral("the ROM cannot be read (Input/output error)"); }},
    {"InjectedCreateFolder", BackupStep::CreateFolder, BackupStep::CreateFolder, {}, DiskFull},
    {"InjectedWriteTemp", BackupStep::WriteTemp, BackupStep::WriteTemp, {}, DiskFull},
    {"InjectedSync", BackupStep::Sync, BackupStep::Sync, {}, DiskFull},
    {"InjectedRename", BackupStep::Rename, BackupStep::Rename, {}, DiskFull},
    {"InjectedVerify", BackupStep::Verify, BackupStep::Verify, {},
     [](const BackupStoreTest&) { return QStringLiteral("does not match the ROM"); }},
    {"DataFolderNotWritable", std::nullopt, BackupStep::CreateFolder,
     [](BackupStoreTest& t) {
         // The data folder has to exist before its write bit can be taken away.
         return !RunningAsRoot() && QDir().mkpath(t.dataFolder) && Unwritable(t.dataFolder);
     },
     [](const BackupStoreTest&) { return QStringLiteral("Permission denied"); }},
    {"RomFolderNotWritable", std::nullopt, BackupStep::WriteTemp,
     [](BackupStoreTest& t) {
         // The ROM's folder exists but cannot be written, so creating the folder succeeds and the
         // failure comes at WriteTemp.
         return !RunningAsRoot() && QDir().mkpath(t.romFolder) && Unwritable(t.romFolder);
     },
     [](const BackupStoreTest& t) {
         // The message must name the temporary file's prefix inside the ROM's folder.
         return QDir::toNativeSeparators(t.romFolder) + "/.mossgrove-backup-";
     }},
    {"FileInTheWayOfTheBackupsFolder", std::nullopt, BackupStep::CreateFolder,
     [](BackupStoreTest& t) {
         // Opening for writing creates an empty regular file where the ROM's backup folder should
         // go. data/backups is made first, so only that last component is blocked.
         QFile file(t.romFolder);
         return QDir().mkpath(t.dataFolder + "/backups") && file.open(QIODevice::WriteOnly);
     },
     [](const BackupStoreTest&) { return QStringLiteral("the folder cannot be created"); }},
    {"RomMissing", std::nullopt, BackupStep::ReadSource,
     [](BackupStoreTest& t) { return QFile::rename(t.romPath, t.root.filePath("gone")); },
     [](const BackupStoreTest&) { return QStringLiteral("does not exist"); }},
    {"RomUnreadable", std::nullopt, BackupStep::ReadSource,
     [](BackupStoreTest& t) {
         // No permission bits at all, so the ROM can no longer be opened for reading.
         return !RunningAsRoot() && QFile::setPermissions(t.romPath, {});
     },
     [](const BackupStoreTest&) { return QStringLiteral("cannot be read"); }},
};

TEST_P(BackupFailure, SaysWhyAndWhereAndLeavesNoFileBehind) {
    const FailureCase& c = GetParam();
    // A case that cannot be arranged is skipped when running as root and fails in any other
    // situation.
    if (c.arrange && !c.arrange(*this)) {
        if (RunningAsRoot())
            GTEST_SKIP() << "root ignores file permissions";
        FAIL() << "could not arrange the failure";
    }
    std::optional<BackupStep> seen;
    if (c.injectedStep)
        store.setFaultHook([&](BackupStep step) {
            seen = step;
            return step == *c.injectedStep;
        });

    const QStringList filesBefore = FilesUnder(dataFolder);
    const BackupResult result = store.Backup(romPath);

    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.path.isEmpty());
    EXPECT_EQ(result.failedStep, c.expectedStep);
    if (c.injectedStep) {
        EXPECT_EQ(seen, c.injectedStep) << "no step may run after the one that failed";
    }
    const std::string message = result.error.toStdString();
    // The message has to name the ROM's backup folder and the ROM itself, both with native
    // separators, as well as the case's own text.
    EXPECT_NE(message.find(QDir::toNativeSeparators(romFolder).toStdString()), std::string::npos) << message;
    EXPECT_NE(message.find(QDir::toNativeSeparators(romPath).toStdString()), std::string::npos) << message;
    EXPECT_NE(message.find(c.expectedText(*this).toStdString()), std::string::npos) << message;

    TearDown();  // permissions back, so the folders can be listed
    EXPECT_EQ(FilesUnder(dataFolder), filesBefore) << "no backup and no temporary file may remain";
    EXPECT_TRUE(store.Backups(romPath).isEmpty());
    // The RomMissing case renamed the ROM away; in every other case the ROM has to be left
    // unchanged.
    if (QFileInfo::exists(romPath)) {
        EXPECT_EQ(ReadAll(romPath), romBytes);
    }
}

// The name generator turns each case's name into the test's suffix, for example
// Steps/BackupFailure.RomMissing/...
INSTANTIATE_TEST_SUITE_P(Steps, BackupFailure, ::testing::ValuesIn(kFailureCases),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// The copy is written through the same call as the ROM: a write the system
// cuts short (a quota, `ulimit -f`) fails the copy where it happens, and no
// truncated file is left to pass for a backup.
TEST_F(BackupStoreTest, ACopyCutShortByAFileSizeLimitFailsAtTheCopy) {
    romBytes = PatternedBytes(4096);  // one block: the cut falls inside a single write
    ASSERT_TRUE(WriteAll(romPath, romBytes));
    ASSERT_TRUE(store.Backup(romPath).ok());  // the folder and its label exist before the cap
    const QStringList filesBefore = FilesUnder(dataFolder);
    // A minute later, so the capped attempt is given its own name rather than a counter on the
    // first one.
    now = now.addSecs(60);

    BackupResult result;
    bool capApplied = false;
    {
        // The cap object lives only inside this block and is destroyed before the checks below.
        mossgrove::test::FileSizeCap cap(1000);
        capApplied = cap.Applied();
        result = store.Backup(romPath);
    }

    // If the cap could not be applied, the test fails here instead of passing without having
    // tested anything.
    ASSERT_TRUE(capApplied);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.failedStep, BackupStep::WriteTemp) << result.error.toStdString();
    // The text the system reports for a write past the file-size limit.
    EXPECT_NE(result.error.indexOf(QStringLiteral("File too large")), -1) << result.error.toStdString();
    EXPECT_EQ(FilesUnder(dataFolder), filesBefore) << "no backup and no temporary file may remain";
}

TEST_F(BackupStoreTest, AFailedBackupKeepsTheEarlierOnesAndDeletesNone) {
    // Fills the ROM's folder with kSessionsKept + 1 backups a minute apart, the number that
    // retention keeps.
    for (int i = 0; i < BackupStore::kSessionsKept + 1; ++i, now = now.addSecs(60))
        ASSERT_TRUE(store.Backup(romPath).ok());
    const QStringList before = store.Backups(romPath);

    // Each later step is failed in turn. Neither the list of backups nor the folder's files may
    // change.
    for (BackupStep step : {BackupStep::WriteTemp, BackupStep::Sync, BackupStep::Rename, BackupStep::Verify}) {
        store.setFaultHook([step](BackupStep s) { return s == step; });
        EXPECT_FALSE(store.Backup(romPath).ok());
        EXPECT_EQ(store.Backups(romPath), before) << "a failed backup may not trigger retention";
        // The folder must hold only the earlier backups plus the label: nothing new, nothing
        // deleted, no temporary file.
        EXPECT_EQ(FileNames(before) << QStringLiteral("rom-path.txt"), FilesUnder(romFolder));
    }
}

// --- Retention ---

TEST_F(BackupStoreTest, KeepsTheFirstBackupAndTheNewestTwentyAndLeavesOtherFilesAlone) {
    ASSERT_TRUE(QDir().mkpath(romFolder));
    // The .part name looks like a temporary file, but the store did not make it, so it must
    // survive.
    const QStringList strangers{"notes.txt", "2026-12-13.gb", ".mossgrove-backup-99-1.part"};
    for (const QString& name : strangers)
        ASSERT_TRUE(WriteAll(romFolder + "/" + name, "keep me"));

    const QByteArray firstBytes = romBytes;
    QStringList made;
    for (int session = 0; session < 25; ++session, now = now.addSecs(61)) {
        QByteArray changed = romBytes;
        // Session 0 skips the write below, so its backup holds the untouched ROM. Every later
        // session's ROM differs at this byte.
        changed[0x5000] = static_cast<char>(session);  // each session's ROM differs
        if (session > 0) {
            ASSERT_TRUE(WriteAll(romPath, changed));
        }
        const BackupResult result = store.Backup(romPath);
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        made.append(result.path);
        // The count grows by one per session until it reaches kSessionsKept + 1, then stays there.
        EXPECT_EQ(store.Backups(romPath).size(), std::min(session + 1, BackupStore::kSessionsKept + 1));
    }

    QStringList expected{made.first()};
    // With 25 backups made and kSessionsKept at 20, this is made[0] followed by made[5] through
    // made[24].
    expected += made.mid(made.size() - BackupStore::kSessionsKept);
    EXPECT_EQ(store.Backups(romPath), expected);
    EXPECT_EQ(ReadAll(store.Oldest(romPath)), firstBytes) << "the ROM as it was before the first change";
    for (const QString& name : strangers)
        EXPECT_EQ(ReadAll(romFolder + "/" + name), QByteArray("keep me")) << name.toStdString();
    EXPECT_EQ(FilesUnder(romFolder).size(), expected.size() + strangers.size() + 1) << "and rom-path.txt";
}

TEST_F(BackupStoreTest, RetentionCountsBackupsMadeBeforeThisStoreExisted) {
    // Backups left by earlier runs, one of them older than any this run makes.
    ASSERT_TRUE(QDir().mkpath(romFolder));
    ASSERT_TRUE(WriteAll(romFolder + "/2020-01-01_00-00-00.gb", "first"));
    // Twenty-two older backups plus the new one make 23 besides the 2020 backup.
    for (int day = 1; day <= 22; ++day)
        ASSERT_TRUE(WriteAll(romFolder + QStringLiteral("/2026-11-%1_08-00-00.gb").arg(day, 2, 10, QChar('0')), "old"));

    const BackupResult result = store.Backup(romPath);
    ASSERT_TRUE(result.ok());

    const QStringList kept = FileNames(store.Backups(romPath));
    ASSERT_EQ(kept.size(), BackupStore::kSessionsKept + 1);
    EXPECT_EQ(kept.first(), QStringLiteral("2020-01-01_00-00-00.gb"));
    // Keeping the newest kSessionsKept of those 23 drops November 1 to 3, which holds when
    // kSessionsKept is 20.
    EXPECT_EQ(kept[1], QStringLiteral("2026-11-04_08-00-00.gb"));
    EXPECT_EQ(kept.last(), QFileInfo(result.path).fileName());
}

TEST_F(BackupStoreTest, TheNewBackupStaysWhenTheClockWasSetBack) {
    ASSERT_TRUE(QDir().mkpath(romFolder));
    ASSERT_TRUE(WriteAll(romFolder + "/2020-01-01_00-00-00.gb", "first"));
    for (int day = 1; day <= 22; ++day)
        ASSERT_TRUE(WriteAll(romFolder + QStringLiteral("/2030-01-%1_08-00-00.gb").arg(day, 2, 10, QChar('0')), "future"));

    const BackupResult result = store.Backup(romPath);
    ASSERT_TRUE(result.ok());

    EXPECT_EQ(ReadAll(result.path), romBytes) << "the backup just reported must exist";
    const QStringList kept = FileNames(store.Backups(romPath));
    EXPECT_EQ(kept.first(), QStringLiteral("2020-01-01_00-00-00.gb"));
    // The new backup sorts right after the 2020 backup, and it is kept besides the first backup
    // and the kSessionsKept newest by name.
    EXPECT_EQ(kept[1], QFileInfo(result.path).fileName());
    EXPECT_EQ(kept.mid(2).size(), BackupStore::kSessionsKept);
}

// --- One backup per session ---

TEST_F(BackupStoreTest, ASessionCopiesOnceAndRetriesAfterAFailure) {
    SessionBackup session(romPath);
    EXPECT_FALSE(session.IsTaken());

    // A fault at Sync makes the first attempt fail.
    store.setFaultHook([](BackupStep step) { return step == BackupStep::Sync; });
    EXPECT_FALSE(session.EnsureTaken(store).ok());
    EXPECT_FALSE(session.IsTaken()) << "a failed backup does not count";

    // An empty function removes the fault hook.
    store.setFaultHook({});
    const BackupResult first = session.EnsureTaken(store);
    ASSERT_TRUE(first.ok());
    EXPECT_TRUE(session.IsTaken());
    EXPECT_EQ(session.BackupPath(), first.path);

    now = now.addSecs(30);
    // Rewrites the ROM after the backup. Because the session is already taken, EnsureTaken must
    // return the earlier path without copying these bytes.
    ASSERT_TRUE(WriteAll(romPath, PatternedBytes(100)));  // the session's own writes
    const BackupResult again = session.EnsureTaken(store);
    EXPECT_TRUE(again.ok());
    EXPECT_EQ(again.path, first.path);
    EXPECT_EQ(store.Backups(romPath), QStringList{first.path});
    EXPECT_EQ(ReadAll(first.path), romBytes);

    // A new SessionBackup object counts as a new session: 30 seconds later it makes its own
    // backup.
    SessionBackup nextSession(romPath);
    const BackupResult next = nextSession.EnsureTaken(store);
    ASSERT_TRUE(next.ok());
    EXPECT_NE(next.path, first.path);
    EXPECT_EQ(store.Backups(romPath), (QStringList{first.path, next.path}));
}

}  // namespace
