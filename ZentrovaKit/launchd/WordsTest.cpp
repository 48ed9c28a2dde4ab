/*
 * Pins the exact wording of the texts in Words, mostly with tables of inputs and expected strings
 * that a loop runs through. The rows sit on the edges where the wording changes: the ends of
 * ranges, repeated or unordered input, absent fields and the extremes of 64-bit integers. Where an
 * extreme has no sensible wording, a few checks ask only for some text. The tests share just two
 * constants, and when() is given a fixed home folder, so results do not depend on the machine or
 * on the order of the tests. A change of wording in Words has to be made here too.
 */
#include "launchd/Words.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// The two ends of the range show up arithmetic that overflows, such as negating the smallest
// value, and table lookups with an index that was not reduced.
static constexpr qint64 kMax = std::numeric_limits<qint64>::max();
static constexpr qint64 kMin = std::numeric_limits<qint64>::min();

TEST(Words, time)
{
    struct Case {
        qint64 hour;
        qint64 minute;
        const char *text;
    };
    // Hours 0 and 12 both have remainder 0 and must show 12, with different halves of the day.
    // 11:59 is the last minute of AM, and 7:05 needs the leading zero.
    const Case cases[] = {
        {0, 0, "12:00 AM"}, {7, 5, "7:05 AM"}, {12, 0, "12:00 PM"}, {13, 7, "1:07 PM"}, {23, 59, "11:59 PM"},
        {11, 59, "11:59 AM"},
    };
    for (const Case &c : cases) {
        // Adds the expected text to a failure message, because every row fails at the same line of
        // the loop.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Words::time(c.hour, c.minute), QString::fromUtf8(c.text));
    }
    // Values no clock shows still give a text.
    EXPECT_FALSE(Words::time(kMin, kMin).isEmpty());
    // The hour is reduced but the minute is not: the largest value leaves 7 when divided by 12, so
    // this gives "7:9223372036854775807 PM".
    EXPECT_FALSE(Words::time(kMax, kMax).isEmpty());
}

TEST(Words, list)
{
    // A null QString compares equal to an empty literal, so this does not tell null from empty.
    EXPECT_EQ(Words::list({}), u"");
    EXPECT_EQ(Words::list({QStringLiteral("a")}), u"a");
    EXPECT_EQ(Words::list({QStringLiteral("a"), QStringLiteral("b")}), u"a and b");
    EXPECT_EQ(Words::list({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}), u"a, b and c");
    // Empty strings still count as items, so two of them leave only the joining word.
    EXPECT_EQ(Words::list({QString(), QString()}), u" and ");
}

TEST(Words, weekdayAndMonthNames)
{
    EXPECT_EQ(Words::weekdayName(0), u"Sunday");
    EXPECT_EQ(Words::weekdayName(7), u"Sunday");
    EXPECT_EQ(Words::weekdayName(1), u"Monday");
    EXPECT_EQ(Words::weekdayName(6), u"Saturday");
    // Covers the negative remainder: -1 % 7 is -1, and adding 7 gives 6.
    EXPECT_EQ(Words::weekdayName(-1), u"Saturday");
    // The smallest value also leaves -1, which the added 7 turns into 6, Saturday; without it the
    // lookup would be outside the table.
    EXPECT_EQ(Words::weekdayName(kMin), Words::weekdayName(kMin % 7 + 7));
    EXPECT_EQ(Words::weekdayName(kMax), Words::weekdayName(kMax % 7));

    EXPECT_EQ(Words::monthName(1), u"January");
    EXPECT_EQ(Words::monthName(12), u"December");
    // 0 and 13 are the nearest numbers outside the table on either side. Months are not wrapped
    // round as weekdays are.
    EXPECT_EQ(Words::monthName(0), u"month 0");
    EXPECT_EQ(Words::monthName(13), u"month 13");
    EXPECT_EQ(Words::monthName(kMin), u"month -9223372036854775808");
}

