#include "tasks/Debouncer.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <cmath>

// Every moment is measured from one fixed start on a test clock.
static QDateTime at(double seconds)
{
    static const QDateTime start(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::utc());
    return start.addMSecs(qint64(std::llround(seconds * 1000)));
}

TEST(Debouncer, actsOnceAfterTheBurstIsQuiet)
{
    Debouncer debouncer(5);
    EXPECT_FALSE(debouncer.due(at(0)));
    debouncer.note(at(0));
    debouncer.note(at(3));
    EXPECT_EQ(debouncer.pendingSince, at(0));
    EXPECT_EQ(debouncer.last, at(3));
    EXPECT_FALSE(debouncer.due(at(5.5))); // the check after the first change
    EXPECT_FALSE(debouncer.due(at(7.9)));
    EXPECT_TRUE(debouncer.due(at(8)));
    EXPECT_EQ(debouncer.pendingSince, std::nullopt);
    EXPECT_EQ(debouncer.last, std::nullopt);
    EXPECT_FALSE(debouncer.due(at(8.5))); // the check after the second change
    EXPECT_FALSE(debouncer.due(at(9)));
}

TEST(Debouncer, aNewBurstStartsAgain)
{
    Debouncer debouncer(5);
    debouncer.note(at(0));
    EXPECT_TRUE(debouncer.due(at(5.5)));
    debouncer.note(at(20));
    EXPECT_EQ(debouncer.pendingSince, at(20));
    EXPECT_FALSE(debouncer.due(at(24.9)));
    debouncer.note(at(24.9)); // a change during the wait pushes the action back
    EXPECT_FALSE(debouncer.due(at(25.5)));
    EXPECT_EQ(debouncer.pendingSince, at(20));
    EXPECT_TRUE(debouncer.due(at(30.4)));
}

TEST(Debouncer, oddClocksNeverFire)
{
    Debouncer debouncer(5);
    debouncer.note(at(10));
    EXPECT_FALSE(debouncer.due(at(0)));        // a clock set back
    EXPECT_FALSE(debouncer.due(QDateTime()));  // no time at all
    EXPECT_TRUE(debouncer.due(at(15)));

    Debouncer never(std::nan(""));
    never.note(at(0));
    EXPECT_FALSE(never.due(at(1e6)));

    Debouncer immediate(0);
    immediate.note(at(0));
    EXPECT_TRUE(immediate.due(at(0)));
}
