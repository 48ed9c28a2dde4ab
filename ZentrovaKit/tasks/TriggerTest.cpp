/*
 * Checks that a trigger's kind, stored name, title, agent event and summary agree with one
 * another. Tables drive the larger tests: one has a row per kind and also fixes the order of
 * allKinds(), the other pairs triggers with their exact phrases, including values out of range and
 * counts that overflow when turned into seconds. The remaining tests cover agent events and
 * equality.
 */
#include "tasks/Trigger.h"

#include <gtest/gtest.h>

#include <limits>

// A fixed home is passed to summary() so that the expected "~" paths do not depend on the account
// running the tests.
static const QString kHome = QStringLiteral("/Users/user");

TEST(Trigger, kindsNamesAndAgent)
{
    struct Case {
        Trigger trigger;
        Trigger::Kind kind;
        const char *name;
        const char *title;
        bool needsAgent;
    };
    // The rows must stay in the order of the enum, because their kinds are collected and compared
    // with allKinds() as a list.
    const Case cases[] = {
        {Trigger::daily(1, 2), Trigger::Kind::Daily, "daily", "Every day", false},
        {Trigger::weekly({1}, 1, 2), Trigger::Kind::Weekly, "weekly", "Every week", false},
        {Trigger::monthly(1, 1, 2), Trigger::Kind::Monthly, "monthly", "Every month", false},
        {Trigger::once(1, 1, 1, 2), Trigger::Kind::Once, "once", "Once", false},
        {Trigger::everyMinutes(5), Trigger::Kind::EveryMinutes, "everyMinutes", "Every few minutes", false},
        {Trigger::atLogin(), Trigger::Kind::AtLogin, "atLogin", "At login", false},
        {Trigger::folderChanges(QStringLiteral("/x")), Trigger::Kind::FolderChanges, "folderChanges",
         "When a folder changes", false},
        {Trigger::onWake(), Trigger::Kind::OnWake, "onWake", "When the Mac wakes", true},
        {Trigger::onNetworkChange(), Trigger::Kind::OnNetworkChange, "onNetworkChange", "When the network changes",
         true},
        {Trigger::whenIdle(5), Trigger::Kind::WhenIdle, "whenIdle", "When the Mac is idle", true},
        {Trigger::manual(), Trigger::Kind::Manual, "manual", "Only when I start it", false},
    };
    QList<Trigger::Kind> order;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        order.append(c.kind);
        EXPECT_EQ(c.trigger.kind(), c.kind);
        EXPECT_EQ(Trigger::kindName(c.kind), QString::fromUtf8(c.name));
        EXPECT_EQ(Trigger::kindFromName(QString::fromUtf8(c.name)), c.kind);
        EXPECT_EQ(Trigger::title(c.kind), QString::fromUtf8(c.title));
        EXPECT_EQ(Trigger::needsAgent(c.kind), c.needsAgent);
        // Ties the two separate definitions together: agentEvent() must give a value for exactly
        // the kinds that needsAgent() accepts.
        EXPECT_EQ(c.trigger.agentEvent().has_value(), c.needsAgent);
    }
    EXPECT_EQ(Trigger::allKinds(), order);
    // Near misses must not match: a capital first letter, no text, and a trailing blank.
    EXPECT_EQ(Trigger::kindFromName(u"OnWake"), std::nullopt);
    EXPECT_EQ(Trigger::kindFromName(u""), std::nullopt);
    EXPECT_EQ(Trigger::kindFromName(u"daily "), std::nullopt);
}

TEST(Trigger, agentEvent)
{
    EXPECT_EQ(Trigger::whenIdle(15).agentEvent(), (Trigger::AgentStart{AgentEvent::Idle, 15}));
    EXPECT_EQ(Trigger::onWake().agentEvent(), (Trigger::AgentStart{AgentEvent::Wake, std::nullopt}));
    EXPECT_EQ(Trigger::onNetworkChange().agentEvent(), (Trigger::AgentStart{AgentEvent::Network, std::nullopt}));
    EXPECT_EQ(Trigger::atLogin().agentEvent(), std::nullopt);
}

