/*
 * Checks RowSort::sort through the order of row names it leaves behind. Each test builds a few
 * rows, sets just the fields its sort key reads, sorts, and compares the names. Some tests sort
 * the same list several times, so a later expectation can start from the order an earlier sort
 * left.
 */
#include "Zentrova/model/RowSort.h"

#include "Zentrova/model/JobRow.h"

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

namespace {

// A fixed locale keeps the expected name order independent of the machine's own settings.
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

// Rows are Ready unless told otherwise, so tests that don't care about status get rows that tie on
// it.
JobRow row(const QString &name, RowStatus status = RowStatus::Ready)
{
    JobRow row;
    row.name = name;
    row.entry.path = u"/agents/"_s + name + u".plist"_s;
    row.status = status;
    return row;
}

QStringList names(const QList<JobRow> &rows)
{
    QStringList names;
    for (const JobRow &row : rows)
        names.append(row.name);
    return names;
}

QDateTime atSeconds(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
}

} // namespace

TEST(RowSort, defaultOrderIsWorstStatusFirstThenNamesAsPeopleRead)
{
    QList<JobRow> rows{row(u"job 10"_s), row(u"Beta"_s, RowStatus::Failed), row(u"job 2"_s),
                       row(u"alpha"_s, RowStatus::Failed), row(u"zeta"_s, RowStatus::Broken),
                       row(u"Job 3"_s), row(u"off"_s, RowStatus::Off)};
    RowSort::sort(rows, RowSort::defaultOrder(), kEnglish);
    // The ranks run Broken 0, Failed 1, Off 3, Ready 5. Within Failed, "alpha" precedes "Beta"
    // because case is ignored, and within Ready the numbers 2, 3 and 10 decide, although "Job 3"
    // has a capital.
    EXPECT_EQ(names(rows), (QStringList{u"zeta"_s, u"alpha"_s, u"Beta"_s, u"off"_s, u"job 2"_s, u"Job 3"_s, u"job 10"_s}));

    // The C locale has no collation of its own; names still compare with numbers by value.
    RowSort::sort(rows, {RowSort{RowSort::Key::Name, Qt::DescendingOrder, true}}, QLocale::c());
    EXPECT_EQ(names(rows), (QStringList{u"zeta"_s, u"off"_s, u"job 10"_s, u"Job 3"_s, u"job 2"_s, u"Beta"_s, u"alpha"_s}));
}

TEST(RowSort, columnKeysComparePlainly)
{
    QList<JobRow> rows{row(u"b"_s), row(u"B"_s), row(u"a10"_s), row(u"a9"_s)};
    RowSort::sort(rows, {RowSort{RowSort::Key::Name}}, kEnglish);
    // Code units decide here: "B" (0x42) comes before "a" (0x61), and "a10" before "a9" because
    // "1" is less than "9".
    EXPECT_EQ(names(rows), (QStringList{u"B"_s, u"a10"_s, u"a9"_s, u"b"_s}));

    rows = {row(u"x"_s), row(u"y"_s), row(u"z"_s)};
    rows[0].schedule = u"Every day"_s;
    rows[1].schedule = u"At login"_s;
    rows[2].schedule = u"at login"_s;
    RowSort::sort(rows, {RowSort{RowSort::Key::Schedule}}, kEnglish);
    // "At login" (A, 0x41) precedes "Every day" (E, 0x45), and the lower-case "at login" (0x61)
    // comes last.
    EXPECT_EQ(names(rows), (QStringList{u"y"_s, u"x"_s, u"z"_s}));

    rows = {row(u"failed"_s), row(u"never"_s), row(u"ok"_s), row(u"skipped"_s)};
    rows[0].lastExit = 3;           // "Failed (exit 3)"
    rows[2].lastExit = 0;           // "Finished OK"
    rows[3].lastSkipped = u"x"_s;   // "Skipped: x"
    RowSort::sort(rows, {RowSort{RowSort::Key::LastResult}}, kEnglish);
    EXPECT_EQ(names(rows), (QStringList{u"failed"_s, u"ok"_s, u"skipped"_s, u"never"_s}));  // "—" is U+2014
}

// A missing last run counts as earlier than any run and a missing next run as later than any, so
// "none" changes ends between the two keys.
TEST(RowSort, rowsWithoutRunsSortAtTheEnds)
{
    QList<JobRow> rows{row(u"late"_s), row(u"none"_s), row(u"early"_s)};
    rows[0].lastRun = atSeconds(2000);
    rows[0].nextRun = atSeconds(2000);
    rows[2].lastRun = atSeconds(1000);
    rows[2].nextRun = atSeconds(1000);

    RowSort::sort(rows, {RowSort{RowSort::Key::LastRun}}, kEnglish);
    EXPECT_EQ(names(rows), (QStringList{u"none"_s, u"early"_s, u"late"_s}));
    RowSort::sort(rows, {RowSort{RowSort::Key::NextRun}}, kEnglish);
    EXPECT_EQ(names(rows), (QStringList{u"early"_s, u"late"_s, u"none"_s}));
    RowSort::sort(rows, {RowSort{RowSort::Key::NextRun, Qt::DescendingOrder}}, kEnglish);
    EXPECT_EQ(names(rows), (QStringList{u"none"_s, u"late"_s, u"early"_s}));
}

TEST(RowSort, laterComparatorsBreakTiesAndFullTiesKeepTheirOrder)
{
    QList<JobRow> rows{row(u"b"_s, RowStatus::Off), row(u"a"_s, RowStatus::Ready), row(u"c"_s, RowStatus::Off),
                       row(u"d"_s, RowStatus::Ready)};
    RowSort::sort(rows, {RowSort{RowSort::Key::Status, Qt::DescendingOrder}}, kEnglish);
    // Ready (5) comes before Off (3), yet "a" stays before "d" and "b" before "c", as they stood
    // in the input.
    EXPECT_EQ(names(rows), (QStringList{u"a"_s, u"d"_s, u"b"_s, u"c"_s}));
    RowSort::sort(rows, {RowSort{RowSort::Key::Status}, RowSort{RowSort::Key::Name, Qt::DescendingOrder}}, kEnglish);
    EXPECT_EQ(names(rows), (QStringList{u"c"_s, u"b"_s, u"d"_s, u"a"_s}));
    RowSort::sort(rows, {}, kEnglish);
    // An empty order must leave the previous result untouched.
    EXPECT_EQ(names(rows), (QStringList{u"c"_s, u"b"_s, u"d"_s, u"a"_s}));
}
