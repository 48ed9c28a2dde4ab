/*
 * Runs the `Files` functions against real items in the file system: regular files, folders, links,
 * pipes and sockets. Each test builds its own temporary folder, calls the function, then looks at
 * both the returned result and what is left on disk, since a failed call has to leave the old
 * state whole. `contents` and `entries` are the two probes for that: one reads a file back, the
 * other lists a folder with its hidden names, so that a leftover temporary shows up. The last two
 * tests go through `openLockFile`, first with one claimant and then with eight threads racing for
 * one path.
 */
#include "tasks/Files.h"

#include "TestFiles.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include "FileSizeLimit.h"

#include <gtest/gtest.h>

#include <functional>
#include <latch>
#include <thread>
#include <vector>

#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using Status = Files::BoundedRead::Status;

namespace {

// The text given for a file that cannot be opened keeps a missing file from passing for an empty
// one. Links are followed here, so a test that cares whether a link is still at the path has to
// ask lstat as well.
QByteArray contents(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "(unreadable)";
    return file.readAll();
}

// A bundle-like folder with one file, so replacing it is replacing a non-empty folder.
void makeFolder(const QString &path, const QByteArray &marker)
{
    // A fatal assertion returns from this helper alone, which is why it has to return void; the
    // calling test goes on and fails at its own checks.
    ASSERT_TRUE(QDir().mkpath(path));
    TestFiles::write(path + QStringLiteral("/marker"), marker);
}

// Hidden is needed to see the dot-names that `Files` gives its temporaries, System to see pipes,
// sockets and broken links. The result is sorted by name, so it can be compared with a literal
// list.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// Walks the reader through each status it can give but Failed, with the sizes on both sides of the
// limit.
TEST(Files, readRegularFileHoldsTheLimitForWhatIsRead)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    constexpr qint64 limit = 524288;
    // At 524288 bytes the size is not above the limit, so the file is read into a buffer of 524289
    // and the short read ends it. One byte more is refused from the fstat size, before anything is
    // read.
    TestFiles::write(folder.filePath(QStringLiteral("exact")), QByteArray(limit, 'a'));
    TestFiles::write(folder.filePath(QStringLiteral("over")), QByteArray(limit + 1, 'a'));
    TestFiles::write(folder.filePath(QStringLiteral("empty")), {});
    ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("exact")), folder.filePath(QStringLiteral("link"))));
    // The device reports no size that would exceed the limit, so it is the check of the file type,
    // made before the first read, that refuses it.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), folder.filePath(QStringLiteral("zero"))));
    ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("nowhere")), folder.filePath(QStringLiteral("dangling"))));
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("fifo"))).constData(), 0600), 0);
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("folder")));
    TestFiles::write(folder.filePath(QStringLiteral("file")), "x");

    const struct {
        const char *name;
        Status status;
        qsizetype size;
        const char *reason;
        // Whether `modified` is expected. The time is taken right after fstat, before the type and
        // the size are judged, so a refused item has one too; an item that could not be opened has
        // none.
        bool opened;
    } cases[] = {
        {"exact", Status::Read, limit, "", true},
        {"over", Status::TooBig, 0, "", true},
        {"empty", Status::Read, 0, "", true},
        {"link", Status::Read, limit, "", true},  // a link to a regular file is read through
        {"zero", Status::NotRegular, 0, "Not a regular file", true}, // endless bytes behind a size of 0
        {"fifo", Status::NotRegular, 0, "Not a regular file", true}, // refused without waiting for a writer
        {"folder", Status::NotRegular, 0, "Is a directory", true},
        {"missing", Status::Missing, 0, "No such file or directory", false},
        {"dangling", Status::Missing, 0, "No such file or directory", false},
        {"file/below", Status::Missing, 0, "Not a directory", false}, // a file on the way is not a folder
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Files::BoundedRead read = Files::readRegularFile(folder.filePath(QString::fromUtf8(c.name)), limit);
        EXPECT_EQ(read.status, c.status);
        EXPECT_EQ(read.data.size(), c.size);
        // Compared word for word, so the system's messages have to be in English here.
        EXPECT_EQ(read.reason, QString::fromUtf8(c.reason));
        EXPECT_EQ(read.modified.has_value(), c.opened);
    }
    // The time is the one of what was opened: the link's target.
    const QString target = folder.filePath(QStringLiteral("exact"));
    // The 123 ms at the end matter: the reader adds tv_nsec / 1000000 to the seconds times 1000,
    // and a stamp of whole seconds would not show it if that part were lost.
    const QDateTime stamp = QDateTime::fromMSecsSinceEpoch(1700000000123, QTimeZone::utc());
    {
        // setFileTime works on an open file. The block closes it before the reads below, and
        // nothing is written to it, so the stamp stays.
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    // A time taken from the link itself would be the moment the link was made, not the stamp.
    EXPECT_EQ(Files::readRegularFile(folder.filePath(QStringLiteral("link")), limit).modified, stamp);
    EXPECT_EQ(Files::readRegularFile(folder.filePath(QStringLiteral("file")), limit).data, QByteArray("x"));
}