TEST(Words, calendar)
{
    struct Case {
        QList<qint64> weekdays;
        const char *text;
    };
    // The inputs are out of order or repeated on purpose. Sunday appears both as 0 and as 7, and
    // in the row 3, 1, 1, 8 the 8 is another Monday, so only two names remain.
    const Case cases[] = {
        {{7, 1, 2, 3, 4, 5, 6}, "Every day"},
        {{5, 1, 2, 3, 4}, "Every weekday"},
        {{6, 0}, "Every Saturday and Sunday"},
        {{7, 6}, "Every Saturday and Sunday"},
        {{0, 3, 1}, "Every Monday, Wednesday and Sunday"},
        {{3, 1, 1, 8}, "Every Monday and Wednesday"},
        {{2, 0}, "Every Tuesday and Sunday"},
        {{1, 2, 3, 4, 5, 5, 1}, "Every weekday"},
        {{kMin, kMax}, "Every Saturday and Sunday"}, // -2^63 is a Saturday, 2^63 - 1 a Sunday
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Words::calendar(c.weekdays), QString::fromUtf8(c.text));
    }
}

TEST(Words, interval)
{
    struct Case {
        qint64 seconds;
        const char *text;
    };
    // The rows check that the largest unit that fits exactly wins, with separate wording for
    // exactly one day, hour or minute. 90 is more than a minute but not a whole number of them, so
    // it stays in seconds, as does the largest value, which is odd.
    const Case cases[] = {
        {0, "Never (the interval is 0)"},
        {-5, "Never (the interval is 0)"},
        {kMin, "Never (the interval is 0)"},
        {86400, "Every day (counted from when it was loaded)"},
        {172800, "Every 2 days"},
        {3600, "Every hour"},
        {7200, "Every 2 hours"},
        {60, "Every minute"},
        {120, "Every 2 minutes"},
        {90, "Every 90 seconds"},
        {1, "Every 1 seconds"},
        {kMax, "Every 9223372036854775807 seconds"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Words::interval(c.seconds), QString::fromUtf8(c.text));
    }
}

TEST(Words, exitStatusAndSignal)
{
    struct Case {
        std::optional<qint64> status;
        const char *text;
    };
    // 128 and 160 lie just outside the signal range and 129 and 159 just inside, so a shifted
    // bound fails here. -15 and 143 reach the same signal by different routes: negation, and
    // subtracting 128. The smallest value cannot be negated and stays a plain failure, while the
    // one above it becomes the largest positive number.
    const Case cases[] = {
        {std::nullopt, "Hasn't run yet"},
        {0, "Finished OK"},
        {1, "Failed (exit 1)"},
        {64, "Failed: wrong arguments (exit 64)"},
        {78, "Failed: launchd couldn't start it (exit 78, usually a bad path, a missing folder or permissions)"},
        {126, "Failed: the program isn't executable (exit 126)"},
        {127, "Failed: command or file not found (exit 127)"},
        {128, "Failed (exit 128)"},
        {129, "Stopped by signal 1"},
        {130, "Stopped: interrupted (signal 2)"},
        {134, "Crashed (abort, signal 6)"},
        {137, "Stopped: killed (signal 9)"},
        {139, "Crashed (segmentation fault, signal 11)"},
        {143, "Stopped: asked to quit (signal 15)"},
        {159, "Stopped by signal 31"},
        {160, "Failed (exit 160)"},
        {-15, "Stopped: asked to quit (signal 15)"},
        {-3, "Stopped by signal 3"},
        {kMax, "Failed (exit 9223372036854775807)"},
        {kMin, "Failed (exit -9223372036854775808)"},
        {kMin + 1, "Stopped by signal 9223372036854775807"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Words::exitStatus(c.status), QString::fromUtf8(c.text));
    }
    // signal() can be called directly with numbers exitStatus() would not pass on; they get the
    // general text, sign included.
    EXPECT_EQ(Words::signal(0), u"Stopped by signal 0");
    EXPECT_EQ(Words::signal(kMin), u"Stopped by signal -9223372036854775808");
}

