/*
 * Exercises Catalog::scan on real files and checks the list of JobEntry values it returns. A
 * typical test makes source folders with `folder`, fills them with `write` and only then scans,
 * because the scan reads what is on disk when it is called. Results are compared through `labels`
 * where the order matters and through `find` where a single entry does. The folders lie under the
 * fixture's `m_root`, and GoogleTest builds a new fixture for each test, so the files of one test
 * cannot show up in another.
 */
#include "launchd/Catalog.h"

#include "launchd/Plist.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// Gives the XML of a minimal job holding just Label and ProgramArguments. The label is independent
// of the file name the bytes are later written under, so a test can tell which of the two an
// entry's label came from.
QByteArray jobXml(const QString &label, const QStringList &arguments = {QStringLiteral("/usr/bin/true")})
{
    PlistArray array;
    for (const QString &argument : arguments)
        array.append(PlistValue(argument));
    PlistDictionary job;
    job.insert(QStringLiteral("Label"), PlistValue(label));
    job.insert(QStringLiteral("ProgramArguments"), PlistValue(array));
    return Plist::toXml(PlistValue(job));
}

// Arguments of a job started through the pellimore-run script: the label follows `--label` and the
// real command follows `--`. The script's path contains spaces and must stay one element of the
// list. `label` need not be the job's own Label; the ownership test uses both cases.
QStringList wrapperArguments(const QString &label)
{
    return {QStringLiteral("/bin/zsh"), QStringLiteral("/Users/me/Library/Application Support/Pellimore/bin/pellimore-run"),
            QStringLiteral("--label"), label, QStringLiteral("--"), QStringLiteral("/usr/bin/true")};
}

// Temporary launchd folders: each call to `folder` makes one and gives it as a source.
class CatalogScan : public testing::Test
{
protected:
    JobSource folder(const QString &name, JobSource::Place place, bool isDaemon = false)
    {
        const QString path = m_root.filePath(name);
        // GoogleTest's ASSERT macros return without a value, so a function that gives a result can
        // only use EXPECT: a failure is recorded and the test goes on.
        EXPECT_TRUE(QDir().mkpath(path));
        return {QUrl::fromLocalFile(path), place, isDaemon};
    }

    // Creates the file, or replaces one of the same name, and gives its full path. The QFile
    // closes when the function returns, so the bytes are written out before the caller scans.
    static QString write(const JobSource &source, const QString &name, const QByteArray &bytes)
    {
        const QString path = source.url.toLocalFile() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
        return path;
    }

    // Keeps the order and the duplicates of `entries`, so one comparison checks count, order and
    // labels together.
    static QStringList labels(const QList<JobEntry> &entries)
    {
        QStringList result;
        for (const JobEntry &entry : entries)
            result.append(entry.label);
        return result;
    }

    // Gives the first entry with this label as a pointer into `entries`, so the list must outlive
    // it. A missing label records a failure and gives null, which a caller has to rule out before
    // reading through the pointer.
    static const JobEntry *find(const QList<JobEntry> &entries, const QString &label)
    {
        for (const JobEntry &entry : entries) {
            if (entry.label == label)
                return &entry;
        }
        ADD_FAILURE() << "no entry " << label.toStdString();
        return nullptr;
    }

    // A set locale keeps the expected sort order the same whatever language the machine uses.
    const QLocale english{QLocale::English, QLocale::UnitedStates};
    // Removed with everything in it when the fixture is destroyed.
    QTemporaryDir m_root;
};

} // namespace

