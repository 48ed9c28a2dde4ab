/*
 * Runs HistoryStore against real files, so its label rule, file filters, decoding, sort order and
 * removal are tested together. Tests of ordering and listing share one store over the prepared
 * TESTDATA records and only read from it; tests that need odd files, or that delete, build their
 * own tree in a temporary folder. Since clear() returns the same empty result for a removal, a
 * missing entry and a refused label, its tests also look at the disk afterwards to tell these
 * apart.
 */
#include "tasks/HistoryStore.h"

#include "TestFiles.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Shared by several tests and read through runs(), latest() and labels() only; calling clear() on
// it would delete the test data itself.
const HistoryStore fixtures{QStringLiteral(TESTDATA "/history")};

// Keeps the order of the records, so one comparison checks both which files were accepted and how
// they were sorted.
QStringList idsOf(const QList<RunRecord> &records)
{
    QStringList ids;
    for (const RunRecord &record : records)
        ids.append(record.id);
    return ids;
}

TEST(HistoryStore, runsAreNewestFirstAndDamagedRecordsAreSkipped)
{
    // Records with a wrong first line, a header that is not UTF-8, no valid start or no bytes at
    // all would be the newest if they were read; dot files, other names and folders are ignored.
    const QStringList expected{
        QStringLiteral("1700000100-50-2.run"), // same start: the higher attempt first
        QStringLiteral("1700000100-50.run"),
        QStringLiteral("1700000050-9.run"), // same start, no attempt: the greater name first
        QStringLiteral("1700000050-7.run"),
        QStringLiteral("1700000000-3.run"),
        QStringLiteral("1699990000-2.run"),
    };
    // A limit of 50 is well above the six expected records, so a wrongly accepted file would show
    // up instead of being cut off.
    const QList<RunRecord> runs = fixtures.runs(QStringLiteral("local.pellimore.backup"), 50);
    EXPECT_EQ(idsOf(runs), expected);

    // Must stop the test on a wrong count, because the lines below index up to runs[5].
    ASSERT_EQ(runs.size(), 6);
    EXPECT_EQ(runs[0].tryText(), QStringLiteral("Try 2 of 2"));
    EXPECT_EQ(runs[0].output, QStringLiteral("second try worked"));
    EXPECT_EQ(runs[4].summary(), QStringLiteral("Skipped: on battery"));
    EXPECT_EQ(runs[5].summary(), QStringLiteral("Didn't finish"));
    EXPECT_TRUE(runs[5].isUnfinished());
}

TEST(HistoryStore, limitCutsTheNewestFirstList)
{
    const QString label = QStringLiteral("local.pellimore.backup");
    EXPECT_EQ(idsOf(fixtures.runs(label, 2)),
              (QStringList{QStringLiteral("1700000100-50-2.run"), QStringLiteral("1700000100-50.run")}));
    // A limit of zero or less returns before the folder is listed.
    EXPECT_TRUE(fixtures.runs(label, 0).isEmpty());
    EXPECT_TRUE(fixtures.runs(label, -1).isEmpty());
    ASSERT_TRUE(fixtures.latest(label));
    EXPECT_EQ(fixtures.latest(label)->id, QStringLiteral("1700000100-50-2.run"));
}

TEST(HistoryStore, outputCutInsideACharacterKeepsTheRecord)
{
    const auto latest = fixtures.latest(QStringLiteral("local.pellimore.cut"));
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->summary(), QStringLiteral("Failed (exit 1)"));
    // The text starts with a whole character because decodeRecord drops up to three leading
    // continuation bytes, while a broken byte further in becomes U+FFFD.
    EXPECT_EQ(latest->output, QString::fromUtf8("\u00e9t\u00e9\nbad \ufffd byte\nError: disk full"));
    EXPECT_EQ(latest->outputTail(1), QStringLiteral("Error: disk full"));
}

