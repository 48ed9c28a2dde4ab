#pragma once
/// The task editor's When values as one plain value, shared by the editor and the describe box:
/// the trigger kind, the time of day, the weekdays, the day of the month, the date of a single
/// run, the interval and idle minutes, and the hour window of the conditions. The box writes a
/// schedule proposal into it with `applying`; the editor stores each value back into its field.
///
/// Equality is the editor's idea of "the same schedule", not the fields' raw values: of `time`,
/// `hoursFrom` and `hoursUntil` only the hour and minute count, `onceDate` counts to the minute,
/// and the hour window is compared only while `needHours` is on. Each date is read on its own
/// clock (its own time zone); the editor and `applying` make every date in the user's zone.
///
/// Example:
///     WhenFields when = editorValues();
///     const WhenFields next = when.applying(proposal, services.now(), services.timeZone);
///     next == when;   // false once the proposal changed anything that counts

#include "schedule/ScheduleProposal.h"
#include "tasks/Trigger.h"

#include <QDateTime>
#include <QTimeZone>
#include <optional>
#include <set>

struct WhenFields {
    Trigger::Kind trigger = Trigger::Kind::Daily;
    QDateTime time;                               ///< daily, weekly, monthly: only hour and minute count
    std::set<qint64> weekdays{1, 2, 3, 4, 5};     ///< weekly: 0 = Sunday ... 6 = Saturday
    qint64 monthDay = 1;                          ///< monthly
    QDateTime onceDate;                           ///< once: date and time of the one run
    qint64 minutes = 30;                          ///< every few minutes
    qint64 idleMinutes = 10;                      ///< when idle (the trigger, not the idle condition)
    bool needHours = false;                       ///< the condition "only between certain hours" is on
    QDateTime hoursFrom;                          ///< start of that window: only hour and minute count
    QDateTime hoursUntil;                         ///< end of that window: only hour and minute count

    /// Hour × 60 + minute of the date on its own clock; 0 for an invalid date.
    static qint64 minutesOfDay(const QDateTime &date);

    /// The wall-clock time `hour`:`minute` on the day (in `zone`) of the moment `day`, in `zone`.
    /// A time the clock skips that day becomes the next time that exists; a time it repeats, the
    /// first of the two. Nothing for an invalid `day` or when no such time exists (hour 24, say).
    static std::optional<QDateTime> onDayOf(const QDateTime &day, qint64 hour, qint64 minute, const QTimeZone &zone);

    /// These values with `proposal` written in, relative to `now` in `zone`: the trigger becomes the
    /// proposal's kind; a proposed hour and minute set `time` to that time on the day of `now`; the
    /// kind's own value (the weekdays, which may become empty, the day of the month, the next
    /// moment after `now` with the proposed month, day, hour and minute, the interval, the idle
    /// minutes) replaces the field's when the proposal has it; a proposed hour window turns
    /// `needHours` on with its two times on the day of `now`. Whatever the proposal leaves out keeps
    /// its value, and so does a date that cannot be computed. A time the clock skips that day
    /// becomes the next time that exists; a time it repeats, the first of the two.
    WhenFields applying(const ScheduleProposal &proposal, const QDateTime &now, const QTimeZone &zone) const;

    /// The same trigger, the same minute of the day of `time`, the same weekdays, day of the month,
    /// interval and idle minutes, `onceDate` in the same minute (two invalid dates are equal), and
    /// either `needHours` off in both or on in both with the same minute of the day of `hoursFrom`
    /// and of `hoursUntil`.
    bool operator==(const WhenFields &other) const;
};
