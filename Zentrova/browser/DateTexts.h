#pragma once
/// Dates as the job table shows them: a time relative to now in words ("yesterday",
/// "3 hours ago", "in 2 days") and a short date with its time ("Mar 5, 9:30 AM") in the user's
/// locale and time zone. Pure functions.
///
/// The relative words are English, like the rest of the application's own texts: Qt has no
/// relative-date formatter for other languages.
///
/// Example: DateTexts::relative(now.addSecs(-3 * 3600), now, zone) gives "3 hours ago".

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTimeZone>

namespace DateTexts {

/// `date` relative to `now`, both read in `zone`, by the largest calendar unit in which they
/// differ by at least one: years, months, weeks, days, hours, minutes, seconds. One unit back
/// or ahead has its own name for the four largest ("last year", "next month", "last week",
/// "yesterday", "tomorrow"); more is "N units ago" or "in N units"; the same second is "now".
QString relative(const QDateTime &date, const QDateTime &now, const QTimeZone &zone);

/// The widest texts relative() gives: for each unit its largest count before the next unit
/// takes over (59 seconds, 59 minutes, 23 hours, 6 days, 4 weeks, 11 months) and 99 years, back
/// and ahead. Whatever holds the widest of these in a font holds every text relative() gives for
/// dates less than a century apart, so a column can be made as wide as its texts need.
QStringList widestRelatives();

/// The abbreviated month, the day, and the time of day in `locale`'s short time format (no
/// seconds), read in
/// `zone`: "Mar 5, 9:30 AM" in US English; the day comes first where the locale writes it first
/// ("5 Mar, 09:30").
QString monthDayTime(const QDateTime &date, const QLocale &locale, const QTimeZone &zone);

/// `locale`'s short time format without seconds: some locales (the C locale's "HH:mm:ss") put
/// them in their short format, where a short time means hours and minutes.
QString shortTimeFormat(const QLocale &locale);

/// Whether `locale` writes the day before the month in its short date. Qt has no skeleton
/// formats, so formats of our own take the day's place from this.
bool writesDayFirst(const QLocale &locale);

} // namespace DateTexts