TEST(Words, duration)
{
    struct Case {
        double seconds;
        const char *text;
    };
    // 59.5 rounds to 60 before the units are chosen, so it reads "1 min" and not "60 s". 2.5 and
    // -2.5 tell rounding away from zero from rounding to even, which would give 2. 3659 loses its
    // 59 seconds. Infinity and 1e300 are held at 2^63 - 1 seconds, which is 2562047788015215 hours
    // and 1807 seconds, hence the 30 minutes.
    const Case cases[] = {
        {0, "0 s"},
        {59.4, "59 s"},
        {59.5, "1 min"},
        {2.5, "3 s"},
        {-2.5, "-3 s"},
        {65, "1 min 5 s"},
        {90, "1 min 30 s"},
        {3599, "59 min 59 s"},
        {3600, "1 h"},
        {3659, "1 h"},
        {3720, "1 h 2 min"},
        {7500, "2 h 5 min"},
        {std::nan(""), "0 s"},
        {-std::numeric_limits<double>::infinity(), "-9223372036854775808 s"},
        {std::numeric_limits<double>::infinity(), "2562047788015215 h 30 min"},
        {1e300, "2562047788015215 h 30 min"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Words::duration(c.seconds), QString::fromUtf8(c.text));
    }
}

TEST(Words, tildePath)
{
    const QString home = QStringLiteral("/Users/user");
    EXPECT_EQ(Words::tildePath(QStringLiteral("/Users/user/Documents"), home), u"~/Documents");
    // The folder with its slash matches the whole prefix, and what is left after the home part is
    // that slash.
    EXPECT_EQ(Words::tildePath(QStringLiteral("/Users/user/"), home), u"~/");
    // Without the slash the home folder is no match for the prefix and comes back in full.
    EXPECT_EQ(Words::tildePath(home, home), home);
    // The home path is only the start of a longer folder name here, which a prefix test without
    // the slash would shorten wrongly.
    EXPECT_EQ(Words::tildePath(QStringLiteral("/Users/username/x"), home), u"/Users/username/x");
    EXPECT_EQ(Words::tildePath(QStringLiteral("/users/user/x"), home), u"/users/user/x");
    // With an empty home the prefix would be "/" and match this path, so this row guards the early
    // return in tildePath().
    EXPECT_EQ(Words::tildePath(QStringLiteral("/x"), QString()), u"/x");
    EXPECT_EQ(Words::tildePath(QString(), home), u"");
}

TEST(Words, calendarEntry)
{
    struct Case {
        CalendarEntry entry;
        const char *text;
    };
    // Fields that a row does not name stay absent, which is different from 0: minute 0 and hour 0
    // give "at 12:00 AM", while an entry with nothing set gives "Every minute". Designators must
    // follow the order in which the struct declares its fields. Numbers outside the calendar, such
    // as minute 75 or month 13, are shown and not rejected.
    const Case cases[] = {
        {{.minute = 5}, "Every hour at :05"},
        {{.hour = 9}, "Every day, every minute from 9:00 AM to 9:59 AM"},
        {{}, "Every minute"},
        {{.weekday = 1}, "Every Monday, every minute"},
        {{.minute = 0, .hour = 0, .day = 1}, "On day 1 of every month at 12:00 AM"},
        {{.minute = 0, .hour = 8, .day = 25, .weekday = 5, .month = 12}, "Every December 25 that is a Friday at 8:00 AM"},
        {{.minute = 30, .hour = 9}, "Every day at 9:30 AM"},
        {{.minute = 30, .hour = 9, .weekday = 1}, "Every Monday at 9:30 AM"},
        {{.day = 5, .month = 3}, "Every March 5, every minute"},
        {{.weekday = 1, .month = 3}, "Every Monday in March, every minute"},
        {{.month = 3}, "Every day in March, every minute"},
        {{.minute = 15, .month = 3}, "Every day in March, every hour at :15"},
        {{.hour = 23, .month = 13}, "Every day in month 13, every minute from 11:00 PM to 11:59 PM"},
        {{.day = 13, .weekday = 5}, "On day 13 of every month that is a Friday, every minute"},
        {{.weekday = 7}, "Every Sunday, every minute"},
        {{.minute = 75}, "Every hour at :75"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Words::calendarEntry(c.entry), QString::fromUtf8(c.text));
    }
    // The exact wording does not matter here; the point is that weekday and month lookups and the
    // hour arithmetic cope with values at both ends of the range.
    const CalendarEntry extreme{kMin, kMax, kMin, kMax, kMin};
    EXPECT_FALSE(Words::calendarEntry(extreme).isEmpty());
}