// Tries the same move twice, first against an empty folder in the way and then with the way clear,
// so the obstacle is the one difference between failure and success.
TEST(Files, moveItemNeverOverwrites)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString from = folder.filePath(QStringLiteral("new"));
    const QString to = folder.filePath(QStringLiteral("old"));
    makeFolder(from, "new");
    ASSERT_TRUE(QDir().mkpath(to)); // empty: a plain rename would silently replace it

    const std::optional<QString> failure = Files::moveItem(from, to);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(*failure, QStringLiteral("“new” couldn't be moved to “old”: File exists."));
    // The refused move has to leave its source whole, so that a caller can try again or clean up.
    EXPECT_EQ(contents(from + QStringLiteral("/marker")), QByteArray("new"));

    ASSERT_TRUE(QDir(to).removeRecursively());
    EXPECT_EQ(Files::moveItem(from, to), std::nullopt);
    EXPECT_EQ(contents(to + QStringLiteral("/marker")), QByteArray("new"));
    EXPECT_FALSE(Files::itemExists(from));
}

// Covers the path where all three steps succeed: old folder aside, new folder in, old folder
// removed with its contents.
TEST(Files, replaceItemPutsTheNewFolderInPlaceOfTheOld)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString destination = folder.filePath(QStringLiteral("Task.pellimore"));
    // Beside the destination, hence on the same volume, which the renames need.
    const QString replacement = folder.filePath(QStringLiteral(".Task-new.pellimore"));
    makeFolder(destination, "old");
    // A file that the new folder lacks tells a replacement from a merge: had the new content been
    // copied over the old, this one would survive.
    TestFiles::write(destination + QStringLiteral("/extra"), "only in the old one");
    makeFolder(replacement, "new");

    EXPECT_EQ(Files::replaceItem(destination, replacement), std::nullopt);
    EXPECT_EQ(contents(destination + QStringLiteral("/marker")), QByteArray("new"));
    EXPECT_FALSE(QFile::exists(destination + QStringLiteral("/extra")));
    // Nothing is left beside it: neither the new item's old name nor the old item set aside.
    EXPECT_EQ(entries(folder.path()), QStringList{QStringLiteral("Task.pellimore")});
}

// Covers a change of kind, a folder in place of a file, which a single rename refuses; setting the
// old file aside first makes the kinds irrelevant. The second half has no old item, so the call
// becomes a plain move.
TEST(Files, replaceItemReplacesAFileAndMovesWhenNothingIsThere)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString destination = folder.filePath(QStringLiteral("target"));
    TestFiles::write(destination, "old file");
    makeFolder(folder.filePath(QStringLiteral("a")), "a");
    EXPECT_EQ(Files::replaceItem(destination, folder.filePath(QStringLiteral("a"))), std::nullopt);
    EXPECT_EQ(contents(destination + QStringLiteral("/marker")), QByteArray("a"));

    const QString fresh = folder.filePath(QStringLiteral("fresh"));
    makeFolder(folder.filePath(QStringLiteral("b")), "b");
    EXPECT_EQ(Files::replaceItem(fresh, folder.filePath(QStringLiteral("b"))), std::nullopt);
    EXPECT_EQ(contents(fresh + QStringLiteral("/marker")), QByteArray("b"));
    // Neither "a" nor "b" is listed any more: the replacements were moved, not copied.
    EXPECT_EQ(entries(folder.path()), (QStringList{QStringLiteral("fresh"), QStringLiteral("target")}));
}

