#pragma once
/// Dates and times written for people in their own locale, as the platform's date formatter
/// writes them (ICU, which Qt itself uses for collation); Qt 6.4 has no abbreviated date style.
///
/// Example:
///     DateText::abbreviatedWithShortTime(start, QLocale(QLocale::English, QLocale::UnitedStates),
///                                        QTimeZone::utc());  // "Jan 2, 2024, 3:04 PM"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

namespace DateText {

/// `moment` as the wall-clock time in `zone`, in `locale`'s abbreviated (medium) date style with
/// its short time style: "Jan 2, 2024, 3:04 PM" in US English (a narrow no-break space before
/// "PM"), "02.01.2024, 15:04" in German. The C locale writes as US English does. An invalid
/// moment gives the empty text.
QString abbreviatedWithShortTime(const QDateTime &moment, const QLocale &locale, const QTimeZone &zone);

} // namespace DateText
