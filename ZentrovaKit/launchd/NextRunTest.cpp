/*
 * Pins down which moment the calendar search picks, using fixed dates and named time zones so that
 * the machine's own clock and zone play no part. Most tests are tables: each row gives schedule
 * fields, a current time and the expected run, and SCOPED_TRACE names the row that fails. The
 * cases cover the strict "later than now" rule, absent fields, day matching, the end of the
 * search, clock changes and the choice among several entries. Expected times around clock changes
 * are given in UTC, where each reading names one moment.
 */
#include "launchd/NextRun.h"

#include <gtest/gtest.h>

namespace {

// The tables fill this with designated initialisers, which must follow declaration order, so
// reordering these members stops the tables from compiling.
struct Fields {
    std::optional<qint64> minute = std::nullopt;
    std::optional<qint64> hour = std::nullopt;
    std::optional<qint64> day = std::nullopt;
    std::optional<qint64> weekday = std::nullopt;
    std::optional<qint64> month = std::nullopt;
};

CalendarEntry entry(const Fields &fields)
{
    CalendarEntry made;
    made.minute = fields.minute;
    made.hour = fields.hour;
    made.day = fields.day;
    made.weekday = fields.weekday;
    made.month = fields.month;
    return made;
}

QTimeZone zone(const char *id)
{
    const QTimeZone made(id);
    // A failed EXPECT does not stop the test, so an id the system does not know is reported by
    // name here, before the searches that then return nothing.
    EXPECT_TRUE(made.isValid()) << id;
    return made;
}

// A wall-clock reading in the zone; only for readings the clock shows exactly once.
QDateTime at(const QTimeZone &in, int year, int month, int day, int hour, int minute, int second = 0, int msec = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), in);
}

QDateTime utc(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
}

} // namespace

