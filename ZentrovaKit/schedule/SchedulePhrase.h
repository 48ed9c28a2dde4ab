#pragma once
/// One phrase that the schedule sentence reader recognised: the words as typed, what they mean
/// and which tokens they cover.
///
/// Example: in "every weekday at 7:30" the time phrase is
///   SchedulePhrase{u"7:30", SchedulePhrase::Time{7, 30, false}, 3, 4}.

#include "schedule/ScheduleCue.h"

#include <QList>
#include <QString>
#include <QtGlobal>
#include <type_traits>
#include <variant>

// The payloads of SchedulePhrase::Value. They stand outside SchedulePhrase, and are named inside
// it, because a nested struct with default member values is not yet default-constructible inside
// its enclosing class, which would leave the variant without a default.
namespace SchedulePhraseValues {

/// A time of day; `ampmKnown` is false when the sentence left morning or evening open ("at 7").
struct Time {
    int hour = 0;   // 0-23
    int minute = 0; // 0-59
    bool ampmKnown = false;
    bool operator==(const Time &) const = default;
};
/// Named weekdays, 0 = Sunday to 6 = Saturday, ascending, each once.
struct Days {
    QList<int> days;
    bool operator==(const Days &) const = default;
};
/// A day of the month.
struct MonthDay {
    int day = 0;
    bool operator==(const MonthDay &) const = default;
};
/// One calendar date without a year; it may name no real day ("June 31").
struct Date {
    int month = 0;
    int day = 0;
    bool operator==(const Date &) const = default;
};
/// A length of time; `every` is true for a repeat interval ("every 15 minutes").
struct Duration {
    qint64 minutes = 0;
    bool every = false;
    bool operator==(const Duration &) const = default;
};
/// An hour window, in minutes after midnight ("between 9 and 17" is 540 to 1020).
struct Range {
    int start = 0;
    int end = 0;
    bool ampmKnown = false;
    bool operator==(const Range &) const = default;
};
/// An event word ("at login").
struct Cue {
    ScheduleCue cue = ScheduleCue::Login;
    bool operator==(const Cue &) const = default;
};
/// "daily", "every day".
struct EveryDay {
    bool operator==(const EveryDay &) const = default;
};

} // namespace SchedulePhraseValues

struct SchedulePhrase {
    using Time = SchedulePhraseValues::Time;
    using Days = SchedulePhraseValues::Days;
    using MonthDay = SchedulePhraseValues::MonthDay;
    using Date = SchedulePhraseValues::Date;
    using Duration = SchedulePhraseValues::Duration;
    using Range = SchedulePhraseValues::Range;
    using Cue = SchedulePhraseValues::Cue;
    using EveryDay = SchedulePhraseValues::EveryDay;

    /// Equal when the same case holds equal payloads.
    using Value = std::variant<Time, Days, MonthDay, Date, Duration, Range, Cue, EveryDay>;

    /// The sentence as typed from the first token's start to the last token's end.
    QString text;
    Value value;
    /// Index of the first token, and one past the last token.
    qsizetype start = 0;
    qsizetype end = 0;

    bool operator==(const SchedulePhrase &) const = default;
};

// Lists of phrases need a default phrase (QList::value, resize).
static_assert(std::is_default_constructible_v<SchedulePhrase>);
