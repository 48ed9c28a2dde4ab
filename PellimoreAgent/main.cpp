// PellimoreAgent: the background agent that starts the jobs of the rules in "events.json" on
// wake, network and idle events (see Agent.h). It takes no arguments and runs until it is stopped,
// or ends at once when another agent of the user runs.

#include "PellimoreAgent/Agent.h"
#include "PellimoreAgent/AgentInfo.h"
#include "PellimoreAgent/QtScheduler.h"
#include "platform/agent_services/LogindPowerSource.h"
#include "platform/agent_services/NetworkInformationMonitor.h"
#include "platform/agent_services/SessionIdleClock.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(AgentInfo::executableName());
    QCoreApplication::setApplicationVersion(AgentInfo::shortVersion());

    QtScheduler scheduler;
    LogindPowerSource power;
    NetworkInformationMonitor network;
    SessionIdleClock idle;
    Agent agent(ZentrovaPaths(QDir::homePath()), AgentServices{scheduler, power, network, idle, {}, {}, {}});
    // One agent per user: a second one ends at once, having said why. Its status is 0 all the same,
    // so that a launchd job kept alive after a failure is not restarted against the first, over and
    // over.
    if (const std::optional<QString> refusal = agent.claim()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(AgentInfo::executableName()), qPrintable(*refusal));
        return 0;
    }
    // Without power messages the agent still serves its network and idle rules; nothing says so.
    power.start([&agent](quint32 type, quintptr argument) { agent.handlePower(type, argument); });
    agent.start();
    return QCoreApplication::exec();
}