TEST(NextRun, aRunAtNowItselfIsNotNext)
{
    const QTimeZone newYork = zone("America/New_York");
    const CalendarEntry nineThirty = entry({.minute = 30, .hour = 9});
    struct Case {
        const char *name;
        QDateTime now;
        QDateTime expected;
    };
    // The comparison is in milliseconds: at 9:30:00.001 today's run is already past, while at
    // 9:29:59.999 it is still ahead.
    const Case cases[] = {
        {"exactly 9:30", at(newYork, 2024, 6, 3, 9, 30), at(newYork, 2024, 6, 4, 9, 30)},
        {"a millisecond after", at(newYork, 2024, 6, 3, 9, 30, 0, 1), at(newYork, 2024, 6, 4, 9, 30)},
        {"9:29:59", at(newYork, 2024, 6, 3, 9, 29, 59), at(newYork, 2024, 6, 3, 9, 30)},
        {"9:29:59.999", at(newYork, 2024, 6, 3, 9, 29, 59, 999), at(newYork, 2024, 6, 3, 9, 30)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QDateTime> run = NextRun::nextForEntry(nineThirty, c.now, newYork);
        // Has to be fatal, because the next lines dereference the optional.
        ASSERT_TRUE(run);
        EXPECT_EQ(*run, c.expected);
        // QDateTime equality compares moments, not zones, so the zone of the result needs its own
        // check.
        EXPECT_EQ(run->timeZone(), newYork);
    }
}

TEST(NextRun, absentFieldsMeanAnyValue)
{
    const QTimeZone berlin = zone("Europe/Berlin");
    struct Case {
        const char *name;
        Fields fields;
        QDateTime now;
        QDateTime expected;
    };
    // With no field set a day has 1,440 candidates. At 12:00:30 index 720 (12:00) is past, so
    // index 721 gives hour 721 / 60 = 12 and minute 721 % 60 = 1. At 23:59:01 none is left, and
    // the search moves to index 0 of the next day.
    const Case cases[] = {
        {"every minute: the next whole minute", {}, at(berlin, 2024, 6, 3, 12, 0, 30), at(berlin, 2024, 6, 3, 12, 1)},
        {"every minute at the day's end", {}, at(berlin, 2024, 6, 3, 23, 59, 1), at(berlin, 2024, 6, 4, 0, 0)},
        {"minute 0: the next hour", {.minute = 0}, at(berlin, 2024, 6, 3, 10, 15), at(berlin, 2024, 6, 3, 11, 0)},
        {"minute 0 late at night", {.minute = 0}, at(berlin, 2024, 6, 3, 23, 15), at(berlin, 2024, 6, 4, 0, 0)},
        {"hour 7, any minute, before", {.hour = 7}, at(berlin, 2024, 6, 3, 6, 0), at(berlin, 2024, 6, 3, 7, 0)},
        {"hour 7, any minute, during", {.hour = 7}, at(berlin, 2024, 6, 3, 7, 41, 10), at(berlin, 2024, 6, 3, 7, 42)},
        {"hour 7, any minute, after", {.hour = 7}, at(berlin, 2024, 6, 3, 8, 0), at(berlin, 2024, 6, 4, 7, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // An empty optional compares unequal to a date, so a missing run fails here without a
        // separate check.
        EXPECT_EQ(NextRun::nextForEntry(entry(c.fields), c.now, berlin), c.expected);
    }
}

TEST(NextRun, daysMatchMonthDayAndWeekdayTogether)
{
    const QTimeZone newYork = zone("America/New_York");
    // Saturday, June 1, 2024.
    const QDateTime saturday = at(newYork, 2024, 6, 1, 12, 0);
    struct Case {
        const char *name;
        Fields fields;
        QDateTime now;
        QDateTime expected;
    };
    // Day and weekday must both hold. From June 2024 the 31sts fall on Wednesday, Saturday,
    // Thursday and Tuesday before January 31, 2025 is a Friday. Weekdays are compared by
    // remainder: 7 % 7 is 0, as for Sunday, and 8 % 7 is 1, as for Monday.
    const Case cases[] = {
        {"weekday 0 is Sunday", {.minute = 0, .hour = 8, .weekday = 0}, saturday, at(newYork, 2024, 6, 2, 8, 0)},
        {"weekday 7 is Sunday too", {.minute = 0, .hour = 8, .weekday = 7}, saturday, at(newYork, 2024, 6, 2, 8, 0)},
        {"weekday 1 is Monday", {.minute = 0, .hour = 8, .weekday = 1}, saturday, at(newYork, 2024, 6, 3, 8, 0)},
        {"weekday 8 is Monday by remainder", {.minute = 0, .hour = 8, .weekday = 8}, saturday, at(newYork, 2024, 6, 3, 8, 0)},
        {"weekday 6 is Saturday", {.minute = 0, .hour = 8, .weekday = 6}, saturday, at(newYork, 2024, 6, 8, 8, 0)},
        {"day 31 on a Friday", {.minute = 0, .hour = 8, .day = 31, .weekday = 5}, at(newYork, 2024, 6, 1, 0, 0),
         at(newYork, 2025, 1, 31, 8, 0)},
        {"January 1", {.minute = 0, .hour = 0, .day = 1, .month = 1}, saturday, at(newYork, 2025, 1, 1, 0, 0)},
        {"the 1st of every month", {.minute = 0, .hour = 0, .day = 1}, saturday, at(newYork, 2024, 7, 1, 0, 0)},
        {"February 29 after a leap year", {.minute = 0, .hour = 9, .day = 29, .month = 2}, at(newYork, 2025, 1, 1, 0, 0),
         at(newYork, 2028, 2, 29, 9, 0)},
        {"February 29 asked that morning", {.minute = 0, .hour = 9, .day = 29, .month = 2}, at(newYork, 2024, 2, 29, 8, 0),
         at(newYork, 2024, 2, 29, 9, 0)},
        {"February 29 asked that evening", {.minute = 0, .hour = 9, .day = 29, .month = 2}, at(newYork, 2024, 2, 29, 18, 0),
         at(newYork, 2028, 2, 29, 9, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NextRun::nextForEntry(entry(c.fields), c.now, newYork), c.expected);
    }
}

TEST(NextRun, theSearchEndsAfter1470Days)
{
    const QTimeZone newYork = zone("America/New_York");
    // February 29 on a Tuesday: 2024's is a Thursday, 2028's a Tuesday, 1,469 days after February 21, 2024.
    const CalendarEntry leapTuesday = entry({.minute = 0, .hour = 0, .day = 29, .weekday = 2, .month = 2});
    // Day offsets run from 0 to 1469, so from February 21 the match is the very last day examined.
    EXPECT_EQ(NextRun::nextForEntry(leapTuesday, at(newYork, 2024, 2, 21, 0, 0), newYork), at(newYork, 2028, 2, 29, 0, 0));
    // One minute earlier today is still February 20, which puts the match at offset 1470, just
    // past the end.
    EXPECT_EQ(NextRun::nextForEntry(leapTuesday, at(newYork, 2024, 2, 20, 23, 59), newYork), std::nullopt);
}

TEST(NextRun, entriesThatNeverFireGiveNothing)
{
    const QTimeZone berlin = zone("Europe/Berlin");
    const QDateTime now = at(berlin, 2024, 6, 3, 12, 0);
    struct Case {
        const char *name;
        Fields fields;
    };
    // An hour or minute out of range leaves no candidates and ends the search at once, while an
    // impossible month, day or weekday is rejected day by day through the whole horizon. Weekday
    // -7 matters because -7 % 7 is 0 and would pass for Sunday without the check for negative
    // values.
    const Case cases[] = {
        {"February 30", {.minute = 0, .hour = 9, .day = 30, .month = 2}},
        {"April 31", {.day = 31, .month = 4}},
        {"month 13", {.month = 13}},
        {"day 0", {.day = 0}},
        {"hour 24", {.minute = 0, .hour = 24}},
        {"hour -1", {.hour = -1}},
        {"minute 75", {.minute = 75}},
        {"minute 60", {.minute = 60, .hour = 1}},
        {"weekday -1", {.minute = 0, .hour = 9, .weekday = -1}},
        {"weekday -7", {.minute = 0, .hour = 9, .weekday = -7}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NextRun::nextForEntry(entry(c.fields), now, berlin), std::nullopt);
    }
    EXPECT_EQ(NextRun::next({}, now, berlin), std::nullopt);
    // A default QDateTime is invalid and has to be refused before any date is derived from it.
    EXPECT_EQ(NextRun::nextForEntry(entry({.minute = 0}), QDateTime(), berlin), std::nullopt);
}

TEST(NextRun, skippedAndRepeatedClockTimes)
{
    struct Case {
        const char *name;
        const char *zone;
        Fields fields;
        QDateTime now;
        QDateTime expected; // in UTC, so that no repeated reading is ambiguous here
    };
    const QTimeZone newYork = zone("America/New_York");
    const QTimeZone berlin = zone("Europe/Berlin");
    // For New York's skipped 2:30, neither UTC-5 (7:30 UTC) nor UTC-4 (6:30 UTC) is in force at
    // the moment it yields, so the result is the jump itself, 7:00 UTC. For the repeated 1:30 both
    // offsets fit, and the earlier moment, 5:30 UTC, wins. Since a repeated reading counts once,
    // even an every-minute entry asked at 6:10 UTC, in the second pass, waits for 2:00 EST, which
    // is 7:00 UTC.
    const Case cases[] = {
        // March 10, 2024: New York skips from 2:00 EST to 3:00 EDT.
        {"New York gap: 2:30 gives 3:00", "America/New_York", {.minute = 30, .hour = 2}, at(newYork, 2024, 3, 10, 0, 0),
         utc(2024, 3, 10, 7, 0)},
        {"New York gap: every minute at 1:59:30 gives 3:00", "America/New_York", {}, at(newYork, 2024, 3, 10, 1, 59, 30),
         utc(2024, 3, 10, 7, 0)},
        {"New York gap: 2:30 asked at 3:10 gives the next day's 2:30", "America/New_York", {.minute = 30, .hour = 2},
         at(newYork, 2024, 3, 10, 3, 10), utc(2024, 3, 11, 6, 30)},
        {"New York gap: 3:00 itself", "America/New_York", {.minute = 0, .hour = 3}, at(newYork, 2024, 3, 10, 0, 0),
         utc(2024, 3, 10, 7, 0)},
        // November 3, 2024: New York shows 1:00 to 2:00 twice, first EDT (UTC-4), then EST (UTC-5).
        {"New York repeat: the first 1:30", "America/New_York", {.minute = 30, .hour = 1}, at(newYork, 2024, 11, 3, 0, 0),
         utc(2024, 11, 3, 5, 30)},
        {"New York repeat: after the first 1:30 the next day's", "America/New_York", {.minute = 30, .hour = 1},
         utc(2024, 11, 3, 5, 45), utc(2024, 11, 4, 6, 30)},
        {"New York repeat: every minute in the second pass", "America/New_York", {}, utc(2024, 11, 3, 6, 10),
         utc(2024, 11, 3, 7, 0)},
        // March 31, 2024: Berlin skips from 2:00 CET to 3:00 CEST.
        {"Berlin gap: 2:30 gives 3:00", "Europe/Berlin", {.minute = 30, .hour = 2}, at(berlin, 2024, 3, 31, 0, 0),
         utc(2024, 3, 31, 1, 0)},
        {"Berlin gap: 2:59 gives 3:00", "Europe/Berlin", {.minute = 59, .hour = 2}, at(berlin, 2024, 3, 31, 1, 0),
         utc(2024, 3, 31, 1, 0)},
        {"Berlin gap: 1:59 exists", "Europe/Berlin", {.minute = 59, .hour = 1}, at(berlin, 2024, 3, 31, 1, 0),
         utc(2024, 3, 31, 0, 59)},
        // October 27, 2024: Berlin shows 2:00 to 3:00 twice, first CEST (UTC+2), then CET (UTC+1).
        {"Berlin repeat: the first 2:30", "Europe/Berlin", {.minute = 30, .hour = 2}, at(berlin, 2024, 10, 27, 0, 0),
         utc(2024, 10, 27, 0, 30)},
        {"Berlin repeat: 3:00 comes after the second pass", "Europe/Berlin", {.minute = 0, .hour = 3},
         at(berlin, 2024, 10, 27, 0, 0), utc(2024, 10, 27, 2, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QTimeZone in = zone(c.zone);
        const std::optional<QDateTime> run = NextRun::nextForEntry(entry(c.fields), c.now, in);
        // Stops before the dereference below when no run was found.
        ASSERT_TRUE(run);
        EXPECT_EQ(run->toUTC(), c.expected);
    }
}

TEST(NextRun, theDayIsTheZonesDay)
{
    // 02:00 UTC on June 1 is still May 31 in New York and already 04:00 June 1 in Berlin.
    const QDateTime now = utc(2024, 6, 1, 2, 0);
    const CalendarEntry elevenPm = entry({.minute = 0, .hour = 23});
    // In New York the run is still due on May 31: 23:00 at UTC-4 is 3:00 UTC on June 1. In Berlin
    // it is due on June 1, at 21:00 UTC.
    EXPECT_EQ(NextRun::nextForEntry(elevenPm, now, zone("America/New_York")), utc(2024, 6, 1, 3, 0));
    EXPECT_EQ(NextRun::nextForEntry(elevenPm, now, zone("Europe/Berlin")), utc(2024, 6, 1, 21, 0));
    const CalendarEntry thirtyFirst = entry({.minute = 0, .hour = 23, .day = 31});
    EXPECT_EQ(NextRun::nextForEntry(thirtyFirst, now, zone("America/New_York")), utc(2024, 6, 1, 3, 0));
    // Berlin has already left May 31 behind and June has no 31st, so the run falls two months
    // after New York's.
    EXPECT_EQ(NextRun::nextForEntry(thirtyFirst, now, zone("Europe/Berlin")), utc(2024, 7, 31, 21, 0));
}

TEST(NextRun, nextTakesTheEarliestEntry)
{
    const QTimeZone berlin = zone("Europe/Berlin");
    // The later hour is listed first, so returning the first entry's run would fail the 18:00
    // check, where both runs are due tomorrow and 8:00 wins.
    const QList<CalendarEntry> entries{entry({.minute = 0, .hour = 17}), entry({.minute = 0, .hour = 8})};
    EXPECT_EQ(NextRun::next(entries, at(berlin, 2024, 6, 3, 12, 0), berlin), at(berlin, 2024, 6, 3, 17, 0));
    EXPECT_EQ(NextRun::next(entries, at(berlin, 2024, 6, 3, 18, 0), berlin), at(berlin, 2024, 6, 4, 8, 0));
    // Entries that never fire are passed over.
    const QList<CalendarEntry> withBroken{entry({.minute = 0, .hour = 24}), entry({.minute = 0, .hour = 8}),
                                          entry({.day = 30, .month = 2})};
    // The valid entry sits between two that give nothing, so an empty result must neither end the
    // loop nor replace the earliest run found.
    EXPECT_EQ(NextRun::next(withBroken, at(berlin, 2024, 6, 3, 18, 0), berlin), at(berlin, 2024, 6, 4, 8, 0));
}
