/*
 * Checks what equality of the editor's When values ignores, what a proposal writes and leaves
 * alone, how the date of a single run is found, and what clock changes do to a time. The tests
 * start from editorDefaults, change a copy or apply a proposal, and compare the outcome. The
 * expected dates rest on kNow lying in the minute 9:00 UTC on 6 May 2024; another moment would
 * change which year a single run lands in.
 */
#include "Zentrova/editor/WhenFields.h"

#include "Zentrova/testing/TestClock.h"

#include <gmock/gmock.h>

#include <functional>

using namespace Qt::StringLiterals;
using Kind = Trigger::Kind;

using namespace TestClock;

namespace {


// The editor's values of a new daily task: 9:00, weekdays, a window of 9 to 17 that is off.
WhenFields editorDefaults()
{
    // Fields not set here keep the struct's own defaults: weekdays 1 to 5, month day 1, 30
    // minutes, 10 idle minutes, window off. Later expectations, such as the interval staying 30,
    // depend on them.
    WhenFields when;
    when.time = at(2024, 5, 6, 9, 0);
    when.onceDate = at(2024, 5, 6, 10, 0);
    when.hoursFrom = at(2024, 5, 6, 9, 0);
    when.hoursUntil = at(2024, 5, 6, 17, 0);
    return when;
}

} // namespace

TEST(WhenFields, equalityCountsOnlyWhatTheScheduleUses)
{
    struct Case {
        const char *name;
        std::function<void(WhenFields &)> change;
        bool equal;
    };
    // Each case changes one field. The Berlin case is equal because 12:00 at UTC+2 is 10:00 UTC,
    // the default once date.
    const Case cases[] = {
        {"time on another day and second", [](WhenFields &w) { w.time = at(2023, 1, 2, 9, 0, 59); }, true},
        {"time a minute later", [](WhenFields &w) { w.time = at(2024, 5, 6, 9, 1); }, false},
        {"once date seconds apart", [](WhenFields &w) { w.onceDate = at(2024, 5, 6, 10, 0, 30); }, true},
        {"once date a minute later", [](WhenFields &w) { w.onceDate = at(2024, 5, 6, 10, 1); }, false},
        {"once date a day later", [](WhenFields &w) { w.onceDate = at(2024, 5, 7, 10, 0); }, false},
        {"once date in another zone, same moment",
         [](WhenFields &w) { w.onceDate = at(2024, 5, 6, 12, 0, 0, QTimeZone("Europe/Berlin")); }, true},
        {"window moved while it is off", [](WhenFields &w) { w.hoursFrom = at(2024, 5, 6, 22, 0); }, true},
        {"window turned on", [](WhenFields &w) { w.needHours = true; }, false},
        {"trigger", [](WhenFields &w) { w.trigger = Kind::Weekly; }, false},
        {"weekdays", [](WhenFields &w) { w.weekdays.erase(5); }, false},
        {"month day", [](WhenFields &w) { w.monthDay = 2; }, false},
        {"minutes", [](WhenFields &w) { w.minutes = 31; }, false},
        {"idle minutes", [](WhenFields &w) { w.idleMinutes = 11; }, false},
    };
    const WhenFields base = editorDefaults();
    EXPECT_EQ(base, base);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps one change from leaking into the next.
        WhenFields changed = base;
        c.change(changed);
        // Both directions are tried because the operator isn't symmetric inside: it takes
        // needHours from the left side to decide on the window and converts the right side's once
        // date to the left's zone.
        EXPECT_EQ(changed == base, c.equal);
        EXPECT_EQ(base == changed, c.equal);
    }

    // With the window on in both, its times count, to the minute.
    WhenFields on = base;
    on.needHours = true;
    WhenFields otherWindow = on;
    // Another year and 40 seconds more, yet still minute 1020 of the day, so the windows are
    // equal.
    otherWindow.hoursUntil = at(2020, 1, 1, 17, 0, 40);
    EXPECT_EQ(otherWindow, on);
    otherWindow.hoursUntil = at(2024, 5, 6, 18, 0);
    EXPECT_NE(otherWindow, on);

    // An unset date counts as midnight for the time of day, and only equals another unset date.
    WhenFields unset = base;
    unset.time = QDateTime();
    WhenFields midnight = base;
    midnight.time = at(2024, 5, 6, 0, 0);
    EXPECT_EQ(unset, midnight);
    // Until here the two differ in nothing that counts; now one once date is invalid and the other
    // valid, which is enough to make them unequal.
    unset.onceDate = QDateTime();
    EXPECT_NE(unset, midnight);
    // 13 × 60 + 7 = 787.
    EXPECT_EQ(WhenFields::minutesOfDay(at(2024, 5, 6, 13, 7)), 787);
}