TEST(HistoryStore, missingFoldersAndUnsafeLabelsGiveNothing)
{
    // Only the first label passes namesFolder and then finds no folder. Some of the refused ones
    // would lead to real folders if joined to the root: "../history/Zeta" comes back to Zeta.
    const char *labels[] = {"no-such-label", "", ".", "..", ".hidden", "../history/Zeta", "Zeta/..", "/"};
    for (const char *label : labels) {
        SCOPED_TRACE(label);
        EXPECT_TRUE(fixtures.runs(QString::fromUtf8(label), 50).isEmpty());
        EXPECT_FALSE(fixtures.latest(QString::fromUtf8(label)));
    }
    // Proves that Zeta does hold a record, so the empty results above come from the label rule.
    EXPECT_EQ(fixtures.runs(QStringLiteral("Zeta"), 50).size(), 1);
    const HistoryStore nowhere{QStringLiteral(TESTDATA "/no-such-root")};
    EXPECT_TRUE(nowhere.runs(QStringLiteral("Zeta"), 50).isEmpty());
}

TEST(HistoryStore, onlyRegularRecordsWithinTheLimitAreRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const HistoryStore store{dir.path()};
    const QString folder = dir.filePath(QStringLiteral("job"));
    const QByteArray record = "pellimore-run 2\nlabel=job\nstart=1700000000\nend=1700000001\nexit=0\n--- output ---\n";
    // Comes before the pipe and the link, which need the job folder to exist already.
    TestFiles::write(folder + QStringLiteral("/1700000000-1.run"), record);
    // Each of these would be the newest record; none may hang, grow or take the reader's memory.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + QStringLiteral("/1800000000-1.run")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), folder + QStringLiteral("/1800000000-2.run")));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/1800000000-3.run")));
    QByteArray big = record;
    // Changes only the start line, since end is 1700000001. With the later start this record would
    // sort first if it were read.
    big.replace("1700000000", "1800000000");
    // The record ends just after the output marker, so the padding counts as output and the header
    // stays intact; size, 1,048,577 bytes, is the only reason to leave it out.
    TestFiles::write(folder + QStringLiteral("/1800000000-4.run"), big.leftJustified(HistoryStore::recordSizeLimit + 1, 'x'));
    // At the limit exactly it is still read.
    QByteArray exact = record;
    exact.replace("1700000000", "1750000000");
    TestFiles::write(folder + QStringLiteral("/1750000000-5.run"), exact.leftJustified(HistoryStore::recordSizeLimit, 'x'));

    EXPECT_EQ(idsOf(store.runs(QStringLiteral("job"), 50)),
              (QStringList{QStringLiteral("1750000000-5.run"), QStringLiteral("1700000000-1.run")}));
}

TEST(HistoryStore, nameThatIsNotUtf8KeepsTheRecord)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const HistoryStore store{dir.path()};
    // The byte E9 opens a three-byte UTF-8 sequence, but a space follows, so the lenient decoding
    // of the name line puts one U+FFFD in its place.
    TestFiles::write(dir.filePath(QStringLiteral("job/1700000000-1.run")),
              "pellimore-run 2\nlabel=job\nname=Caf\xe9 backup\nstart=1700000000\n");
    // Elsewhere in the header, broken UTF-8 still makes the file no record.
    TestFiles::write(dir.filePath(QStringLiteral("job/1700000001-1.run")), "pellimore-run 2\nlabel=j\xe9\nstart=1700000001\n");

    const QList<RunRecord> runs = store.runs(QStringLiteral("job"), 50);
    // The refused file has the later start and would come first if it were accepted.
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs.first().name, QStringLiteral("Caf\ufffd backup"));
    EXPECT_EQ(runs.first().label, QStringLiteral("job"));
}

TEST(HistoryStore, labelWithAControlCharacterHasNoHistory)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const HistoryStore store{dir.path()};
    for (const QString &label : {QStringLiteral("a\nb"), QStringLiteral("a\tb"), QStringLiteral("a\x7f" "b"),
                                 QStringLiteral("a\u0085b")}) {
        SCOPED_TRACE(label.toStdString());
        // Creates the folder for real, so an empty result can't be put down to a missing one.
        TestFiles::write(dir.filePath(label + QStringLiteral("/1700000000-1.run")), "pellimore-run 2\nstart=1700000000\n");
        EXPECT_TRUE(store.runs(label, 50).isEmpty());
        EXPECT_EQ(store.clear(label), std::nullopt);
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(label)));
    }
}

TEST(HistoryStore, labelsListEveryVisibleNameSorted)
{
    // Sorting goes by code point, not by dictionary: "Z" (U+005A) comes before "l" (U+006C).
    EXPECT_EQ(fixtures.labels(), (QStringList{QStringLiteral("Zeta"), QStringLiteral("local.pellimore.backup"),
                                              QStringLiteral("local.pellimore.cut"), QStringLiteral("stray-file")}));
    EXPECT_TRUE(HistoryStore{QStringLiteral(TESTDATA "/no-such-root")}.labels().isEmpty());
}