// Makes the second of the two renames fail after the first has already emptied the destination, to
// see the old item come back.
TEST(Files, replaceItemPutsTheOldOneBackWhenTheNewCannotMoveIn)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString destination = folder.filePath(QStringLiteral("Task.pellimore"));
    makeFolder(destination, "old");

    // The replacement vanished before it could be moved in: the second step fails.
    const std::optional<QString> failure =
        Files::replaceItem(destination, folder.filePath(QStringLiteral(".gone.pellimore")));
    ASSERT_TRUE(failure.has_value());
    // The reason is that of the failed move, not of the way back. Had the way back failed too, the
    // text would go on to name the hidden item under which the old one is kept.
    EXPECT_EQ(*failure, QStringLiteral("“Task.pellimore” couldn't be replaced: No such file or directory."));
    EXPECT_EQ(contents(destination + QStringLiteral("/marker")), QByteArray("old"));
    // The old folder is under its own name again and no ".replaced" item is left.
    EXPECT_EQ(entries(folder.path()), QStringList{QStringLiteral("Task.pellimore")});
}

// Links to one folder are placed both inside a doomed folder and at the top level, because the two
// are removed by different code: removeRecursively for the first, unlink for the second.
TEST(Files, removeItemRemovesLinksNotWhatTheyPointTo)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString kept = folder.filePath(QStringLiteral("kept"));
    makeFolder(kept, "kept");
    const QString doomed = folder.filePath(QStringLiteral("doomed"));
    makeFolder(doomed, "doomed");
    ASSERT_TRUE(QFile::link(kept, doomed + QStringLiteral("/link")));
    // lstat sees the link and not the folder behind it, so this one takes the unlink branch rather
    // than the recursive one.
    ASSERT_TRUE(QFile::link(kept, folder.filePath(QStringLiteral("toplink"))));

    EXPECT_EQ(Files::removeItem(doomed), std::nullopt);
    EXPECT_EQ(Files::removeItem(folder.filePath(QStringLiteral("toplink"))), std::nullopt);
    // Nothing at the path counts as success, so callers need not look first.
    EXPECT_EQ(Files::removeItem(folder.filePath(QStringLiteral("never there"))), std::nullopt);
    EXPECT_EQ(entries(folder.path()), QStringList{QStringLiteral("kept")});
    EXPECT_EQ(contents(kept + QStringLiteral("/marker")), QByteArray("kept"));
}

TEST(Files, writeAtomicallyReportsAShortWriteAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("events.json"));
    ASSERT_EQ(Files::writeAtomically(path, "old"), std::nullopt);
    EXPECT_EQ(contents(path), QByteArray("old"));

    // Smaller than any write buffer, so only an unbuffered write sees the disk refuse it.
    const QByteArray bigger(2000, 'x');
    // Declared outside the block so that the checks run after the size limit has been lifted.
    std::optional<QString> failure;
    {
        // Holds until the end of the block. Of the 2000 bytes the first 1024 fit and the rest are
        // refused, so the failure comes when a part is already in the temporary file.
        const FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.isSet());
        failure = Files::writeAtomically(path, bigger);
    }

    EXPECT_TRUE(failure.has_value());
    EXPECT_EQ(contents(path), QByteArray("old"));
    // The half-written temporary has been removed again; Hidden is needed for it to show here at
    // all.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("events.json")});

    // The same bytes are taken once the limit is gone, so nothing else stood in the way above.
    ASSERT_EQ(Files::writeAtomically(path, bigger), std::nullopt);
    EXPECT_EQ(contents(path), bigger);
}

TEST(Files, checkWritableTellsWhatASaveWouldMeetAndChangesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("state.json"));
    TestFiles::write(path, "old");
    ASSERT_TRUE(QDir().mkdir(dir.filePath(QStringLiteral("folder"))));
    // Taken after the set-up is complete and compared at the end, so a trial file left by any of
    // the calls would show.
    const QStringList before = entries(dir.path());

    EXPECT_EQ(Files::checkWritable(path, QByteArray(2000, 'x')), std::nullopt);
    {
        const FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.isSet());
        // 1024 bytes fill the limit exactly and pass. With 1025 the write of the last byte is
        // refused, and that error is the one reported.
        EXPECT_EQ(Files::checkWritable(path, QByteArray(1024, 'x')), std::nullopt);
        EXPECT_EQ(Files::checkWritable(path, QByteArray(1025, 'x')), qt_error_string(EFBIG));
    }
    // Refused by the look at the path, before a trial file is made. In the next check that look
    // finds nothing, and the error comes from making the trial file in a folder that does not
    // exist.
    EXPECT_EQ(Files::checkWritable(dir.filePath(QStringLiteral("folder")), "new"), qt_error_string(EISDIR));
    EXPECT_EQ(Files::checkWritable(dir.filePath(QStringLiteral("missing/state.json")), "new"), qt_error_string(ENOENT));

    EXPECT_EQ(contents(path), QByteArray("old"));
    EXPECT_EQ(entries(dir.path()), before);
}