// No sources, a folder that does not exist and a source that is really a file all give an empty
// list, not an entry with an error.
TEST_F(CatalogScan, nothingToListGivesNothing)
{
    EXPECT_TRUE(Catalog::scan({}, {}, english).isEmpty());
    const JobSource missing{QUrl::fromLocalFile(m_root.filePath(QStringLiteral("Library/LaunchAgents"))),
                            JobSource::Place::User, false};
    EXPECT_TRUE(Catalog::scan({missing}, {}, english).isEmpty());
    const JobSource user = folder(QStringLiteral("agents"), JobSource::Place::User);
    // The file holds a valid job, so an empty result shows that a source's own path is not read as
    // a job.
    const QString file = write(user, QStringLiteral("a.plist"), jobXml(QStringLiteral("a")));
    const JobSource notAFolder{QUrl::fromLocalFile(file), JobSource::Place::User, false};
    EXPECT_TRUE(Catalog::scan({notAFolder}, {}, english).isEmpty());
}

TEST_F(CatalogScan, onlyVisibleLowerCasePlistNamesAreRead)
{
    const JobSource user = folder(QStringLiteral("agents"), JobSource::Place::User);
    // Each of these files holds a valid job, so a name wrongly let through would raise the count
    // above one. Where the file system ignores case, job.PLIST and job.Plist are one file, which
    // leaves the expected result unchanged.
    for (const char *name : {".hidden.plist", "job.PLIST", "job.plist.bak", "job.Plist", "README"})
        write(user, QString::fromLatin1(name), jobXml(QStringLiteral("skipped")));
    const QString path = write(user, QStringLiteral("a.plist"), jobXml(QStringLiteral("b")));

    const QList<JobEntry> entries = Catalog::scan({user}, {}, english);
    ASSERT_EQ(entries.size(), 1);
    // The label comes from the file's Label, the path from its name.
    EXPECT_EQ(entries[0].label, u"b");
    EXPECT_EQ(entries[0].path, path);
    EXPECT_EQ(entries[0].fileName(), u"a.plist");
    EXPECT_EQ(entries[0].source, user);
    ASSERT_TRUE(entries[0].job);
    EXPECT_EQ(entries[0].job->arguments, QStringList{QStringLiteral("/usr/bin/true")});
    EXPECT_EQ(entries[0].parseError, std::nullopt);
    EXPECT_FALSE(entries[0].isDaemon());
}

