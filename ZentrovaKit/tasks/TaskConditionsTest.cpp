/*
 * Checks that each condition alone makes the set non-empty, and that the summary lines keep their
 * wording and order.
 */
#include "tasks/TaskConditions.h"

#include <gtest/gtest.h>

TEST(TaskConditions, isEmpty)
{
    EXPECT_TRUE(TaskConditions().isEmpty());
    EXPECT_FALSE((TaskConditions{true, false, std::nullopt, std::nullopt}).isEmpty());
    EXPECT_FALSE((TaskConditions{false, true, std::nullopt, std::nullopt}).isEmpty());
    // A present 0 counts as set, although TaskDefinition::problems() rejects it.
    EXPECT_FALSE((TaskConditions{false, false, 0, std::nullopt}).isEmpty());
    EXPECT_FALSE((TaskConditions{false, false, std::nullopt, HourWindow(0, 0)}).isEmpty());
}

TEST(TaskConditions, summary)
{
    EXPECT_EQ(TaskConditions().summary(), QStringList());
    // Window times are minutes since midnight: 1320 / 60 is 22:00 and 360 / 60 is 6:00. The end is
    // before the start, hence "(overnight)".
    EXPECT_EQ((TaskConditions{true, true, 1, HourWindow(1320, 360)}).summary(),
              (QStringList{QStringLiteral("Only on AC power"), QStringLiteral("Only when a network is reachable"),
                           QStringLiteral("Only when the Mac has been idle 1 minute"),
                           QStringLiteral("Only between 10:00 PM and 6:00 AM (overnight)")}));
    EXPECT_EQ((TaskConditions{false, false, 30, std::nullopt}).summary(),
              QStringList{QStringLiteral("Only when the Mac has been idle 30 minutes")});
    // 1035 is 17 * 60 + 15, so 5:15 PM.
    EXPECT_EQ((TaskConditions{false, true, std::nullopt, HourWindow(540, 1035)}).summary(),
              (QStringList{QStringLiteral("Only when a network is reachable"),
                           QStringLiteral("Only between 9:00 AM and 5:15 PM")}));
}