// Saves over links of three kinds, then checks that each link became a file and that what stood
// behind it did not change.
TEST(Files, writeAtomicallyReplacesALinkAndLeavesWhatItPointsTo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("target"));
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    TestFiles::write(target, "someone else's");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    const struct {
        const char *name;
        QString pointsTo;
    } cases[] = {
        {"to a file", target},
        {"to a pipe", fifo},
        {"to nothing", dir.filePath(QStringLiteral("nowhere"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString link = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(QFile::link(c.pointsTo, link));
        // The look at the path does not follow the link and finds no regular file, so there is no
        // old mode to keep; the final rename then takes the link's place by name.
        ASSERT_EQ(Files::writeAtomically(link, "new"), std::nullopt);
        struct stat written {};
        ASSERT_EQ(::lstat(QFile::encodeName(link).constData(), &written), 0);
        // `contents` below would read "new" through a surviving link too, so the kind of the item
        // is checked first.
        EXPECT_TRUE(S_ISREG(written.st_mode));
        EXPECT_EQ(contents(link), QByteArray("new"));
    }

    EXPECT_EQ(contents(target), QByteArray("someone else's"));
    struct stat pipe {};
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &pipe), 0);
    EXPECT_TRUE(S_ISFIFO(pipe.st_mode));
    // "nowhere" is not in the list: the save over the broken link did not create its target.
    EXPECT_EQ(entries(dir.path()), (QStringList{QStringLiteral("fifo"), QStringLiteral("target"), QStringLiteral("to a file"),
                                                QStringLiteral("to a pipe"), QStringLiteral("to nothing")}));
}

TEST(Files, writeAtomicallyKeepsTheModeOfTheFileItReplaces)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A failed lstat gives 07777, which equals none of the modes expected below, so a missing file
    // cannot pass.
    const auto modeOf = [](const QString &path) {
        struct stat info {};
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 07777;
    };
    // The umask belongs to the whole process, so it is put back before the first assertion can
    // leave the test; results are collected until then. A new file asks for 0666, and 0666 less
    // 027 is 0640.
    const mode_t before = ::umask(027);
    const QString fresh = dir.filePath(QStringLiteral("fresh"));
    const std::optional<QString> created = Files::writeAtomically(fresh, "a");
    const QString privateOne = dir.filePath(QStringLiteral("private"));
    const std::optional<QString> createdPrivate = Files::writeAtomically(
        privateOne, "a", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString kept = dir.filePath(QStringLiteral("kept"));
    TestFiles::write(kept, "old");
    // 0604 has a read bit for others that a umask of 027 would take away. It survives because the
    // mode is set with fchmod, which heeds no umask, and not through the mode given to open.
    const bool changed = ::chmod(QFile::encodeName(kept).constData(), 0604) == 0;
    const std::optional<QString> replaced = Files::writeAtomically(kept, "new");
    ::umask(before);

    EXPECT_EQ(created, std::nullopt);
    EXPECT_EQ(modeOf(fresh), 0640u);
    EXPECT_EQ(createdPrivate, std::nullopt);
    EXPECT_EQ(modeOf(privateOne), 0600u);
    ASSERT_TRUE(changed);
    EXPECT_EQ(replaced, std::nullopt);
    EXPECT_EQ(modeOf(kept), 0604u);
    EXPECT_EQ(contents(kept), QByteArray("new"));
}