// Ten names end in .plist: seven cannot be read as a property list, one is a list of the wrong
// kind, and the last two are a good job and a link to it. None may be dropped, and none may stop
// the scan.
TEST_F(CatalogScan, filesThatCannotBeReadAreListedWithTheReason)
{
    const JobSource user = folder(QStringLiteral("agents"), JobSource::Place::User);
    const QString base = user.url.toLocalFile() + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("folder.plist")));
    // The target "nowhere" does not exist, and since its name lacks .plist it would not be listed
    // itself.
    ASSERT_TRUE(QFile::link(base + QStringLiteral("nowhere"), base + QStringLiteral("broken-link.plist")));
    // Opening a pipe for reading normally blocks until something opens it for writing, and
    // /dev/zero below has no end. Reading either like a plain file would hang the scan.
    ASSERT_EQ(::mkfifo(QFile::encodeName(base + QStringLiteral("pipe.plist")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), base + QStringLiteral("device.plist")));
    // Opening a link to itself fails for every user, the superuser too.
    ASSERT_TRUE(QFile::link(base + QStringLiteral("loop.plist"), base + QStringLiteral("loop.plist")));
    // The length is passed because the first byte is zero: taken as a C string, the data would end
    // there and the file would be empty, like the next one.
    write(user, QStringLiteral("noise.plist"), QByteArray("\x00\xff\x13garbage<<", 11));
    write(user, QStringLiteral("empty.plist"), QByteArray());
    write(user, QStringLiteral("array.plist"), Plist::toXml(PlistValue(PlistArray{})));
    write(user, QStringLiteral("linked.plist"), jobXml(QStringLiteral("linked-job")));
    ASSERT_TRUE(QFile::link(base + QStringLiteral("linked.plist"), base + QStringLiteral("link.plist")));

    const QList<JobEntry> entries = Catalog::scan({user}, {}, english);
    // An entry that gives no job takes its file name without .plist as its label, as in "pipe" for
    // pipe.plist. "linked-job" appears twice because link.plist is read through to the same
    // contents.
    EXPECT_EQ(labels(entries), (QStringList{QStringLiteral("array"), QStringLiteral("broken-link"), QStringLiteral("device"),
                                            QStringLiteral("empty"), QStringLiteral("folder"), QStringLiteral("linked-job"),
                                            QStringLiteral("linked-job"), QStringLiteral("loop"), QStringLiteral("noise"),
                                            QStringLiteral("pipe")}));
    for (const JobEntry &entry : entries) {
        SCOPED_TRACE(entry.path.toStdString());
        // Exactly one of the two, always.
        EXPECT_NE(entry.job.has_value(), entry.parseError.has_value());
        // No label prefixes were passed to the scan, and none of these labels or folders belongs
        // to Apple.
        EXPECT_EQ(entry.ownership, Ownership::OtherApp);
    }
    const QString unreadable = QStringLiteral("It isn't a readable property list: ");
    for (const char *label : {"folder", "broken-link", "loop", "pipe", "device", "noise", "empty"}) {
        SCOPED_TRACE(label);
        const JobEntry *entry = find(entries, QString::fromLatin1(label));
        ASSERT_TRUE(entry && entry->parseError);
        EXPECT_TRUE(entry->parseError->startsWith(unreadable)) << entry->parseError->toStdString();
        // Some reason must follow the common opening; its wording is left open because it differs
        // with the kind of failure.
        EXPECT_GT(entry->parseError->size(), unreadable.size());
    }
    const JobEntry *array = find(entries, QStringLiteral("array"));
    // Fatal, because the next check reads through the pointer.
    ASSERT_TRUE(array);
    EXPECT_EQ(array->parseError, u"It's a property list, but not a dictionary of launchd keys.");
    // A link is read through; a broken one has the link's own date.
    EXPECT_TRUE(find(entries, QStringLiteral("broken-link"))->modified);
}

// A file of exactly LaunchJob::fileSizeLimit bytes is still parsed, and one byte more turns it
// into an error entry.
TEST_F(CatalogScan, fileSizeLimitHoldsAtItsExactValue)
{
    const JobSource user = folder(QStringLiteral("agents"), JobSource::Place::User);
    // A job padded with a long value up to exactly the limit, and the same one byte longer.
    const QByteArray small = jobXml(QStringLiteral("exact"));
    // The 30 bytes held back leave room for the tags around the padding. Those take 17 bytes (8
    // for the opening tag, 9 for the closing one), so the first replacement ends 13 bytes short of
    // the limit.
    const QByteArray padding = QByteArray(LaunchJob::fileSizeLimit - small.size() - 30, 'p');
    QByteArray exact = small;
    exact.replace("<string>/usr/bin/true</string>", "<string>/usr/bin/true</string><string>" + padding + "</string>");
    // Newlines after the closing tag fill the gap without changing the job. With 13 bytes to go
    // the width is 13 + 9 = 22, and the 9 bytes of the tag and its newline grow to 22, which lands
    // on the limit.
    exact.replace("</plist>\n", QByteArray("</plist>\n").leftJustified(LaunchJob::fileSizeLimit - exact.size() + 9, '\n'));
    ASSERT_EQ(exact.size(), LaunchJob::fileSizeLimit);
    write(user, QStringLiteral("exact.plist"), exact);
    // "over!" is as long as "exact", so the size changes only through the newline added
    // afterwards.
    QByteArray over = exact;
    over.replace("<string>exact</string>", "<string>over!</string>");
    over.append('\n');
    write(user, QStringLiteral("over.plist"), over);
    // A file far bigger, but sparse on disk, is judged by its size alone: listed at once.
    const QString huge = write(user, QStringLiteral("x.plist"), {});
    // 2 GiB. The cast comes before the shift because 2 << 30 does not fit in a 32-bit int.
    ASSERT_TRUE(QFile::resize(huge, qint64(2) << 30));

    const QList<JobEntry> entries = Catalog::scan({user}, {}, english);
    // Fatal, because the checks below index the list by position.
    ASSERT_EQ(labels(entries), (QStringList{QStringLiteral("exact"), QStringLiteral("over"), QStringLiteral("x")}));
    EXPECT_TRUE(entries[0].job);
    const QString tooBig = QStringLiteral("It isn't a readable property list: The file is larger than 4 MiB, far more than "
                                          "any launchd job needs.");
    EXPECT_EQ(entries[1].parseError, tooBig);
    EXPECT_EQ(entries[2].parseError, tooBig);
    EXPECT_TRUE(entries[2].modified);
}

