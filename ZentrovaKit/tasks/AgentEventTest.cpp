/*
 * Checks names, titles and the lookup by name against one table, whose row order also serves as
 * the expected order of allAgentEvents.
 */
#include "tasks/AgentEvent.h"

#include <gtest/gtest.h>

TEST(AgentEvent, namesAndTitles)
{
    struct Case {
        AgentEvent event;
        const char *name;
        const char *title;
    };
    const Case cases[] = {
        {AgentEvent::Wake, "wake", "When the Mac wakes"},
        {AgentEvent::Network, "network", "When the network changes"},
        {AgentEvent::Idle, "idle", "When the Mac is idle"},
    };
    QList<AgentEvent> order;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        order.append(c.event);
        EXPECT_EQ(agentEventName(c.event), QString::fromUtf8(c.name));
        EXPECT_EQ(agentEventFromName(QString::fromUtf8(c.name)), c.event);
        EXPECT_EQ(agentEventTitle(c.event), QString::fromUtf8(c.title));
    }
    EXPECT_EQ(allAgentEvents(), order);
    // Near misses: a capital letter, a trailing blank, empty text and an unknown word must each
    // find no event.
    for (const char16_t *other : {u"Idle", u"idle ", u"", u"sleep"})
        EXPECT_EQ(agentEventFromName(other), std::nullopt);
}