TEST(Words, calendarEntries)
{
    struct Case {
        QList<CalendarEntry> entries;
        const char *text;
    };
    // Entries are merged only if all of them fit one form. A daily entry beside a weekly one, or
    // weekly entries at different times, fall back to separate phrases joined with semicolons.
    // Weekly entries with an hour but no minute do too, since the merged form needs a full time.
    // The daily rows check sorting by time, and that a repeated 9:00 is listed twice.
    const Case cases[] = {
        {{}, ""},
        {{{.minute = 0, .hour = 9, .weekday = 1}, {.minute = 0, .hour = 9, .weekday = 3}},
         "Every Monday and Wednesday at 9:00 AM"},
        {{{.minute = 30, .hour = 7, .weekday = 5},
          {.minute = 30, .hour = 7, .weekday = 1},
          {.minute = 30, .hour = 7, .weekday = 2},
          {.minute = 30, .hour = 7, .weekday = 3},
          {.minute = 30, .hour = 7, .weekday = 4}},
         "Every weekday at 7:30 AM"},
        {{{.minute = 30, .hour = 17}, {.minute = 0, .hour = 8}}, "Every day at 8:00 AM and 5:30 PM"},
        {{{.minute = 0, .hour = 13}, {.minute = 30, .hour = 17}, {.minute = 0, .hour = 9}, {.minute = 0, .hour = 9}},
         "Every day at 9:00 AM, 9:00 AM, 1:00 PM and 5:30 PM"},
        {{{.minute = 0, .hour = 9}, {.minute = 0, .hour = 9, .weekday = 1}},
         "Every day at 9:00 AM; Every Monday at 9:00 AM"},
        // Weekly entries at different times are listed one by one.
        {{{.minute = 0, .hour = 9, .weekday = 1}, {.minute = 0, .hour = 10, .weekday = 3}},
         "Every Monday at 9:00 AM; Every Wednesday at 10:00 AM"},
        {{{.hour = 9, .weekday = 1}, {.hour = 9, .weekday = 3}},
         "Every Monday, every minute from 9:00 AM to 9:59 AM; Every Wednesday, every minute from 9:00 AM to 9:59 AM"},
        {{{.minute = 5}}, "Every hour at :05"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Words::calendarEntries(c.entries), QString::fromUtf8(c.text));
    }
}

