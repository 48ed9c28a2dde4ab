#pragma once
/// The system events that the background agent watches for a task, and their stored names.
///
/// Example: agentEventFromName(u"idle") gives AgentEvent::Idle; agentEventName(AgentEvent::Wake)
/// gives "wake".

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

enum class AgentEvent { Wake, Network, Idle };

/// All events in their fixed order: wake, network, idle.
QList<AgentEvent> allAgentEvents();

/// The stored name: "wake", "network" or "idle".
QString agentEventName(AgentEvent event);

/// The event whose stored name equals the text exactly (case-sensitive), else nothing.
std::optional<AgentEvent> agentEventFromName(QStringView name);

/// The title the user reads: "When the Mac wakes", "When the network changes", "When the Mac is idle".
QString agentEventTitle(AgentEvent event);
