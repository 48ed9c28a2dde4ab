/*
 * Turns a schedule proposal into the editor's values and decides when two sets of values mean the
 * same schedule. The time of day and both ends of the hour window come from onDayOf, a calendar
 * search pinned to the day of now; the date of a single run searches forward from now instead.
 * Equality reads dates back through minutesOfDay and sameMinute, so seconds don't count.
 */
#include "Zentrova/editor/WhenFields.h"

#include "launchd/CalendarEntry.h"
#include "launchd/NextRun.h"

#include <optional>

namespace {

// Moves b to a's zone before comparing, so 10:00 UTC and 12:00 in Berlin on the same May day
// match.
bool sameMinute(const QDateTime &a, const QDateTime &b)
{
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    const QDateTime other = b.toTimeZone(a.timeZone());
    return a.date() == other.date() && a.time().hour() == other.time().hour()
        && a.time().minute() == other.time().minute();
}

} // namespace

qint64 WhenFields::minutesOfDay(const QDateTime &date)
{
    if (!date.isValid())
        return 0;
    return date.time().hour() * 60 + date.time().minute();
}

std::optional<QDateTime> WhenFields::onDayOf(const QDateTime &day, qint64 hour, qint64 minute, const QTimeZone &zone)
{
    // The calendar search settles what Qt 6.4 cannot: a reading the clock skips resolves to the
    // next existing time, a repeated one to its first occurrence. Searching from a day and a half
    // earlier keeps the start of the search off the target day whatever the offsets, so the first
    // match is that day's.
    if (!day.isValid())
        return std::nullopt;
    const QDate date = day.toTimeZone(zone).date();
    // The entry has no year; the start of the search settles which year is found.
    CalendarEntry entry;
    entry.month = date.month();
    entry.day = date.day();
    entry.hour = hour;
    entry.minute = minute;
    // For 20:00 on 6 May the search starts at 8:00 on 5 May.
    return NextRun::nextForEntry(entry, day.addSecs(-36 * 3600), zone);
}

WhenFields WhenFields::applying(const ScheduleProposal &proposal, const QDateTime &now, const QTimeZone &zone) const
{
    WhenFields next = *this;
    next.trigger = proposal.kind;
    // An hour without a minute leaves the time alone here, while a single run below fills the
    // missing part with 0.
    if (proposal.hour && proposal.minute) {
        if (const auto date = onDayOf(now, *proposal.hour, *proposal.minute, zone))
            next.time = *date;
    }
    switch (proposal.kind) {
    case Trigger::Kind::Weekly:
        // Cleared before the check, so a weekly proposal without days doesn't keep the old ones.
        next.weekdays.clear();
        if (proposal.weekdays)
            next.weekdays.insert(proposal.weekdays->cbegin(), proposal.weekdays->cend());
        break;
    case Trigger::Kind::Monthly:
        if (proposal.monthDay)
            next.monthDay = *proposal.monthDay;
        break;
    case Trigger::Kind::Once:
        if (proposal.date) {
            CalendarEntry entry;
            entry.month = proposal.date->month;
            entry.day = proposal.date->day;
            entry.hour = proposal.hour.value_or(0);
            entry.minute = proposal.minute.value_or(0);
            // The match lies after now: 9:00 today, asked for at 9:00, is next year's.
            if (const auto date = NextRun::nextForEntry(entry, now, zone))
                next.onceDate = *date;
        }
        break;
    case Trigger::Kind::EveryMinutes:
        if (proposal.everyMinutes)
            next.minutes = *proposal.everyMinutes;
        break;
    case Trigger::Kind::WhenIdle:
        if (proposal.idleMinutes)
            next.idleMinutes = *proposal.idleMinutes;
        break;
    case Trigger::Kind::Daily:
    case Trigger::Kind::AtLogin:
    case Trigger::Kind::FolderChanges:
    case Trigger::Kind::OnWake:
    case Trigger::Kind::OnNetworkChange:
    case Trigger::Kind::Manual:
        break;
    }
    if (proposal.window) {
        next.needHours = true;
        // Window ends are minutes of the day: 1035 gives hour 17 and minute 15.
        if (const auto from = onDayOf(now, proposal.window->start / 60, proposal.window->start % 60, zone))
            next.hoursFrom = *from;
        if (const auto until = onDayOf(now, proposal.window->end / 60, proposal.window->end % 60, zone))
            next.hoursUntil = *until;
    }
    return next;
}

bool WhenFields::operator==(const WhenFields &other) const
{
    // Reading this side's needHours is enough, because the return below also requires both sides
    // to agree on it.
    const bool sameWindow = !needHours
        || (minutesOfDay(hoursFrom) == minutesOfDay(other.hoursFrom)
            && minutesOfDay(hoursUntil) == minutesOfDay(other.hoursUntil));
    return trigger == other.trigger && minutesOfDay(time) == minutesOfDay(other.time) && weekdays == other.weekdays
        && monthDay == other.monthDay && sameMinute(onceDate, other.onceDate) && minutes == other.minutes
        && idleMinutes == other.idleMinutes && needHours == other.needHours && sameWindow;
}
