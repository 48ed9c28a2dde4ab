#pragma once
/// The moment the application's tests are pinned to, and dates around it.
///
/// Example: TestClock::at(2024, 5, 6, 7, 30) is 7:30 UTC on the tests' Monday.

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

namespace TestClock {

inline const QTimeZone kUtc = QTimeZone::utc();
/// Monday 6 May 2024, 9:00 UTC: the fake services' clock until a test moves it.
inline const QDateTime kNow(QDate(2024, 5, 6), QTime(9, 0), kUtc);

/// The date and time in `zone` (UTC when not given).
inline QDateTime at(int year, int month, int day, int hour, int minute, int second = 0, const QTimeZone &zone = kUtc)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), zone);
}

/// The date and time in `zone`, at the start of the minute.
inline QDateTime at(int year, int month, int day, int hour, int minute, const QTimeZone &zone)
{
    return at(year, month, day, hour, minute, 0, zone);
}

} // namespace TestClock
