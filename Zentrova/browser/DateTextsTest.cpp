/*
 * Checks the date texts against fixed moments, locales and time zones, so the results don't depend
 * on the clock or zone of the machine. The relative texts are tested from a table of offsets and
 * then by a sweep over nearly a century each way, which also measures them in the application's
 * font. The short formats are compared for several locales.
 */
#include "Zentrova/browser/DateTexts.h"

#include <QApplication>
#include <QFontMetrics>
#include <QSet>

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

namespace {

// One offset from the fixed present and the text expected for it; a negative offset lies in the
// past.
struct RelativeCase {
    qint64 secondsFromNow;
    const char *text;
};

// Now is Monday 6 May 2024, 9:00 UTC.
constexpr RelativeCase kRelative[] = {
    {0, "now"},
    {-1, "1 second ago"},
    {-59, "59 seconds ago"},
    {-60, "1 minute ago"},
    {-3599, "59 minutes ago"},
    {-3 * 3600, "3 hours ago"},
    {-(24 * 3600 - 1), "23 hours ago"},
    {-24 * 3600, "yesterday"},
    {-6 * 24 * 3600, "6 days ago"},
    {-7 * 24 * 3600, "last week"},
    {-20 * 24 * 3600, "2 weeks ago"},
    {-31 * 24 * 3600, "last month"},       // 5 April
    {-400 * 24 * 3600, "last year"},
    {-3 * 366 * 24 * 3600, "3 years ago"},
    {90, "in 1 minute"},
    {2 * 3600, "in 2 hours"},
    {24 * 3600, "tomorrow"},
    {3 * 24 * 3600, "in 3 days"},
    {8 * 24 * 3600, "next week"},
    {62 * 24 * 3600, "in 2 months"},
};

} // namespace

TEST(DateTexts, relativeNamesTheLargestUnitOfTheDifference)
{
    // UTC has no daylight saving, so 24 * 3600 seconds are exactly one calendar day in the table's
    // offsets.
    const QTimeZone utc = QTimeZone::utc();
    const QDateTime now(QDate(2024, 5, 6), QTime(9, 0), utc);
    for (const RelativeCase &c : kRelative) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DateTexts::relative(now.addSecs(c.secondsFromNow), now, utc), QString::fromUtf8(c.text));
    }
    // Months count by the calendar: a month back is 6 April at 9:00, a minute later is not.
    EXPECT_EQ(DateTexts::relative(QDateTime(QDate(2024, 4, 6), QTime(9, 0), utc), now, utc), u"last month"_s);
    // The month would end at 9:01, one minute after now, so no whole month counts. What is left is
    // 29 whole days, and 29 / 7 gives 4 weeks.
    EXPECT_EQ(DateTexts::relative(QDateTime(QDate(2024, 4, 6), QTime(9, 1), utc), now, utc), u"4 weeks ago"_s);
    // A date thousands of years away is still named at once.
    EXPECT_EQ(DateTexts::relative(QDateTime(QDate(9000, 1, 1), QTime(0, 0), utc), now, utc), u"in 6975 years"_s);
}

TEST(DateTexts, monthDayTimeFollowsTheLocaleAndTheZone)
{
    const QDateTime date(QDate(2024, 3, 5), QTime(14, 30), QTimeZone::utc());
    // New York is five hours behind UTC on this date, before its daylight saving starts, so 14:30
    // becomes 9:30.
    const QTimeZone newYork("America/New_York");
    EXPECT_EQ(DateTexts::monthDayTime(date, QLocale(u"en_US"_s), newYork), u"Mar 5, 9:30 AM"_s);
    EXPECT_EQ(DateTexts::monthDayTime(date, QLocale(u"en_GB"_s), QTimeZone::utc()), u"5 Mar, 14:30"_s);
}

// A short time is hours and minutes in every locale, including the C locale, whose short format
// carries seconds ("23:45:07").
TEST(DateTexts, theShortTimeHasNoSeconds)
{
    // The seconds are not zero, so a seconds field left in the format would show up as "07".
    const QDateTime date(QDate(2024, 3, 5), QTime(23, 45, 7), QTimeZone::utc());
    struct Case {
        QLocale locale;
        // UTF-16 text, because the German month name has a letter outside ASCII.
        const char16_t *time;
        const char16_t *monthDayTime;
    };
    const Case cases[] = {
        {QLocale::c(), u"23:45", u"5 Mar, 23:45"},
        {QLocale(u"en_US"_s), u"11:45 PM", u"Mar 5, 11:45 PM"},
        {QLocale(u"de_DE"_s), u"23:45", u"5 März, 23:45"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        EXPECT_FALSE(DateTexts::shortTimeFormat(c.locale).contains(u's'));
        EXPECT_EQ(c.locale.toString(date.time(), DateTexts::shortTimeFormat(c.locale)), QString::fromUtf16(c.time));
        EXPECT_EQ(DateTexts::monthDayTime(date, c.locale, QTimeZone::utc()), QString::fromUtf16(c.monthDayTime));
    }
}

// The widest relative texts are texts relative() really gives, and none it gives for dates less
// than a century apart is wider than the widest of them.
TEST(DateTexts, widestRelativesBoundEveryRelativeTextWithinACentury)
{
    const QTimeZone utc = QTimeZone::utc();
    const QDateTime now(QDate(2024, 5, 6), QTime(9, 0), utc);
    const QStringList widest = DateTexts::widestRelatives();
    const QFontMetrics metrics(QApplication::font());
    int widestWidth = 0;
    for (const QString &text : widest)
        widestWidth = qMax(widestWidth, metrics.horizontalAdvance(text));

    QSet<QString> given;
    // Records each text as well as measuring it, so the last loop can tell whether the widest ones
    // really occur.
    const auto check = [&](const QDateTime &date) {
        const QString text = DateTexts::relative(date, now, utc);
        given.insert(text);
        EXPECT_LE(metrics.horizontalAdvance(text), widestWidth) << text.toStdString();
    };
    for (int sign : {-1, 1}) {
        // Steps by one second for the first two hours, to meet each count of seconds and minutes,
        // then by a minute up to two days, which is enough for the hours.
        for (qint64 seconds = 0; seconds <= 2 * 24 * 3600; seconds += seconds < 2 * 3600 ? 1 : 60)
            check(now.addSecs(sign * seconds));
        // Day steps up to 800 cover the days, weeks and months, and cross the change to years.
        for (qint64 days = 2; days <= 800; ++days)
            check(now.addDays(sign * days));
        for (int years = 2; years <= 99; ++years) {
            check(now.addYears(sign * years));
            // One day nearer to now than the full count, where the year count drops by one: two
            // years back less a day is "last year".
            check(now.addYears(sign * years).addDays(-sign));
        }
    }
    // Guards the other direction: a bound made of texts that never occur would make the column
    // wider than it needs to be.
    for (const QString &text : widest)
        EXPECT_TRUE(given.contains(text)) << text.toStdString();
}