TEST(WhenFields, applyingWritesTheProposalsValuesForItsKind)
{
    const WhenFields base = editorDefaults();

    ScheduleProposal weekly(Kind::Weekly);
    // Given out of order on purpose of the comparison: the set sorts them, so the result equals
    // {1, 3, 5}.
    weekly.weekdays = QList<qint64>{5, 1, 3};
    weekly.hour = 7;
    weekly.minute = 30;
    WhenFields expected = base;
    expected.trigger = Kind::Weekly;
    expected.time = at(2024, 5, 6, 7, 30);
    expected.weekdays = {1, 3, 5};
    WhenFields result = base.applying(weekly, kNow, kUtc);
    EXPECT_EQ(result, expected);
    // Comparing whole WhenFields would miss a wrong day or second, so the exact moment is checked
    // separately.
    EXPECT_EQ(result.time, at(2024, 5, 6, 7, 30));  // on the day of now, second 0

    // A weekly proposal without days empties the set; without a full time the time stays.
    ScheduleProposal noDays(Kind::Weekly);
    noDays.hour = 7;
    result = base.applying(noDays, kNow, kUtc);
    EXPECT_TRUE(result.weekdays.empty());
    EXPECT_EQ(result.time, base.time);

    ScheduleProposal monthly(Kind::Monthly);
    // 31 is stored as proposed, although not each month has that day.
    monthly.monthDay = 31;
    monthly.hour = 23;
    monthly.minute = 59;
    result = base.applying(monthly, kNow, kUtc);
    EXPECT_EQ(result.trigger, Kind::Monthly);
    EXPECT_EQ(result.monthDay, 31);
    EXPECT_EQ(result.time, at(2024, 5, 6, 23, 59));
    EXPECT_EQ(result.weekdays, base.weekdays);

    ScheduleProposal every(Kind::EveryMinutes);
    every.everyMinutes = 15;
    EXPECT_EQ(base.applying(every, kNow, kUtc).minutes, 15);
    // Without a proposed interval the default of 30 survives.
    EXPECT_EQ(base.applying(ScheduleProposal(Kind::EveryMinutes), kNow, kUtc).minutes, 30);

    ScheduleProposal idle(Kind::WhenIdle);
    idle.idleMinutes = 45;
    EXPECT_EQ(base.applying(idle, kNow, kUtc).idleMinutes, 45);

    // A folder proposal changes the trigger only; the folder itself is not a When value.
    expected = base;
    expected.trigger = Kind::FolderChanges;
    result = base.applying(ScheduleProposal(Kind::FolderChanges), kNow, kUtc);
    EXPECT_EQ(result, expected);
    // QDateTime's own equality is exact, so these two lines also catch a changed day or second
    // that the comparison above lets through.
    EXPECT_EQ(result.time, base.time);
    EXPECT_EQ(result.onceDate, base.onceDate);
}

TEST(WhenFields, aOnceDateIsTheNextMomentWithThatMonthDayAndTime)
{
    const WhenFields base = editorDefaults();
    struct Case {
        const char *name;
        ScheduleProposal::Date date;
        // Hour and minute are optional separately, since applying replaces each missing one with
        // 0.
        std::optional<qint64> hour;
        std::optional<qint64> minute;
        QDateTime onceDate;
    };
    // The cases without a full time read as 0:00 or the full hour. Today at 0:00 is already past
    // at 9:00, hence 2025, while 9:01 is still ahead. After May 2024 the next 29 February is in
    // 2028.
    const Case cases[] = {
        {"later this year, no time: midnight", {12, 25}, std::nullopt, std::nullopt, at(2024, 12, 25, 0, 0)},
        {"today without a time has passed: next year", {5, 6}, std::nullopt, std::nullopt, at(2025, 5, 6, 0, 0)},
        {"today, later in the day", {5, 6}, 9, 1, at(2024, 5, 6, 9, 1)},
        {"today, exactly now: next year", {5, 6}, 9, 0, at(2025, 5, 6, 9, 0)},
        {"an hour without minutes", {1, 2}, 8, std::nullopt, at(2025, 1, 2, 8, 0)},
        {"February 29 waits for a leap year", {2, 29}, 12, 0, at(2028, 2, 29, 12, 0)},
        {"a date no year has keeps the old value", {2, 30}, 12, 0, base.onceDate},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScheduleProposal once(Kind::Once);
        once.date = c.date;
        once.hour = c.hour;
        once.minute = c.minute;
        const WhenFields result = base.applying(once, kNow, kUtc);
        EXPECT_EQ(result.trigger, Kind::Once);
        EXPECT_EQ(result.onceDate, c.onceDate);
    }
    // A proposal without any date leaves the once date untouched.
    EXPECT_EQ(base.applying(ScheduleProposal(Kind::Once), kNow, kUtc).onceDate, base.onceDate);
}

