#include "Zentrova/browser/DateTexts.h"

using namespace Qt::StringLiterals;

namespace {

enum class Unit { Year, Month, Week, Day, Hour, Minute, Second };

QString unitName(Unit unit)
{
    switch (unit) {
    case Unit::Year: return u"year"_s;
    case Unit::Month: return u"month"_s;
    case Unit::Week: return u"week"_s;
    case Unit::Day: return u"day"_s;
    case Unit::Hour: return u"hour"_s;
    case Unit::Minute: return u"minute"_s;
    case Unit::Second: return u"second"_s;
    }
    return {};
}

// Whole calendar units from `from` to `to` (from <= to), counted as a calendar counts them:
// whole years first, then months, then the rest in days, hours, minutes and seconds.
struct Difference {
    qint64 years = 0;
    qint64 months = 0;
    qint64 days = 0;
    qint64 seconds = 0;
};

Difference between(const QDateTime &from, const QDateTime &to)
{
    // Start from the count of calendar boundaries and step back while it overshoots, so dates
    // centuries apart cost no more than dates a minute apart.
    Difference difference;
    QDateTime cursor = from;
    difference.years = qMax(0, to.date().year() - from.date().year());
    while (difference.years > 0 && cursor.addYears(int(difference.years)) > to)
        --difference.years;
    cursor = cursor.addYears(int(difference.years));
    difference.months = qMax(0, (to.date().year() - cursor.date().year()) * 12 + to.date().month() - cursor.date().month());
    while (difference.months > 0 && cursor.addMonths(int(difference.months)) > to)
        --difference.months;
    cursor = cursor.addMonths(int(difference.months));
    difference.days = qMax<qint64>(0, cursor.date().daysTo(to.date()));
    while (difference.days > 0 && cursor.addDays(difference.days) > to)
        --difference.days;
    cursor = cursor.addDays(difference.days);
    difference.seconds = cursor.secsTo(to);
    return difference;
}

QString phrase(Unit unit, qint64 count, bool past)
{
    if (count == 1) {
        switch (unit) {
        case Unit::Year:
        case Unit::Month:
        case Unit::Week: return (past ? u"last "_s : u"next "_s) + unitName(unit);
        case Unit::Day: return past ? u"yesterday"_s : u"tomorrow"_s;
        default: break;
        }
    }
    const QString amount = QString::number(count) + u' ' + unitName(unit) + (count == 1 ? u""_s : u"s"_s);
    return past ? amount + u" ago"_s : u"in "_s + amount;
}

} // namespace

QString DateTexts::relative(const QDateTime &date, const QDateTime &now, const QTimeZone &zone)
{
    const QDateTime when = date.toTimeZone(zone);
    const QDateTime present = now.toTimeZone(zone);
    const bool past = when < present;
    const Difference difference = past ? between(when, present) : between(present, when);
    if (difference.years > 0)
        return phrase(Unit::Year, difference.years, past);
    if (difference.months > 0)
        return phrase(Unit::Month, difference.months, past);
    if (difference.days >= 7)
        return phrase(Unit::Week, difference.days / 7, past);
    if (difference.days > 0)
        return phrase(Unit::Day, difference.days, past);
    if (difference.seconds >= 3600)
        return phrase(Unit::Hour, difference.seconds / 3600, past);
    if (difference.seconds >= 60)
        return phrase(Unit::Minute, difference.seconds / 60, past);
    if (difference.seconds > 0)
        return phrase(Unit::Second, difference.seconds, past);
    return u"now"_s;
}

QStringList DateTexts::widestRelatives()
{
    // Digits are as wide as each other in the fonts the table uses, so the largest count of a
    // unit stands for all its others.
    const std::pair<Unit, qint64> largest[] = {{Unit::Second, 59}, {Unit::Minute, 59}, {Unit::Hour, 23}, {Unit::Day, 6},
                                               {Unit::Week, 4},    {Unit::Month, 11},  {Unit::Year, 99}};
    QStringList texts;
    for (const auto &[unit, count] : largest) {
        texts.append(phrase(unit, count, /*past=*/true));
        texts.append(phrase(unit, count, /*past=*/false));
    }
    return texts;
}

QString DateTexts::monthDayTime(const QDateTime &date, const QLocale &locale, const QTimeZone &zone)
{
    const QDateTime when = date.toTimeZone(zone);
    const QString day = locale.toString(when.date(), writesDayFirst(locale) ? u"d MMM"_s : u"MMM d"_s);
    return day + u", "_s + locale.toString(when.time(), shortTimeFormat(locale));
}

QString DateTexts::shortTimeFormat(const QLocale &locale)
{
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    QString kept;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u's') {
            // The seconds field goes with the separator before it ("HH:mm:ss" gives "HH:mm").
            while (!kept.isEmpty() && !kept.back().isLetter() && kept.back() != u'\'' && !kept.back().isSpace())
                kept.chop(1);
            while (i + 1 < format.size() && format[i + 1] == u's')
                ++i;
            continue;
        }
        kept.append(c);
    }
    return kept;
}

bool DateTexts::writesDayFirst(const QLocale &locale)
{
    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    return shortDate.indexOf(u'd') < shortDate.indexOf(u'M');
}
