/*
 * Turns a proposal's loose optional values into a trigger, a one-line summary and a list of coming
 * dates. The summary and the dates both start from the trigger, so a proposal that cannot make one
 * gets just the kind's title and no dates. Dates come from calendar entries: one for a daily,
 * monthly or one-off trigger, and one per weekday for a weekly trigger.
 */
#include "schedule/ScheduleProposal.h"

#include "launchd/CalendarEntry.h"
#include "launchd/NextRun.h"
#include "launchd/Words.h"

std::optional<Trigger> ScheduleProposal::trigger() const
{
    // Open values block the trigger even when the kind's own fields are filled in.
    if (!missing.isEmpty())
        return std::nullopt;
    // A missing time is not an error here: a daily proposal with just minute 30 becomes 0:30.
    const qint64 h = hour.value_or(0);
    const qint64 m = minute.value_or(0);
    switch (kind) {
    case Trigger::Kind::Daily:
        return Trigger::daily(h, m);
    case Trigger::Kind::Weekly:
        if (weekdays)
            return Trigger::weekly(*weekdays, h, m);
        break;
    case Trigger::Kind::Monthly:
        if (monthDay)
            return Trigger::monthly(*monthDay, h, m);
        break;
    case Trigger::Kind::Once:
        if (date)
            return Trigger::once(date->month, date->day, h, m);
        break;
    case Trigger::Kind::EveryMinutes:
        if (everyMinutes)
            return Trigger::everyMinutes(*everyMinutes);
        break;
    case Trigger::Kind::WhenIdle:
        if (idleMinutes)
            return Trigger::whenIdle(*idleMinutes);
        break;
    case Trigger::Kind::AtLogin:
        return Trigger::atLogin();
    case Trigger::Kind::OnWake:
        return Trigger::onWake();
    case Trigger::Kind::OnNetworkChange:
        return Trigger::onNetworkChange();
    case Trigger::Kind::Manual:
        return Trigger::manual();
    case Trigger::Kind::FolderChanges:
        break;
    }
    return std::nullopt;
}

QString ScheduleProposal::summary() const
{
    const std::optional<Trigger> made = trigger();
    // The title stands in while the trigger is incomplete, so the user still sees which kind was
    // understood.
    QString text = made ? made->summary() : Trigger::title(kind);
    if (window) {
        // Window bounds are minutes after midnight: 1035 / 60 is 17 and 1035 % 60 is 15, shown as
        // 5:15 PM.
        text += QStringLiteral(", only between ") + Words::time(window->start / 60, window->start % 60)
            + QStringLiteral(" and ") + Words::time(window->end / 60, window->end % 60);
    }
    return text;
}

QList<QDateTime> ScheduleProposal::nextRuns(const QDateTime &start, int count, const QTimeZone &zone) const
{
    const std::optional<Trigger> made = trigger();
    if (!made)
        return {};

    QList<CalendarEntry> entries;
    bool once = false;
    if (const auto *daily = std::get_if<Trigger::Daily>(&made->value)) {
        CalendarEntry entry;
        entry.hour = daily->hour;
        entry.minute = daily->minute;
        entries.append(entry);
    } else if (const auto *weekly = std::get_if<Trigger::Weekly>(&made->value)) {
        for (const qint64 weekday : weekly->weekdays) {
            CalendarEntry entry;
            entry.weekday = weekday;
            entry.hour = weekly->hour;
            entry.minute = weekly->minute;
            entries.append(entry);
        }
    } else if (const auto *monthly = std::get_if<Trigger::Monthly>(&made->value)) {
        CalendarEntry entry;
        entry.day = monthly->day;
        entry.hour = monthly->hour;
        entry.minute = monthly->minute;
        entries.append(entry);
    } else if (const auto *date = std::get_if<Trigger::Once>(&made->value)) {
        CalendarEntry entry;
        entry.month = date->month;
        entry.day = date->day;
        entry.hour = date->hour;
        entry.minute = date->minute;
        entries.append(entry);
        once = true;
    } else {
        return {};
    }

    // A one-off task runs once: later dates of the same entry would be next year's, which it never sees.
    if (once) {
        if (const std::optional<QDateTime> next = NextRun::nextForEntry(entries.first(), start, zone))
            return {*next};
        return {};
    }

    QList<QDateTime> runs;
    QDateTime cursor = start;
    // A count of 0 or less never enters the loop and gives an empty list.
    while (runs.size() < count) {
        std::optional<QDateTime> earliest;
        for (const CalendarEntry &entry : entries) {
            const std::optional<QDateTime> next = NextRun::nextForEntry(entry, cursor, zone);
            // With several weekdays the soonest candidate wins, which keeps the list ascending
            // whatever order the weekdays are in.
            if (next && (!earliest || *next < *earliest))
                earliest = next;
        }
        // No entry has a further date, so the list ends short of the count.
        if (!earliest)
            break;
        runs.append(*earliest);
        // The next search must find dates strictly after this one, or the same run would repeat.
        // From Tuesday noon, Monday and Wednesday at 9:00 give Wednesday, then Monday, then
        // Wednesday.
        cursor = *earliest;
    }
    return runs;
}