// The order must not depend on which worker finishes first, so a scan limited to one thread serves
// as the reference for the parallel ones.
TEST_F(CatalogScan, oneThreadAndManyGiveTheSameList)
{
    const JobSource user = folder(QStringLiteral("user"), JobSource::Place::User);
    const JobSource shared = folder(QStringLiteral("shared"), JobSource::Place::Shared);
    for (int i = 0; i < 200; ++i) {
        // Every fifth label repeats, so equal labels must keep the order they were found in.
        const QString label = QStringLiteral("job%1").arg(i % 5 == 0 ? 0 : i);
        // Odd numbers go to `user` and even ones to `shared`. Multiples of 7 are unreadable, 29 of
        // the 200, and are labelled by file name. Of the 40 multiples of 5, six are also multiples
        // of 7, which leaves 34 files sharing the label job0 across both folders.
        write(i % 2 ? user : shared, QStringLiteral("f%1.plist").arg(i), i % 7 ? jobXml(label) : QByteArray("broken"));
    }
    QThreadPool one;
    one.setMaxThreadCount(1);
    const QList<JobEntry> alone = Catalog::scan({user, shared}, {}, english, &one);
    // The 29 broken files count too, since a file that fails to parse is still listed.
    ASSERT_EQ(alone.size(), 200);
    EXPECT_EQ(Catalog::scan({user, shared}, {}, english), alone);
    // From a thread of the pool that the scan itself uses, as the application calls it.
    const QList<JobEntry> fromPool = QtConcurrent::run([&] { return Catalog::scan({user, shared}, {}, english); }).result();
    EXPECT_EQ(fromPool, alone);
}

TEST_F(CatalogScan, anUnreadableFileIsListed)
{
    // Permission bits do not stop the superuser, so the file would parse and the checks below
    // would fail.
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser reads every file";
    const JobSource user = folder(QStringLiteral("agents"), JobSource::Place::User);
    const QString path = write(user, QStringLiteral("locked.plist"), jobXml(QStringLiteral("locked")));
    // Removes all permissions from the file. The temporary folder can still be deleted, since that
    // depends on the folder's permissions and not the file's.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions()));
    const QList<JobEntry> entries = Catalog::scan({user}, {}, english);
    ASSERT_EQ(entries.size(), 1);
    // The contents are out of reach, so this can only come from the file name.
    EXPECT_EQ(entries[0].label, u"locked");
    ASSERT_TRUE(entries[0].parseError);
    EXPECT_TRUE(entries[0].parseError->startsWith(u"It isn't a readable property list: "));
}

