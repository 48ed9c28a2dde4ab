/*
 * Tests the time window's arithmetic, its text form in both directions, its membership check and
 * its phrase. Each test builds its windows from literals and shares no state with the others.
 * Expected values are mostly minute counts, such as 570 for 9:30 and 1035 for 17:15, so a mistake
 * in the hour conversion shows up as a plain number.
 */
#include "tasks/HourWindow.h"

#include <gtest/gtest.h>

#include <limits>

TEST(HourWindow, constructors)
{
    EXPECT_EQ(HourWindow(9, 30, 17, 15), HourWindow(570, 1035));
    EXPECT_EQ(HourWindow(570, 1035).start, 570);
    EXPECT_EQ(HourWindow(570, 1035).end, 1035);
    // Hours far outside the day saturate instead of overflowing.
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    // Here the multiplication by 60 overflows, and the sign of the hours picks the end of the
    // range.
    EXPECT_EQ(HourWindow(kMax, 0, kMin, 0), HourWindow(kMax, kMin));
    // With zero hours nothing overflows: the extreme minutes pass through unchanged.
    EXPECT_EQ(HourWindow(0, kMax, 0, kMin), HourWindow(kMax, kMin));
    // Here the product fits and the addition overflows: 60 plus the maximum, and -60 plus the
    // minimum.
    EXPECT_EQ(HourWindow(1, kMax, -1, kMin), HourWindow(kMax, kMin));
}

TEST(HourWindow, wrapperArgument)
{
    EXPECT_EQ(HourWindow(9, 30, 17, 15).wrapperArgument(), u"0930-1715");
    EXPECT_EQ(HourWindow(22, 0, 6, 0).wrapperArgument(), u"2200-0600");
    EXPECT_EQ(HourWindow(0, 1439).wrapperArgument(), u"0000-2359");
    // Out-of-range windows never reach the wrapper, but still print without fault.
    EXPECT_FALSE(HourWindow(std::numeric_limits<qint64>::min(), -1).wrapperArgument().isEmpty());
}

TEST(HourWindow, fromWrapperArgument)
{
    struct Case {
        const char16_t *text;
        std::optional<HourWindow> window;
    };
    // The accepted rows cover skipped empty pieces and a leading plus. The refused ones each break
    // one rule: length, hour, minute, digits, number of pieces or ASCII. "0960" fails because its
    // last two digits reach 60, although 960 is below 2400.
    const Case cases[] = {
        {u"0930-1715", HourWindow(570, 1035)},
        {u"2200-0600", HourWindow(1320, 360)},
        {u"0930--1715", HourWindow(570, 1035)},
        {u"-0930-1715-", HourWindow(570, 1035)},
        {u"+930-1715", HourWindow(570, 1035)},
        {u"0000-2359", HourWindow(0, 1439)},
        {u"930-1715", std::nullopt},
        {u"2400-0100", std::nullopt},
        {u"0960-1000", std::nullopt},
        {u"09a0-1000", std::nullopt},
        {u"0930", std::nullopt},
        {u"0930-1715-1800", std::nullopt},
        {u"", std::nullopt},
        {u"-", std::nullopt},
        {u"++93-1000", std::nullopt},
        {u" 930-1000", std::nullopt},
        {u"\uFF10930-1000", std::nullopt}, // a full-width digit
        {u"\u0669\u0669\u0669\u0669-1000", std::nullopt}, // Arabic-Indic digits
        {u"0930-1715\n", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(QString::fromUtf16(c.text)));
        EXPECT_EQ(HourWindow::fromWrapperArgument(c.text), c.window);
    }
}

TEST(HourWindow, readsBackItsOwnArgument)
{
    // The pairs include the last minute of the day, a window over midnight ("2359-0000") and equal
    // ends, which must come back as 5 and 5 and not be taken for an empty window.
    for (const HourWindow &window : {HourWindow(0, 1), HourWindow(1439, 0), HourWindow(720, 721), HourWindow(5, 5)})
        EXPECT_EQ(HourWindow::fromWrapperArgument(window.wrapperArgument()), window);
}

TEST(HourWindow, contains)
{
    const HourWindow overnight(1320, 360);
    EXPECT_TRUE(overnight.contains(0));
    EXPECT_TRUE(overnight.contains(1320));
    // 359 is the last minute inside and 360 the first outside, since the end is exclusive on the
    // far side of midnight too.
    EXPECT_TRUE(overnight.contains(359));
    EXPECT_FALSE(overnight.contains(360));
    EXPECT_FALSE(overnight.contains(720));

    const HourWindow day(540, 1035);
    EXPECT_TRUE(day.contains(540));
    EXPECT_TRUE(day.contains(1034));
    EXPECT_FALSE(day.contains(1035));
    EXPECT_FALSE(day.contains(539));

    const HourWindow all(540, 540);
    // Equal ends are decided before the minute is looked at, so even a value far outside the day
    // is contained.
    for (const qint64 minute : {qint64(0), qint64(539), qint64(540), qint64(1439), std::numeric_limits<qint64>::min()})
        EXPECT_TRUE(all.contains(minute));
}

TEST(HourWindow, summary)
{
    EXPECT_EQ(HourWindow(540, 1035).summary(), u"between 9:00 AM and 5:15 PM");
    EXPECT_EQ(HourWindow(1320, 360).summary(), u"between 10:00 PM and 6:00 AM (overnight)");
    // Equal ends get no "(overnight)", because the end is not earlier than the start.
    EXPECT_EQ(HourWindow(60, 60).summary(), u"between 1:00 AM and 1:00 AM");
}