// Places names that match the pattern of an unfinished save next to names that miss it in one
// respect each, and expects the near misses to stay.
TEST(Files, removeUnfinishedWritesRemovesOnlyWhatAKilledWriteLeaves)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // In upper case, as the names are made: the check turns the id into a UUID and back to upper
    // case and wants the same text.
    const QString id = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");
    const QString outside = dir.filePath(QStringLiteral("outside"));
    TestFiles::write(outside, "kept");
    const QString folder = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    TestFiles::write(folder + QStringLiteral("/state.json"), "{}");
    // A write killed before its rename, as writeAtomically names it (a file, or a link put there).
    TestFiles::write(folder + QStringLiteral("/.") + id + QStringLiteral(".saving"), "half");
    // The name matches, so the link goes, while the file it points to outside the folder must
    // stay.
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("/.1B4E28BA-2FA1-11D2-883F-0016D3CCA427.saving")));
    // Not of its naming, or a folder.
    const QStringList kept{QStringLiteral(".") + id + QStringLiteral(".replaced"),
                           QStringLiteral(".") + id.toLower() + QStringLiteral(".saving"),
                           QStringLiteral(".notes.saving"),
                           id + QStringLiteral(".saving"),
                           QStringLiteral("state.json")};
    // The fifth, state.json, is there already. The four made here differ by suffix, by lower-case
    // letters, by having no UUID, and by lacking the leading dot.
    for (const QString &name : kept.first(4))
        TestFiles::write(folder + QLatin1Char('/') + name, "other");
    // The name itself would match, since the final AA keeps the UUID from being null; being a
    // folder is what spares it.
    const QString folderNamedSo = QStringLiteral(".00000000-0000-0000-0000-0000000000AA.saving");
    ASSERT_TRUE(QDir().mkpath(folder + QLatin1Char('/') + folderNamedSo));

    Files::removeUnfinishedWrites(folder);
    QStringList expected = kept;
    expected.append(folderNamedSo);
    expected.sort();
    QStringList left = entries(folder);
    // Both lists are sorted the same way, so the comparison does not rest on QDir's own order.
    left.sort();
    EXPECT_EQ(left, expected);
    EXPECT_EQ(contents(outside), QByteArray("kept"));
    // A folder that does not exist lists no entries, so the call has nothing to do and has to
    // return quietly.
    Files::removeUnfinishedWrites(dir.filePath(QStringLiteral("missing")));
}

// Puts each kind of item at the path in turn and expects an open regular file there afterwards,
// with its old text if it was one already and empty otherwise.
TEST(Files, openLockFileOpensARegularFileInPlaceOfAnythingElse)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("target"));
    TestFiles::write(target, "someone else's");
    const auto native = [](const QString &path) { return QFile::encodeName(path); };

    const struct {
        const char *name;
        std::function<bool(const QString &)> make;
        // Also tells whether the file was there before: a non-empty text marks the one case in
        // which the call must not make a new file.
        QByteArray kept; // what the opened file holds
    } cases[] = {
        {"nothing", [](const QString &) { return true; }, ""},
        {"a lock file", [](const QString &path) { return TestFiles::tryWrite(path, "pid 12"); }, "pid 12"},
        {"a pipe", [&](const QString &path) { return ::mkfifo(native(path).constData(), 0600) == 0; }, ""},
        {"a link to a file", [&](const QString &path) { return QFile::link(target, path); }, ""},
        {"a link to nothing", [&](const QString &path) { return QFile::link(dir.filePath(QStringLiteral("nowhere")), path); }, ""},
        {"a folder", [](const QString &path) { return TestFiles::tryWrite(path + QStringLiteral("/inside"), "x"); }, ""},
        {"a socket",
         [&](const QString &path) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             // The path has to fit into sun_path with its terminating zero, so the names of the
             // temporary folder and of this case must stay short.
             qstrncpy(address.sun_path, native(path).constData(), sizeof address.sun_path);
             // bind is what creates the item at the path; it stays there after the descriptor is
             // closed, and opening it fails with ENXIO.
             const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
             ::close(fd);
             return bound;
         },
         ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name).replace(u' ', u'-') + QStringLiteral(".lock"));
        ASSERT_TRUE(c.make(path));

        const std::variant<int, QString> opened = Files::openLockFile(path);
        // The text after the assertion is evaluated on failure alone, so taking the QString out of
        // the variant does not throw when a descriptor was returned.
        ASSERT_TRUE(std::holds_alternative<int>(opened)) << std::get<QString>(opened).toStdString();
        const int fd = std::get<int>(opened);
        struct stat held {};
        struct stat named {};
        EXPECT_EQ(::fstat(fd, &held), 0);
        EXPECT_EQ(::lstat(native(path).constData(), &named), 0);
        EXPECT_TRUE(S_ISREG(named.st_mode));
        // The same inode shows that the descriptor belongs to the file now at the path, not to one
        // that has since been removed or replaced.
        EXPECT_EQ(held.st_ino, named.st_ino);
        EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        // Read through a second descriptor while the lock is held: flock is advisory and does not
        // hinder it.
        EXPECT_EQ(contents(path), c.kept);
        if (c.kept.isEmpty()) {
            EXPECT_EQ(named.st_mode & 0777, 0600u); // made here, private to the user
        }
        ::close(fd);
    }
    EXPECT_EQ(contents(target), QByteArray("someone else's"));
}