TEST(Trigger, equality)
{
    EXPECT_EQ(Trigger::weekly({1, 3}, 9, 0), Trigger::weekly({1, 3}, 9, 0));
    // Weekdays compare as a list, so the same days in another order are a different trigger.
    EXPECT_NE(Trigger::weekly({1, 3}, 9, 0), Trigger::weekly({3, 1}, 9, 0));
    // Both hold the number 5, but in different alternatives, which is enough to make them unequal.
    EXPECT_NE(Trigger::everyMinutes(5), Trigger::whenIdle(5));
    EXPECT_EQ(Trigger(), Trigger::manual());
}

TEST(Trigger, summary)
{
    // The extremes reach the branch where minutes times 60 does not fit in 64 bits. kMin must read
    // like an interval of 0, and kMax, which is a multiple of neither 1440 nor 60, stays in
    // minutes.
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    struct Case {
        Trigger trigger;
        const char *text;
    };
    // Weekday lists appear unsorted and with a repeat to show that the phrase does not depend on
    // either. The row for "/Users/username/x" checks that a folder whose name merely starts like
    // the home folder is not shortened, and the home folder itself is shown in full.
    const Case cases[] = {
        {Trigger::daily(7, 5), "Every day at 7:05 AM"},
        {Trigger::daily(0, 0), "Every day at 12:00 AM"},
        {Trigger::weekly({5, 1, 2, 3, 4}, 9, 0), "Every weekday at 9:00 AM"},
        {Trigger::weekly({0, 6}, 10, 30), "Every Saturday and Sunday at 10:30 AM"},
        {Trigger::weekly({3, 1, 1}, 18, 0), "Every Monday and Wednesday at 6:00 PM"},
        {Trigger::monthly(1, 8, 0), "On day 1 of every month at 8:00 AM"},
        {Trigger::once(3, 14, 15, 30), "Once, on March 14 at 3:30 PM"},
        {Trigger::once(13, 14, 15, 30), "Once, on month 13 14 at 3:30 PM"},
        {Trigger::everyMinutes(1), "Every minute"},
        {Trigger::everyMinutes(15), "Every 15 minutes"},
        {Trigger::everyMinutes(60), "Every hour"},
        {Trigger::everyMinutes(1440), "Every day (counted from when it was loaded)"},
        {Trigger::everyMinutes(0), "Never (the interval is 0)"},
        {Trigger::everyMinutes(kMin), "Never (the interval is 0)"},
        {Trigger::everyMinutes(kMax), "Every 9223372036854775807 minutes"},
        {Trigger::everyMinutes(kMax / 1440 * 1440), "Every 6405119470038038 days"},
        {Trigger::everyMinutes(kMax / 1440 * 1440 + 60), "Every 153722867280912913 hours"},
        {Trigger::folderChanges(QStringLiteral("/Users/user/Downloads")), "When ~/Downloads changes"},
        {Trigger::folderChanges(QStringLiteral("/Users/username/x")), "When /Users/username/x changes"},
        {Trigger::folderChanges(QStringLiteral("/Users/user")), "When /Users/user changes"},
        {Trigger::whenIdle(1), "When the Mac has been idle 1 minute"},
        {Trigger::whenIdle(30), "When the Mac has been idle 30 minutes"},
        {Trigger::atLogin(), "At login"},
        {Trigger::onWake(), "When the Mac wakes"},
        {Trigger::onNetworkChange(), "When the network changes"},
        {Trigger::manual(), "Only when started by hand"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The overload with an explicit home is used throughout; the one without it would bring in
        // the real home folder.
        EXPECT_EQ(c.trigger.summary(kHome), QString::fromUtf8(c.text));
    }
}
