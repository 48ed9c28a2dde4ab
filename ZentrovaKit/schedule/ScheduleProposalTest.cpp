/*
 * Checks what a proposal yields: its trigger for the various kinds, its summary, and its next
 * runs. The run tests use fixed dates in the Berlin zone, so they depend neither on the clock nor
 * on the zone of the machine. Expected values are written out as dates or sentences instead of
 * being computed, and several are picked to cross a month, a year or a daylight saving change.
 */
#include "schedule/ScheduleProposal.h"

#include "ScheduleTestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using Kind = Trigger::Kind;

using ScheduleTestSupport::berlin;
using ScheduleTestSupport::phrase;

namespace {

QDateTime at(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), berlin());
}

// Fills in the time and leaves the kind's own value absent, so a weekly or monthly result makes no
// trigger until the caller adds its days.
ScheduleProposal timed(Kind kind, qint64 hour, qint64 minute)
{
    ScheduleProposal proposal(kind);
    proposal.hour = hour;
    proposal.minute = minute;
    return proposal;
}

} // namespace

TEST(ScheduleProposal, constructedFromAKindAlone)
{
    const ScheduleProposal proposal(Kind::OnWake);
    EXPECT_EQ(proposal.kind, Kind::OnWake);
    EXPECT_FALSE(proposal.hour || proposal.minute || proposal.weekdays || proposal.monthDay || proposal.date
                 || proposal.everyMinutes || proposal.idleMinutes || proposal.window);
    EXPECT_TRUE(proposal.notes.isEmpty() && proposal.missing.isEmpty());
    EXPECT_FALSE(proposal.byRules);
}

TEST(ScheduleProposal, triggerByKind)
{
    ScheduleProposal weekly = timed(Kind::Weekly, 9, 0);
    weekly.weekdays = QList<qint64>{1, 3};
    ScheduleProposal monthly = timed(Kind::Monthly, 8, 0);
    monthly.monthDay = 1;
    ScheduleProposal once = timed(Kind::Once, 15, 30);
    once.date = ScheduleProposal::Date{3, 14};
    ScheduleProposal every(Kind::EveryMinutes);
    every.everyMinutes = 15;
    ScheduleProposal idle(Kind::WhenIdle);
    idle.idleMinutes = 20;
    // Has a minute but no hour, for the case where the absent hour counts as 0.
    ScheduleProposal noHour(Kind::Daily);
    noHour.minute = 30;

    // Each row pairs a proposal with the trigger it must make, where nullopt means none. The name
    // goes into the failure trace, since the rows share one check.
    struct Case {
        const char *name;
        ScheduleProposal proposal;
        std::optional<Trigger> trigger;
    };
    const Case cases[] = {
        {"daily", timed(Kind::Daily, 7, 5), Trigger::daily(7, 5)},
        {"daily without hour counts 0", noHour, Trigger::daily(0, 30)},
        {"weekly", weekly, Trigger::weekly({1, 3}, 9, 0)},
        {"weekly without days", timed(Kind::Weekly, 9, 0), std::nullopt},
        {"monthly", monthly, Trigger::monthly(1, 8, 0)},
        {"monthly without day", timed(Kind::Monthly, 8, 0), std::nullopt},
        {"once", once, Trigger::once(3, 14, 15, 30)},
        {"every minutes", every, Trigger::everyMinutes(15)},
        {"every minutes without value", ScheduleProposal(Kind::EveryMinutes), std::nullopt},
        {"idle", idle, Trigger::whenIdle(20)},
        {"login", ScheduleProposal(Kind::AtLogin), Trigger::atLogin()},
        {"wake", ScheduleProposal(Kind::OnWake), Trigger::onWake()},
        {"network", ScheduleProposal(Kind::OnNetworkChange), Trigger::onNetworkChange()},
        {"manual", ScheduleProposal(Kind::Manual), Trigger::manual()},
        {"folder", ScheduleProposal(Kind::FolderChanges), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.proposal.trigger(), c.trigger);
    }

    // The daily proposal is complete by its fields; the entry in `missing` alone must hold the
    // trigger back.
    ScheduleProposal stillMissing = timed(Kind::Daily, 7, 5);
    stillMissing.missing = {u"the days"_s};
    EXPECT_FALSE(stillMissing.trigger());
}

