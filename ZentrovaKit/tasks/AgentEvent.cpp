/*
 * Gives each agent event its stored name and its title, and turns a name back into an event by
 * searching the same list with the same names, so both directions stay in step.
 */
#include "tasks/AgentEvent.h"

#include "text/Text.h"

// An event left out here could not be found by agentEventFromName, which searches only this list.
QList<AgentEvent> allAgentEvents()
{
    return {AgentEvent::Wake, AgentEvent::Network, AgentEvent::Idle};
}

QString agentEventName(AgentEvent event)
{
    switch (event) {
    case AgentEvent::Wake:
        return QStringLiteral("wake");
    case AgentEvent::Network:
        return QStringLiteral("network");
    case AgentEvent::Idle:
        return QStringLiteral("idle");
    }
    // Reached only by a value outside the enum, such as one made by a cast.
    return {};
}

std::optional<AgentEvent> agentEventFromName(QStringView name)
{
    const QString canonical = Text::canonical(name.toString());
    for (const AgentEvent event : allAgentEvents()) {
        if (agentEventName(event) == canonical)
            return event;
    }
    return std::nullopt;
}

QString agentEventTitle(AgentEvent event)
{
    switch (event) {
    case AgentEvent::Wake:
        return QStringLiteral("When the Mac wakes");
    case AgentEvent::Network:
        return QStringLiteral("When the network changes");
    case AgentEvent::Idle:
        return QStringLiteral("When the Mac is idle");
    }
    return {};
}
