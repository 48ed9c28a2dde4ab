/*
 * Checks the exact text DateText gives for one moment across several locales and time zones, and
 * for an invalid moment.
 */
#include "launchd/DateText.h"

#include <gtest/gtest.h>

TEST(DateText, abbreviatedDateWithShortTimeInTheUsersLocale)
{
    // The 59 seconds must be cut off, not rounded up: the text says 3:04, not 3:05.
    const QDateTime moment = QDateTime(QDate(2024, 1, 2), QTime(15, 4, 59), QTimeZone::utc());
    const QTimeZone utc = QTimeZone::utc();
    // U+202F has to match exactly; an ordinary space before PM would fail. Tokyo is nine hours
    // ahead, so 15:04 becomes 00:04 and the date moves to 3 January.
    const struct {
        QLocale locale;
        QTimeZone zone;
        QString text;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), utc, QStringLiteral("Jan 2, 2024, 3:04\u202FPM")},
        {QLocale(QLocale::German, QLocale::Germany), utc, QStringLiteral("02.01.2024, 15:04")},
        {QLocale(QLocale::French, QLocale::France), utc, QStringLiteral("2 janv. 2024, 15:04")},
        {QLocale::c(), utc, QStringLiteral("Jan 2, 2024, 3:04\u202FPM")},
        // The wall clock of the zone: New York is five hours behind in January.
        {QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone("America/New_York"),
         QStringLiteral("Jan 2, 2024, 10:04\u202FAM")},
        {QLocale(QLocale::German, QLocale::Germany), QTimeZone("Asia/Tokyo"), QStringLiteral("03.01.2024, 00:04")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString() + " " + c.zone.id().toStdString());
        EXPECT_EQ(DateText::abbreviatedWithShortTime(moment, c.locale, c.zone), c.text);
    }
    EXPECT_EQ(DateText::abbreviatedWithShortTime(QDateTime(), QLocale::c(), utc), QString());
}
