#pragma once
/// Plain-English texts for launchd facts: times of day, lists, weekday and month names, what an
/// interval means, why a job stopped, how long something took, and paths with the home folder
/// shown as "~". Pure functions: no locale, no state, the same text for the same input, and every
/// input (any integer, any text, a non-finite number) gives some text.
///
/// Example: Words::time(13, 7) gives "1:07 PM"; Words::list({"a", "b", "c"}) gives "a, b and c";
/// Words::exitStatus(137) gives "Stopped: killed (signal 9)".

#include "launchd/CalendarEntry.h"
#include "launchd/LaunchJob.h"
#include "tasks/EventRule.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace Words {

/// The time on a 12-hour clock: hour mod 12 with 0 shown as 12, ":", the minute with a leading
/// "0" below 10, then " AM" below hour 12, else " PM". (0, 0) gives "12:00 AM", (23, 59) "11:59 PM".
QString time(qint64 hour, qint64 minute);

/// English prose: nothing gives "", one item itself, more "a, b and c" (no comma before "and").
QString list(const QStringList &items);

/// The weekday of a launchd number taken mod 7 (0 and 7 Sunday, 1 Monday, 6 and -1 Saturday).
QString weekdayName(qint64 weekday);

/// "January" to "December" for 1 to 12; any other number gives "month " and the number.
QString monthName(qint64 month);

/// The phrase for a set of weekdays (launchd numbers, repeats ignored): "Every day",
/// "Every weekday", "Every Saturday and Sunday", or "Every " and the days Monday first
/// ("Every Monday, Wednesday and Sunday"). An empty list gives "Every " alone.
QString calendar(const QList<qint64> &weekdays);

/// The phrase for one StartCalendarInterval entry: a day part ("Every March 5",
/// "Every Monday in March", "On day 13 of every month that is a Friday", ...) and a time part
/// ("at 9:30 AM", ", every minute from 9:00 AM to 9:59 AM", ", every hour at :05",
/// ", every minute"). An empty entry gives "Every minute".
QString calendarEntry(const CalendarEntry &entry);

/// The phrase for a whole StartCalendarInterval: weekly entries sharing one time join into
/// "Every weekday at 7:30 AM", daily times into "Every day at 9:00 AM and 5:30 PM"; anything
/// else is each entry's phrase, joined with "; ". No entries give "".
QString calendarEntries(const QList<CalendarEntry> &entries);

/// The phrase for a StartInterval: "Never (the interval is 0)" at 0 or below, then whole days,
/// hours or minutes ("Every 2 days", "Every hour", "Every 90 seconds").
QString interval(qint64 seconds);

/// Why a process stopped on a signal: named texts for 2, 6, 9, 11 and 15, else
/// "Stopped by signal " and the number.
QString signal(qint64 signal);

/// The outcome of the last run: "Hasn't run yet" when absent, "Finished OK" for 0, named failures
/// for 64, 78, 126 and 127, the signal text for 129 to 159 (status − 128) and for negative
/// statuses (−status), else "Failed (exit N)".
QString exitStatus(std::optional<qint64> status);

/// A short length of time, rounded to whole seconds (halves away from zero): "59 s", "1 min 5 s",
/// "2 h 5 min" (seconds not shown from one hour up). Not a number counts as 0 seconds; beyond the
/// 64-bit range it is held at the range's end.
QString duration(double seconds);

/// Every way the job gets started, in one sentence: its calendar, interval, watched paths, queue
/// folders, mounts, KeepAlive, RunAtLoad ("At startup" for a daemon, else "At login"), the agent's
/// `rule` for the job, launch events, joined as "Every day at 9:00 AM, and when the Mac wakes".
/// A job with none of these is "On demand (when another program asks)" when it has Mach services
/// or sockets, else "Only when started by hand or by its app". Paths under `home` show as "~";
/// the overload without it uses the user's home folder.
QString when(const LaunchJob &job, bool isDaemon, const std::optional<EventRule> &rule, const QString &home);
QString when(const LaunchJob &job, bool isDaemon, const std::optional<EventRule> &rule);

/// The path with a leading home folder + "/" shown as "~" ("/Users/user/Documents" with home
/// "/Users/user" gives "~/Documents"); any other path, the home folder itself included, unchanged.
/// An exact, case-sensitive prefix test.
QString tildePath(const QString &path, const QString &home);

} // namespace Words