TEST(Words, when)
{
    const QString home = QStringLiteral("/Users/user");
    // Starts from a bare job and lets each row set only the fields it is about, so what a row
    // tests can be read from its lambda. The parameter is auto because every lambda has its own
    // type.
    const auto job = [](auto change) {
        LaunchJob j(QStringLiteral("x"), std::nullopt, {});
        change(j);
        return j;
    };
    struct Case {
        LaunchJob job;
        bool isDaemon;
        std::optional<EventRule> rule;
        const char *text;
    };
    // The first rows cover the fallbacks: nothing set, and Mach services or sockets alone. Later a
    // job with Mach services and a network rule shows only the rule, because the on-demand text
    // needs an otherwise empty list. The idle rows check the default of 10 minutes against a given
    // 25.
    const Case cases[] = {
        {job([](LaunchJob &) {}), false, std::nullopt, "Only when started by hand or by its app"},
        {job([](LaunchJob &j) { j.hasLaunchEvents = true; }), false, std::nullopt, "On system events"},
        {job([](LaunchJob &j) { j.hasMachServices = true; }), false, std::nullopt, "On demand (when another program asks)"},
        {job([](LaunchJob &j) { j.hasSockets = true; }), true, std::nullopt, "On demand (when another program asks)"},
        {job([](LaunchJob &j) {
             // Both are set, but the expected text has no "At login": a job that is kept running
             // is described by that alone.
             j.keepAlive = KeepAlive::always();
             j.runAtLoad = true;
         }),
         false, std::nullopt, "Always running (restarted if it stops)"},
        {job([](LaunchJob &j) { j.runAtLoad = true; }), false, std::nullopt, "At login"},
        {job([](LaunchJob &j) { j.runAtLoad = true; }), true, std::nullopt, "At startup"},
        {job([](LaunchJob &j) {
             // Two phrases, so the second must lose its capital: "On system events" becomes "on
             // system events".
             j.runAtLoad = true;
             j.hasLaunchEvents = true;
         }),
         false, std::nullopt, "At login, and on system events"},
        {job([](LaunchJob &j) { j.calendar = {{.minute = 0, .hour = 9}}; }), false,
         EventRule{QStringLiteral("x"), AgentEvent::Wake, std::nullopt}, "Every day at 9:00 AM, and when the Mac wakes"},
        {job([](LaunchJob &) {}), false, EventRule{QStringLiteral("x"), AgentEvent::Idle, std::nullopt},
         "When the Mac has been idle 10 minutes"},
        {job([](LaunchJob &) {}), false, EventRule{QStringLiteral("x"), AgentEvent::Idle, 25},
         "When the Mac has been idle 25 minutes"},
        {job([](LaunchJob &j) { j.hasMachServices = true; }), false,
         EventRule{QStringLiteral("x"), AgentEvent::Network, std::nullopt}, "When the network changes"},
        {job([](LaunchJob &j) {
             // The expected text follows the keys in alphabetical order (Crashed, Custom,
             // SuccessfulExit), not the order given here. when() does no sorting, so the order
             // comes from the key list of KeepAlive. "Custom" has no phrase and appears as itself.
             j.keepAlive = KeepAlive::conditional({QStringLiteral("SuccessfulExit"), QStringLiteral("Crashed"),
                                                   QStringLiteral("Custom")});
             j.runAtLoad = true;
         }),
         false, std::nullopt, "Kept running, depending on whether it crashed, Custom and its exit status"},
        {job([](LaunchJob &j) {
             // These are the four known keys the row above leaves out, again expected in the
             // alphabetical order of the keys and not of their phrases.
             j.keepAlive = KeepAlive::conditional({QStringLiteral("PathState"), QStringLiteral("OtherJobEnabled"),
                                                   QStringLiteral("NetworkState"), QStringLiteral("AfterInitialDemand")});
         }),
         false, std::nullopt,
         "Kept running, depending on its first use, the network, another job and whether a file exists"},
        {job([](LaunchJob &j) {
             // This row combines most ways of starting a job to fix the order of the phrases. The
             // two calendar entries share 7:30, so they first merge into one phrase.
             j.calendar = {{.minute = 30, .hour = 7, .weekday = 1}, {.minute = 30, .hour = 7, .weekday = 2}};
             j.startInterval = 3600;
             // Only the path under the home folder is shortened; the one in /tmp stays whole.
             j.watchPaths = {QStringLiteral("/Users/user/Downloads"), QStringLiteral("/tmp/x")};
             j.queueDirectories = {QStringLiteral("/Users/user/Inbox")};
             j.startOnMount = true;
             // The row passes true for isDaemon, so this reads "at startup"; it appears at all
             // because KeepAlive is not set.
             j.runAtLoad = true;
             j.hasLaunchEvents = true;
             // Has no trace in the expected text, since other phrases exist.
             j.hasMachServices = true;
         }),
         true, EventRule{QStringLiteral("x"), AgentEvent::Wake, std::nullopt},
         "Every Monday and Tuesday at 7:30 AM, and every hour, and when ~/Downloads and /tmp/x changes, "
         "and when files arrive in ~/Inbox, and when a disk is mounted, and at startup, and when the Mac wakes, "
         "and on system events"},
        {job([](LaunchJob &j) { j.startInterval = 0; }), false, std::nullopt, "Never (the interval is 0)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The form with an explicit home is used, so that "~" does not depend on who runs the
        // test.
        EXPECT_EQ(Words::when(c.job, c.isDaemon, c.rule, home), QString::fromUtf8(c.text));
    }
}
