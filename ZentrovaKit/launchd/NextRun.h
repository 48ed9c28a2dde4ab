#pragma once
/// When a launchd calendar schedule ("StartCalendarInterval") fires next.
///
/// The time zone is always the caller's: nothing here reads the system's zone. Weekdays follow
/// launchd (0 and 7 are Sunday, 1 Monday ... 6 Saturday); an absent field means any value.
///
/// Example:
///     CalendarEntry daily;
///     daily.hour = 9;
///     daily.minute = 30;
///     NextRun::next({daily}, QDateTime::currentDateTime(), QTimeZone::systemTimeZone());
///     // today 9:30 when it is earlier than that, else tomorrow 9:30

#include "launchd/CalendarEntry.h"

#include <QDateTime>
#include <QList>
#include <QTimeZone>
#include <optional>

namespace NextRun {

/// How many days, starting with today, are searched: a little over four years, so that
/// February 29 is always found.
inline constexpr int searchHorizonDays = 1470;

/// The earliest next run over all entries, strictly later than `now`, in `zone`; nothing for an
/// empty list or when no entry fires within the horizon.
std::optional<QDateTime> next(const QList<CalendarEntry> &entries, const QDateTime &now, const QTimeZone &zone);

/// The first run of one entry strictly later than `now`, in `zone`. Candidate times are tried day by
/// day from the start of today; a time the clock skips (a daylight-saving gap) gives the next
/// existing time, a time it repeats gives its first occurrence. An entry that never fires
/// (February 30, hour 24, minute 75, a negative weekday) and an invalid `now` give nothing.
std::optional<QDateTime> nextForEntry(const CalendarEntry &entry, const QDateTime &now, const QTimeZone &zone);

} // namespace NextRun
