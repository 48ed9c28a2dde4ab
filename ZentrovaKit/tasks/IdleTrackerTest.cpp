/*
 * Tests when an idle rule's label is handed out, held back and released again. Each test feeds a
 * tracker a series of idle times, and the order of those calls matters because the fired set
 * carries over from one to the next. The cases cover the threshold arithmetic, rules with
 * different thresholds, events other than idle, numbers that are not finite and a rule that
 * disappears for a while.
 */
#include "tasks/IdleTracker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Passing std::nullopt leaves the minutes absent, which selects the default of 10.
static EventRule idle(const char *label, std::optional<qint64> minutes)
{
    return EventRule{QString::fromUtf8(label), AgentEvent::Idle, minutes};
}

TEST(IdleTracker, thresholds)
{
    struct Case {
        std::optional<qint64> minutes;
        double below;
        double at;
    };
    // Absent minutes give 10 × 60 = 600 seconds. Zero, -5 and the smallest integer are raised to 1
    // before the multiplication, so they give 60 and cannot overflow.
    const Case cases[] = {
        {std::nullopt, 599.9, 600}, {0, 59.9, 60}, {1, 59.9, 60}, {-5, 59.9, 60}, {5, 299, 300},
        {std::numeric_limits<qint64>::min(), 59.9, 60},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.minutes ? *c.minutes : -1);
        // A new tracker for each case keeps a label fired in one from being held back in the next.
        IdleTracker tracker;
        const QList<EventRule> rules{idle("a", c.minutes)};
        EXPECT_EQ(tracker.due(rules, c.below), QStringList());
        EXPECT_EQ(tracker.due(rules, c.at), QStringList{QStringLiteral("a")});
    }
}

TEST(IdleTracker, firesOncePerIdlePeriod)
{
    IdleTracker tracker;
    const QList<EventRule> rules{idle("a", 1)};
    EXPECT_EQ(tracker.due(rules, 60), QStringList{QStringLiteral("a")});
    EXPECT_EQ(tracker.due(rules, 90), QStringList());
    EXPECT_EQ(tracker.due(rules, 3600), QStringList());
    EXPECT_EQ(tracker.due(rules, 59), QStringList()); // the user came back
    EXPECT_EQ(tracker.due(rules, 60), QStringList{QStringLiteral("a")});
}

TEST(IdleTracker, eachLabelIsResetByItsOwnThreshold)
{
    IdleTracker tracker;
    const QList<EventRule> rules{idle("five", 5), idle("ten", 10)};
    // 400 seconds are past the 300 of "five" but short of the 600 of "ten".
    EXPECT_EQ(tracker.due(rules, 400), QStringList{QStringLiteral("five")});
    EXPECT_EQ(tracker.due(rules, 700), QStringList{QStringLiteral("ten")});
    EXPECT_EQ(tracker.fired, (QSet<QString>{QStringLiteral("five"), QStringLiteral("ten")}));
    // Below ten minutes but above five: only "ten" may start again.
    EXPECT_EQ(tracker.due(rules, 400), QStringList());
    EXPECT_EQ(tracker.fired, QSet<QString>{QStringLiteral("five")});
    EXPECT_EQ(tracker.due(rules, 30), QStringList());
    EXPECT_TRUE(tracker.fired.isEmpty());
    EXPECT_EQ(tracker.due(rules, 700), (QStringList{QStringLiteral("five"), QStringLiteral("ten")}));
}

TEST(IdleTracker, otherEventsAndOddInputs)
{
    IdleTracker tracker;
    // The first two rules are passed over for their event, even though the wake rule has a minute
    // count. The third is an idle rule whose minutes × 60 overflow, so it has no threshold for any
    // idle time to reach, not even infinity.
    const QList<EventRule> rules{EventRule{QStringLiteral("w"), AgentEvent::Wake, 1},
                                 EventRule{QStringLiteral("n"), AgentEvent::Network, std::nullopt},
                                 idle("huge", std::numeric_limits<qint64>::max())};
    EXPECT_EQ(tracker.due(rules, 1e300), QStringList());
    EXPECT_EQ(tracker.due(rules, std::numeric_limits<double>::infinity()), QStringList());

    const QList<EventRule> one{idle("a", 1)};
    EXPECT_EQ(tracker.due(one, 60), QStringList{QStringLiteral("a")});
    EXPECT_EQ(tracker.due(one, std::nan("")), QStringList()); // not a number counts as below
    EXPECT_EQ(tracker.due(one, 60), QStringList{QStringLiteral("a")});
}

TEST(IdleTracker, aRemovedRuleKeepsItsLabelFired)
{
    IdleTracker tracker;
    EXPECT_EQ(tracker.due({idle("a", 1)}, 60), QStringList{QStringLiteral("a")});
    // Labels are released while their rule is visited, so an empty rule list leaves the set as it
    // was, even at an idle time of 0.
    EXPECT_EQ(tracker.due({}, 0), QStringList());
    EXPECT_TRUE(tracker.fired.contains(QStringLiteral("a")));
    // The rule comes back while the user is still idle: not started twice in one period.
    EXPECT_EQ(tracker.due({idle("a", 1)}, 120), QStringList());
}
