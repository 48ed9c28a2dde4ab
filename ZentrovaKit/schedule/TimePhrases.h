#pragma once
/// The schedule reader's stage for times of day ("7:30", "7pm", "at 7", "noon"), calendar
/// dates ("March 15th", "tomorrow", "next Friday"), days of the month written with digits
/// ("the 1st"), hour windows ("between 9 and 5") and weekdays ("weekdays", "Monday through
/// Friday", "every day"). Every phrase is recorded with SchedulePhrases::addPhrase, so its
/// tokens become used and an impossible date is noted.
///
/// Example:
///   ReadingState state = ReadingState::start(u"from 9 to 5 on weekdays"_s);
///   TimePhrases::read(state, QDateTime::currentDateTime(), QTimeZone::systemTimeZone());
///   // phrases: range(540, 1020, open) "from 9 to 5", days([1..5]) "weekdays"

#include <QDateTime>
#include <QTimeZone>

struct ReadingState;

namespace TimePhrases {

/// The five steps in order: the time and date walk, the morning and evening adjustment, the sort
/// by start, the hour-range pass and the day walk. The caller sorts by start again afterwards.
/// `now` and `zone` serve only "today", "tomorrow" and "next"/"this" + weekday.
void read(ReadingState &state, const QDateTime &now, const QTimeZone &zone);

/// Finds times and dates over the unused tokens, one token at a time. "today", "tomorrow",
/// "next Monday" are dates counted from `now`'s day in `zone` (the next such weekday is never
/// today); an invalid `now` gives January 1 for them rather than failing, and an invalid `zone`
/// leaves `now` in its own.
void walkTimesAndDates(ReadingState &state, const QDateTime &now, const QTimeZone &zone);

/// Settles times whose morning or evening is open when the sentence names only mornings
/// ("at 7 in the morning") or only evenings ("at 7 and 9 tonight").
void adjustMorningAndEvening(ReadingState &state);

/// Joins two neighbouring times with one connector between them into an hour window: "from 9
/// to 5", "between 9am and 5pm", "9-17". Expects the phrases sorted by start.
void joinHourRanges(ReadingState &state);

/// Finds everyday words ("daily", "every night"), weekday groups ("weekdays", "weekends") and
/// lists of weekdays ("mon and wed", "Monday through Friday", "fri - mon") over unused tokens.
void walkDays(ReadingState &state);

} // namespace TimePhrases