TEST(ScheduleProposal, summary)
{
    ScheduleProposal weekly = timed(Kind::Weekly, 9, 0);
    // Days given out of order must still be recognised as the working week.
    weekly.weekdays = QList<qint64>{5, 1, 2, 3, 4};
    EXPECT_EQ(weekly.summary(), u"Every weekday at 9:00 AM"_s);

    ScheduleProposal windowed = timed(Kind::Daily, 9, 0);
    // 540 is 9:00 and 1035 is 17:15, in minutes after midnight.
    windowed.window = HourWindow(540, 1035);
    EXPECT_EQ(windowed.summary(), u"Every day at 9:00 AM, only between 9:00 AM and 5:15 PM"_s);

    // With values missing there is no trigger, so the summary starts from the title "Every week"
    // and still adds the window.
    ScheduleProposal untimed(Kind::Weekly);
    untimed.missing = {u"the time"_s, u"the days"_s};
    // This window runs over midnight, from 22:00 to 6:00, so its start is the larger number.
    untimed.window = HourWindow(1320, 360);
    EXPECT_EQ(untimed.summary(), u"Every week, only between 10:00 PM and 6:00 AM"_s);
}

TEST(ScheduleProposal, nextRunsOfAWeeklyTask)
{
    ScheduleProposal proposal = timed(Kind::Weekly, 9, 0);
    // The start lies between the two weekdays, so the list must begin with Wednesday and then go
    // round to Monday of the next week.
    proposal.weekdays = QList<qint64>{1, 3};
    // Tuesday noon.
    EXPECT_EQ(proposal.nextRuns(at(2026, 12, 15, 12, 0), 3, berlin()),
              (QList<QDateTime>{at(2026, 12, 16, 9, 0), at(2026, 12, 21, 9, 0), at(2026, 12, 23, 9, 0)}));
    EXPECT_TRUE(proposal.nextRuns(at(2026, 12, 15, 12, 0), 0, berlin()).isEmpty());
    EXPECT_TRUE(proposal.nextRuns(at(2026, 12, 15, 12, 0), -2, berlin()).isEmpty());
}

TEST(ScheduleProposal, nextRunsOfDailyAndMonthlyTasks)
{
    // At 8:00 the 7:30 run of 31 December has passed, so the first run falls on New Year's Day.
    EXPECT_EQ(timed(Kind::Daily, 7, 30).nextRuns(at(2026, 12, 31, 8, 0), 2, berlin()),
              (QList<QDateTime>{at(2027, 1, 1, 7, 30), at(2027, 1, 2, 7, 30)}));

    ScheduleProposal monthly = timed(Kind::Monthly, 8, 0);
    // Day 31 skips February instead of moving to its last day. The run of 31 March falls after the
    // change to summer time and must still be at 8:00 local time.
    monthly.monthDay = 31;
    EXPECT_EQ(monthly.nextRuns(at(2026, 12, 16, 12, 0), 3, berlin()),
              (QList<QDateTime>{at(2026, 12, 31, 8, 0), at(2027, 1, 31, 8, 0), at(2027, 3, 31, 8, 0)}));
}

TEST(ScheduleProposal, nextRunOfAOneOffTask)
{
    ScheduleProposal once = timed(Kind::Once, 15, 30);
    once.date = ScheduleProposal::Date{3, 14};
    // The date has passed this year: next year's, and only that one.
    EXPECT_EQ(once.nextRuns(at(2026, 12, 16, 12, 0), 3, berlin()), QList<QDateTime>{at(2027, 3, 14, 15, 30)});
    // Its one date whatever the count.
    EXPECT_EQ(once.nextRuns(at(2026, 12, 16, 12, 0), 0, berlin()), QList<QDateTime>{at(2027, 3, 14, 15, 30)});

    // The trigger can be made because a date is present, but 30 February never comes round, so no
    // run is found.
    once.date = ScheduleProposal::Date{2, 30};
    EXPECT_TRUE(once.nextRuns(at(2026, 12, 16, 12, 0), 3, berlin()).isEmpty());
}

TEST(ScheduleProposal, noNextRunsWithoutACalendarTrigger)
{
    // Two reasons for an empty list meet here: the interval and login triggers have no calendar
    // entry, while the weekly proposal lacks its days and so makes no trigger.
    ScheduleProposal every(Kind::EveryMinutes);
    every.everyMinutes = 15;
    EXPECT_TRUE(every.nextRuns(at(2026, 12, 16, 12, 0), 3, berlin()).isEmpty());
    EXPECT_TRUE(ScheduleProposal(Kind::AtLogin).nextRuns(at(2026, 12, 16, 12, 0), 3, berlin()).isEmpty());
    EXPECT_TRUE(ScheduleProposal(Kind::Weekly).nextRuns(at(2026, 12, 16, 12, 0), 3, berlin()).isEmpty());
}