// Claimants that start together on a path where something else stands all open the one file that
// ends up at the path, so exactly one of them holds the lock, whatever kind of lock they take, and
// none goes on with a lock of its own that the others cannot see. flock locks belong to each open,
// so threads claim as processes do.
TEST(Files, openLockFileGivesClaimantsThatRaceOneFileAtThePath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("agent.lock"));
    const QByteArray native = QFile::encodeName(path);
    const QString target = dir.filePath(QStringLiteral("target"));
    TestFiles::write(target, "someone else's");

    const struct {
        const char *name;
        std::function<bool()> make;
    } cases[] = {
        {"a pipe", [&] { return ::mkfifo(native.constData(), 0600) == 0; }},
        {"a folder", [&] { return TestFiles::tryWrite(path + QStringLiteral("/inside"), "x"); }},
        {"a link", [&] { return QFile::link(target, path); }},
    };
    // Each round is one chance for a bad interleaving, so there are many: 3 kinds of item times 40
    // rounds, with 8 claims in each.
    constexpr int claimants = 8;
    constexpr int rounds = 40;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        int wrongRounds = 0;
        QString lastFailure;
        for (int round = 0; round < rounds; ++round) {
            // Clears away the regular file that the round before left; in the first round nothing
            // is there, which counts as success.
            ASSERT_EQ(Files::removeItem(path), std::nullopt);
            ASSERT_TRUE(c.make());

            std::vector<std::variant<int, QString>> opened(claimants, QString());
            // char and not bool: vector<bool> packs its elements into shared bytes, and threads
            // writing neighbouring ones would race.
            std::vector<char> held(claimants, false);
            // Made anew in each round, because a latch cannot be reset. It lets the threads go
            // once all 8 have arrived, so that their calls overlap.
            std::latch start(claimants);
            {
                // The jthreads join when the vector is destroyed at the end of the block, so it
                // must be declared after what they use, and the results may be read without a lock
                // afterwards.
                std::vector<std::jthread> threads;
                for (int i = 0; i < claimants; ++i) {
                    threads.emplace_back([&, i] {
                        start.arrive_and_wait();
                        opened[i] = Files::openLockFile(path);
                        // The descriptor stays open after the try. Were it closed here, its lock
                        // would go with it and a later claimant could rightly take it, giving two
                        // holders in a sound round.
                        if (const int *fd = std::get_if<int>(&opened[i]))
                            held[size_t(i)] = ::flock(*fd, LOCK_EX | LOCK_NB) == 0;
                    });
                }
            } // every claimant has tried, and the holder still holds

            struct stat named {};
            const bool fileAtPath = ::lstat(native.constData(), &named) == 0 && S_ISREG(named.st_mode);
            int holders = 0;
            int elsewhere = 0; // claimants with a file that is not the one at the path
            for (const std::variant<int, QString> &claim : opened) {
                if (const QString *failure = std::get_if<QString>(&claim)) {
                    lastFailure = *failure;
                    // A claimant that got no file at all counts as wrong too: each of them is
                    // expected to succeed.
                    ++elsewhere;
                    continue;
                }
                struct stat info {};
                const int fd = std::get<int>(claim);
                // An inode number is unique within one file system, so the device is compared
                // along with it.
                if (!fileAtPath || ::fstat(fd, &info) != 0 || info.st_dev != named.st_dev || info.st_ino != named.st_ino)
                    ++elsewhere;
                ::close(fd);
            }
            for (const char h : held)
                holders += h ? 1 : 0;
            // Two claimants with a file and a lock of their own would give 2 holders and at least
            // 1 elsewhere. A round counts once, however many claims in it went wrong.
            if (holders != 1 || elsewhere != 0)
                ++wrongRounds;
        }
        // Checked after all rounds rather than in each, so that a failure tells how often the race
        // went wrong.
        EXPECT_EQ(wrongRounds, 0) << "rounds of " << rounds << " in which not every claimant opened the file at the"
                                  << " path, or not one held its lock; the last failure: " << lastFailure.toStdString();
        EXPECT_EQ(contents(target), QByteArray("someone else's"));
    }
}