// A link reports its own modification time, not that of the file it points to, although its job is
// read from that file.
TEST_F(CatalogScan, modifiedIsTheEntrysOwnTime)
{
    const JobSource user = folder(QStringLiteral("agents"), JobSource::Place::User);
    const QString path = write(user, QStringLiteral("dated.plist"), jobXml(QStringLiteral("dated")));
    const QString link = user.url.toLocalFile() + QStringLiteral("/link.plist");
    ASSERT_TRUE(QFile::link(path, link));
    // Each pair is access time, then modification time, in seconds and microseconds. Only the
    // second matters here: 1700000000 s and 250000 µs become 1700000000250 ms, so the check also
    // covers fractions of a second.
    const timeval fileTimes[2] = {{1700000000, 0}, {1700000000, 250000}};
    const timeval linkTimes[2] = {{1600000000, 0}, {1600000000, 0}};
    ASSERT_EQ(::utimes(QFile::encodeName(path).constData(), fileTimes), 0);
    // lutimes changes the link itself; utimes would follow it and overwrite the time just given to
    // the file.
    ASSERT_EQ(::lutimes(QFile::encodeName(link).constData(), linkTimes), 0);

    const QList<JobEntry> entries = Catalog::scan({user}, {}, english);
    ASSERT_EQ(entries.size(), 2);
    for (const JobEntry &entry : entries) {
        // Told apart by file name, because both entries carry the label "dated".
        const qint64 expected = entry.fileName() == u"dated.plist" ? 1700000000250 : 1600000000000;
        EXPECT_EQ(entry.modified, QDateTime::fromMSecsSinceEpoch(expected, Qt::UTC)) << entry.path.toStdString();
    }
}

// Case is ignored and digits compare as numbers. Plain byte order would give Beta, Job1, alpha,
// job10, job2.
TEST_F(CatalogScan, sortsByLabelLikeTheFileBrowser)
{
    const JobSource user = folder(QStringLiteral("agents"), JobSource::Place::User);
    for (const char *label : {"job10", "job2", "Job1", "alpha", "Beta"})
        write(user, QString::fromLatin1(label) + QStringLiteral(".plist"), jobXml(QString::fromLatin1(label)));
    const QStringList expected{QStringLiteral("alpha"), QStringLiteral("Beta"), QStringLiteral("Job1"), QStringLiteral("job2"),
                               QStringLiteral("job10")};
    EXPECT_EQ(labels(Catalog::scan({user}, {}, english)), expected);
    EXPECT_EQ(labels(Catalog::scan({user}, {}, QLocale(QLocale::German, QLocale::Germany))), expected);
    // This machine's C locale has no collation of its own; numbers still sort by value.
    EXPECT_EQ(labels(Catalog::scan({user}, {}, QLocale::c())), expected);
}

// Entries with equal labels follow the order of the sources passed to the scan. The files are
// created in a different order, and one has another name, so neither creation order nor file name
// can produce the expected result.
TEST_F(CatalogScan, equalLabelsKeepFolderOrder)
{
    const JobSource user = folder(QStringLiteral("user"), JobSource::Place::User);
    const JobSource shared = folder(QStringLiteral("shared"), JobSource::Place::Shared);
    const JobSource daemons = folder(QStringLiteral("daemons"), JobSource::Place::Shared, true);
    const QString inDaemons = write(daemons, QStringLiteral("same.plist"), jobXml(QStringLiteral("same")));
    const QString inUser = write(user, QStringLiteral("same.plist"), jobXml(QStringLiteral("same")));
    const QString inShared = write(shared, QStringLiteral("other-name.plist"), jobXml(QStringLiteral("same")));
    write(shared, QStringLiteral("first.plist"), jobXml(QStringLiteral("a-first")));

    for (const QList<JobSource> &order : {QList<JobSource>{user, shared, daemons}, QList<JobSource>{daemons, shared, user}}) {
        const QList<JobEntry> entries = Catalog::scan(order, {}, english);
        ASSERT_EQ(entries.size(), 4);
        EXPECT_EQ(entries[0].label, u"a-first");
        QStringList paths;
        // Starts at 1 because entry 0 is "a-first", the one label that differs.
        for (qsizetype i = 1; i < entries.size(); ++i)
            paths.append(entries[i].path);
        const QStringList expected = order.first() == user ? QStringList{inUser, inShared, inDaemons}
                                                           : QStringList{inDaemons, inShared, inUser};
        EXPECT_EQ(paths, expected);
    }
    // `daemons` and `shared` have the same Place, so the daemon flag comes from the source's own
    // setting.
    const QList<JobEntry> entries = Catalog::scan({daemons}, {}, english);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries[0].isDaemon());
}

