/*
 * Runs the scheduler on a real event loop and checks the order and timing of its work, and that
 * work still pending is dropped when the scheduler is destroyed.
 */
#include "PellimoreAgent/QtScheduler.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(QtScheduler, runsWorkOnTheEventLoopInItsOrder)
{
    QtScheduler scheduler;
    QStringList order;
    QElapsedTimer clock;
    clock.start();
    qint64 delayedAt = -1;
    // Scheduled before the posted work yet expected after it, so the order cannot come from the
    // calls alone.
    scheduler.postAfter(50ms, [&] {
        order.append(u"delayed"_qs);
        delayedAt = clock.elapsed();
    });
    scheduler.post([&] { order.append(u"posted"_qs); });
    int ticks = 0;
    scheduler.repeat(20ms, [&] { ++ticks; });
    EXPECT_TRUE(order.isEmpty()); // nothing runs inside the call
    EXPECT_TRUE(QTest::qWaitFor([&] { return order.size() == 2 && ticks >= 3; }, 5000));
    EXPECT_EQ(order, (QStringList{u"posted"_qs, u"delayed"_qs}));
    // This bound relies on the precise timer: a coarse one may fire up to 5% early, here from 47.5
    // ms.
    EXPECT_GE(delayedAt, 50);
    const QDateTime now = scheduler.now();
    EXPECT_EQ(now.timeSpec(), Qt::UTC);
    EXPECT_LE(qAbs(now.msecsTo(QDateTime::currentDateTimeUtc())), 1000);
}

TEST(QtScheduler, workStillWaitingDiesWithTheScheduler)
{
    bool ran = false;
    {
        QtScheduler scheduler;
        scheduler.postAfter(10ms, [&] { ran = true; });
        scheduler.post([&] { ran = true; });
    }
    // Five times the 10 ms delay, with events processed meanwhile, so surviving work would have
    // set ran by now.
    QTest::qWait(50);
    EXPECT_FALSE(ran);
}