TEST(WhenFields, aProposedWindowTurnsTheConditionOnAndNoWindowLeavesItAlone)
{
    WhenFields userWindow = editorDefaults();
    userWindow.needHours = true;
    // The window runs over midnight and lies on an earlier day than now, so even rewriting it with
    // the same hours would show in the exact comparisons below.
    userWindow.hoursFrom = at(2024, 5, 1, 22, 0);
    userWindow.hoursUntil = at(2024, 5, 1, 6, 0);

    ScheduleProposal daily(Kind::Daily);
    daily.hour = 9;
    daily.minute = 0;
    const WhenFields kept = userWindow.applying(daily, kNow, kUtc);
    EXPECT_TRUE(kept.needHours);
    EXPECT_EQ(kept.hoursFrom, userWindow.hoursFrom);
    EXPECT_EQ(kept.hoursUntil, userWindow.hoursUntil);

    ScheduleProposal windowed(Kind::EveryMinutes);
    windowed.everyMinutes = 30;
    // 540 is 9 × 60, so 9:00; 1035 is 17 × 60 + 15, so 17:15.
    windowed.window = HourWindow(540, 1035);
    const WhenFields result = editorDefaults().applying(windowed, kNow, kUtc);
    EXPECT_TRUE(result.needHours);
    EXPECT_EQ(result.hoursFrom, at(2024, 5, 6, 9, 0));
    EXPECT_EQ(result.hoursUntil, at(2024, 5, 6, 17, 15));
}

TEST(WhenFields, aTimeTheClockSkipsBecomesTheNextExistingOneAndARepeatedOneItsFirst)
{
    const QTimeZone berlin("Europe/Berlin");
    ScheduleProposal daily(Kind::Daily);
    daily.hour = 2;
    daily.minute = 30;

    // 31 March 2024: the clocks go from 2:00 straight to 3:00.
    const QDateTime springDay = at(2024, 3, 31, 12, 0, 0, berlin);
    const QDateTime skipped = editorDefaults().applying(daily, springDay, berlin).time;
    // 2:30 becomes 3:00, the first time that exists, and not 3:30, which is what adding the
    // skipped hour would give.
    EXPECT_EQ(skipped, at(2024, 3, 31, 3, 0, 0, berlin));
    EXPECT_EQ(skipped.toTimeZone(berlin).time(), QTime(3, 0));

    // 27 October 2024: 2:00 to 3:00 happens twice; the first one is at summer time (UTC+2).
    const QDateTime autumnDay = at(2024, 10, 27, 12, 0, 0, berlin);
    const QDateTime repeated = editorDefaults().applying(daily, autumnDay, berlin).time;
    // Compared in UTC because both passes read 2:30 on the Berlin clock: the first is 0:30 UTC,
    // the second would be 1:30 UTC.
    EXPECT_EQ(repeated.toUTC(), at(2024, 10, 27, 0, 30));
}

TEST(WhenFields, onDayOfGivesTheTimeOnTheDayOfTheMomentInTheZone)
{
    const QTimeZone tokyo("Asia/Tokyo");
    // 20:00 UTC on 6 May is already 7 May in Tokyo.
    EXPECT_EQ(WhenFields::onDayOf(at(2024, 5, 6, 20, 0), 8, 15, tokyo), at(2024, 5, 7, 8, 15, 0, tokyo));
    EXPECT_EQ(WhenFields::onDayOf(at(2024, 5, 6, 20, 0), 23, 59, kUtc), at(2024, 5, 6, 23, 59));
    // Hour 24 and minute 60 give nothing; they don't roll over into the next day or hour.
    EXPECT_EQ(WhenFields::onDayOf(at(2024, 5, 6, 20, 0), 24, 0, kUtc), std::nullopt);
    EXPECT_EQ(WhenFields::onDayOf(at(2024, 5, 6, 20, 0), 9, 60, kUtc), std::nullopt);
    EXPECT_EQ(WhenFields::onDayOf(QDateTime(), 9, 0, kUtc), std::nullopt);
}