// The cases show which rule wins. An Apple folder or a com.apple. label gives Apple, even in the
// user's folder. A wrapped job naming its own label is Zentrova although it also matches the
// "local." prefix. That prefix gives Mine in the user's folder but not in the daemon folder, and
// it is case-sensitive.
TEST_F(CatalogScan, ownershipByFolderLabelAndWrapper)
{
    const JobSource user = folder(QStringLiteral("user"), JobSource::Place::User);
    const JobSource daemons = folder(QStringLiteral("daemons"), JobSource::Place::Shared, true);
    const JobSource apple = folder(QStringLiteral("apple"), JobSource::Place::Apple);
    write(daemons, QStringLiteral("a.plist"), jobXml(QStringLiteral("com.apple.daemon-in-shared")));
    write(daemons, QStringLiteral("b.plist"), jobXml(QStringLiteral("local.backup")));
    // Differs from the wrapped job in `user` in two ways: it lies in a daemon folder, and the
    // wrapper names "x" instead of the job's own label.
    write(daemons, QStringLiteral("c.plist"), jobXml(QStringLiteral("local.wrapped-daemon"), wrapperArguments(QStringLiteral("x"))));
    write(apple, QStringLiteral("d.plist"), jobXml(QStringLiteral("local.in-apple")));
    write(user, QStringLiteral("e.plist"), jobXml(QStringLiteral("local.task"), wrapperArguments(QStringLiteral("local.task"))));
    // Cannot be parsed, so its label "local.broken" comes from the file name, and the prefix is
    // matched against that.
    write(user, QStringLiteral("local.broken.plist"), QByteArray("not a plist"));
    write(user, QStringLiteral("f.plist"), jobXml(QStringLiteral("local.mine")));
    write(user, QStringLiteral("g.plist"), jobXml(QStringLiteral("com.apple.in-user")));
    write(user, QStringLiteral("h.plist"), jobXml(QStringLiteral("org.other")));
    write(user, QStringLiteral("i.plist"), jobXml(QStringLiteral("Local.case")));

    // Any text starts with the empty string, so if the empty prefix counted, "org.other" would
    // come out as Mine.
    const QList<JobEntry> entries = Catalog::scan({user, daemons, apple}, {QString(), QStringLiteral("local.")}, english);
    const struct {
        const char *label;
        Ownership ownership;
    } expected[] = {
        {"com.apple.daemon-in-shared", Ownership::Apple}, {"local.backup", Ownership::OtherApp},
        {"local.wrapped-daemon", Ownership::OtherApp},    {"local.in-apple", Ownership::Apple},
        {"local.task", Ownership::Zentrova},              {"local.broken", Ownership::Mine},
        {"local.mine", Ownership::Mine},                  {"com.apple.in-user", Ownership::Apple},
        {"org.other", Ownership::OtherApp},               {"Local.case", Ownership::OtherApp},
    };
    // Together with the unique labels, the equal count shows that no entry is missing from the
    // table and none is extra.
    ASSERT_EQ(entries.size(), qsizetype(std::size(expected)));
    for (const auto &c : expected) {
        SCOPED_TRACE(c.label);
        const JobEntry *entry = find(entries, QString::fromLatin1(c.label));
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->ownership.rawValue(), c.ownership.rawValue());
    }
    // An empty prefix alone matches nothing.
    for (const JobEntry &entry : Catalog::scan({user}, {QString()}, english)) {
        SCOPED_TRACE(entry.label.toStdString());
        EXPECT_NE(entry.ownership, Ownership::Mine);
    }
}
