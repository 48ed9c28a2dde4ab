#include "launchd/NextRun.h"

#include <QDate>
#include <QTime>
#include <algorithm>

namespace {

constexpr qint64 secondsPerDay = 86400;

QDateTime utcFromSeconds(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

int offsetAt(const QTimeZone &zone, qint64 seconds)
{
    return zone.offsetFromUtc(utcFromSeconds(seconds));
}

// The field's one value when it is set (kept only when it lies in [0, limit)), else every value
// below the limit. A value outside the range leaves nothing, so the entry never fires.
QList<int> candidates(const std::optional<qint64> &field, int limit)
{
    QList<int> values;
    if (field) {
        if (*field >= 0 && *field < limit)
            values.append(int(*field));
        return values;
    }
    values.reserve(limit);
    for (int value = 0; value < limit; ++value)
        values.append(value);
    return values;
}

// Qt 6.4 cannot be told how to resolve a wall-clock reading that the clock skips or repeats, so it
// is settled here: a skipped reading becomes the moment the clock jumps (the next existing time),
// a repeated one its first occurrence. Gives seconds since the epoch.
std::optional<qint64> resolveWallClock(QDate day, int hour, int minute, const QTimeZone &zone)
{
    const qint64 wall = QDateTime(day, QTime(hour, minute), Qt::UTC).toSecsSinceEpoch();
    // Every offset this reading can have is in force within a day on either side of it.
    const int offsetBefore = offsetAt(zone, wall - secondsPerDay);
    const int offsetAfter = offsetAt(zone, wall + secondsPerDay);
    std::optional<qint64> first;
    for (const int offset : {offsetBefore, offsetAfter}) {
        const qint64 instant = wall - offset;
        if (offsetAt(zone, instant) == offset && (!first || instant < *first))
            first = instant;
    }
    if (first)
        return first;
    // No offset produces this reading: it lies in a gap, which begins after the reading taken with
    // the later (larger) offset.
    const QTimeZone::OffsetData jump = zone.nextTransition(utcFromSeconds(wall - std::max(offsetBefore, offsetAfter)));
    if (!jump.atUtc.isValid())
        return std::nullopt;
    return jump.atUtc.toSecsSinceEpoch();
}

bool dayMatches(const CalendarEntry &entry, QDate day)
{
    if (entry.month && *entry.month != day.month())
        return false;
    if (entry.day && *entry.day != day.day())
        return false;
    if (entry.weekday) {
        // launchd counts 0 and 7 as Sunday; Qt counts 1 = Monday ... 7 = Sunday. A negative weekday
        // is no day at all, even a multiple of 7.
        if (*entry.weekday < 0 || *entry.weekday % 7 != day.dayOfWeek() % 7)
            return false;
    }
    return true;
}

} // namespace

std::optional<QDateTime> NextRun::nextForEntry(const CalendarEntry &entry, const QDateTime &now, const QTimeZone &zone)
{
    if (!now.isValid() || !zone.isValid())
        return std::nullopt;
    const QList<int> hours = candidates(entry.hour, 24);
    const QList<int> minutes = candidates(entry.minute, 60);
    if (hours.isEmpty() || minutes.isEmpty())
        return std::nullopt; // walking the whole horizon would find nothing either
    const qint64 nowMSecs = now.toMSecsSinceEpoch();
    const QDate today = now.toTimeZone(zone).date();
    const qsizetype timesPerDay = hours.size() * minutes.size();

    for (int offset = 0; offset < searchHorizonDays; ++offset) {
        const QDate day = today.addDays(offset);
        if (!day.isValid())
            return std::nullopt;
        if (!dayMatches(entry, day))
            continue;
        const auto resolve = [&](qsizetype index) {
            return resolveWallClock(day, hours[index / minutes.size()], minutes[index % minutes.size()], zone);
        };
        const auto notLater = [&](qsizetype index) {
            const std::optional<qint64> instant = resolve(index);
            return !instant || *instant * 1000 <= nowMSecs;
        };
        // A day's candidates resolve to non-decreasing moments (a gap folds onto its end, a repeat
        // keeps its first pass), so the first one later than now is found by bisection rather
        // than by resolving up to 1,440 readings.
        // Only the day of now needs it: every later day's first candidate is later than now.
        qsizetype low = 0;
        qsizetype high = notLater(0) ? timesPerDay : 0;
        while (low < high) {
            const qsizetype middle = low + (high - low) / 2;
            if (notLater(middle))
                low = middle + 1;
            else
                high = middle;
        }
        if (low < timesPerDay) {
            if (const std::optional<qint64> instant = resolve(low))
                return QDateTime::fromSecsSinceEpoch(*instant, zone);
        }
    }
    return std::nullopt;
}

std::optional<QDateTime> NextRun::next(const QList<CalendarEntry> &entries, const QDateTime &now, const QTimeZone &zone)
{
    std::optional<QDateTime> earliest;
    for (const CalendarEntry &entry : entries) {
        const std::optional<QDateTime> run = nextForEntry(entry, now, zone);
        if (run && (!earliest || *run < *earliest))
            earliest = run;
    }
    return earliest;
}
