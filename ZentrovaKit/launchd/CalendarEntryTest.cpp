/*
 * Checks both conversions of a calendar entry in each direction, the treatment of odd input, and
 * that an absent field is distinct from 0 in comparison and hashing.
 */
#include "launchd/CalendarEntry.h"

#include <QSet>
#include <gtest/gtest.h>

TEST(CalendarEntry, plistDictionaryHoldsOnlyPresentFields)
{
    const CalendarEntry entry{.minute = 30, .hour = 7, .weekday = 0};
    PlistDictionary expected;
    expected.insert(u"Minute"_qs, PlistValue::integer(30));
    expected.insert(u"Hour"_qs, PlistValue::integer(7));
    expected.insert(u"Weekday"_qs, PlistValue::integer(0));
    EXPECT_EQ(entry.plistDictionary(), expected);
    EXPECT_TRUE(CalendarEntry{}.plistDictionary().isEmpty());
    EXPECT_EQ(CalendarEntry::fromPlist(entry.plistDictionary()), entry);
}

TEST(CalendarEntry, fromPlistUsesTheNumberRule)
{
    PlistDictionary dictionary;
    dictionary.insert(u"Minute"_qs, PlistValue::real(59.9));
    dictionary.insert(u"Hour"_qs, PlistValue::boolean(true));
    dictionary.insert(u"Day"_qs, PlistValue(u"3"_qs));
    dictionary.insert(u"Weekday"_qs, PlistValue::integer(99));
    dictionary.insert(u"Month"_qs, PlistValue::real(std::numeric_limits<double>::infinity()));
    dictionary.insert(u"Second"_qs, PlistValue::integer(1));
    // 59.9 is cut to 59 and true counts as 1. The string "3" and infinity leave day and month
    // absent, 99 stays because no range is checked, and "Second" is ignored.
    EXPECT_EQ(CalendarEntry::fromPlist(dictionary), (CalendarEntry{.minute = 59, .hour = 1, .weekday = 99}));
}

TEST(CalendarEntry, jsonRoundTripAndAbsentFields)
{
    const CalendarEntry entry{.hour = 7, .day = 15, .month = -1};
    const QJsonObject json = entry.toJson();
    // QJsonObject returns its keys sorted, so "day" comes before "hour" here although the entry's
    // own order differs.
    EXPECT_EQ(json.keys(), (QStringList{u"day"_qs, u"hour"_qs, u"month"_qs}));
    EXPECT_EQ(CalendarEntry::fromJson(json), entry);

    QJsonObject odd;
    odd.insert(u"minute"_qs, u"5"_qs);
    odd.insert(u"hour"_qs, 7.5);
    odd.insert(u"day"_qs, 3.0);
    // The string "5" isn't converted and 7.5 isn't whole, so just the day remains.
    EXPECT_EQ(CalendarEntry::fromJson(odd), (CalendarEntry{.day = 3}));
}

TEST(CalendarEntry, absentDiffersFromEveryNumber)
{
    EXPECT_NE((CalendarEntry{.minute = 0}), CalendarEntry{});
    const QSet<CalendarEntry> entries{CalendarEntry{}, CalendarEntry{.minute = 0}, CalendarEntry{.hour = 0},
                                      CalendarEntry{.minute = 0}};
    // Four entries go in and the two with minute 0 are equal, which leaves three.
    EXPECT_EQ(entries.size(), 3);
}