// Gives each test a fresh tree. The root is a subfolder of the temporary one, so "../outside"
// names a real neighbour whose loss would be noticed.
class HistoryClear : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so nothing is cleared under a
        // root that was not set up.
        ASSERT_TRUE(m_dir.isValid());
        m_store.root = m_dir.filePath(QStringLiteral("History"));
        TestFiles::write(m_store.root + QStringLiteral("/job/1700000000-1.run"), "pellimore-run 2\nstart=1700000000\n");
        TestFiles::write(m_store.root + QStringLiteral("/job/nested/deeper/file"), "x");
        TestFiles::write(m_store.root + QStringLiteral("/.keep/1700000000-1.run"), "pellimore-run 2\nstart=1700000000\n");
        TestFiles::write(m_dir.filePath(QStringLiteral("outside/precious")), "keep me");
    }

    QString outside(const QString &name = QStringLiteral("precious")) const
    {
        return m_dir.filePath(QStringLiteral("outside/") + name);
    }

    QTemporaryDir m_dir;
    HistoryStore m_store;
};

TEST_F(HistoryClear, removesTheLabelsFolderWithEverythingInIt)
{
    EXPECT_EQ(m_store.clear(QStringLiteral("job")), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(m_store.root + QStringLiteral("/job")));
    EXPECT_TRUE(m_store.runs(QStringLiteral("job"), 50).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(m_store.root + QStringLiteral("/.keep")));

    // Nothing there any more: nothing happens and nothing fails.
    EXPECT_EQ(m_store.clear(QStringLiteral("job")), std::nullopt);
    // With the root missing as well, the entry's status is still not_found, which clear() treats
    // as nothing to do.
    EXPECT_EQ(HistoryStore{m_dir.filePath(QStringLiteral("no-root"))}.clear(QStringLiteral("job")), std::nullopt);
}

TEST_F(HistoryClear, labelThatIsNotOnePlainComponentRemovesNothing)
{
    // Joined to the root, "job/.." would be the root itself, and both "../outside" and
    // "job/../../outside" would reach the folder beside it.
    const char *labels[] = {"", ".", "..", "../outside", ".keep", "job/nested", "/", "job/..", "..\\..",
                            "job/../../outside"};
    for (const char *label : labels) {
        SCOPED_TRACE(label);
        EXPECT_EQ(m_store.clear(QString::fromUtf8(label)), std::nullopt);
        EXPECT_TRUE(QFileInfo::exists(m_store.root + QStringLiteral("/job/nested/deeper/file")));
        EXPECT_TRUE(QFileInfo::exists(m_store.root + QStringLiteral("/.keep/1700000000-1.run")));
        EXPECT_TRUE(QFileInfo::exists(outside()));
    }
    // The NUL is appended as a QChar because a C string would end at it. System calls also stop at
    // a NUL, so without the label rule this path would name the existing job folder.
    EXPECT_EQ(m_store.clear(QStringLiteral("job") + QChar(u'\0')), std::nullopt);
    EXPECT_TRUE(QFileInfo::exists(m_store.root + QStringLiteral("/job")));
}

TEST_F(HistoryClear, linkedFolderLosesTheLinkNotWhatItPointsTo)
{
    ASSERT_TRUE(QFile::link(m_dir.filePath(QStringLiteral("outside")), m_store.root + QStringLiteral("/linked")));

    EXPECT_EQ(m_store.clear(QStringLiteral("linked")), std::nullopt);

    // Asks about the entry itself, as exists() would follow a link to its target.
    EXPECT_FALSE(QFileInfo(m_store.root + QStringLiteral("/linked")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside()));
}

TEST(HistoryStoreClear, failedRemovalGivesTheFileSystemsError)
{
    // A process's entry in /proc cannot be removed, not even by the superuser.
    const HistoryStore proc{QStringLiteral("/proc")};
    const auto error = proc.clear(QStringLiteral("self"));
    ASSERT_TRUE(error);
    // Checks only the fixed beginning, since the rest is the system's own message.
    EXPECT_TRUE(error->startsWith(QStringLiteral("Couldn't remove /proc/self: "))) << error->toStdString();
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral("/proc/self")));
}

} // namespace
