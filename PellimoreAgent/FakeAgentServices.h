#pragma once
/// Fakes of the agent's system services for tests: power messages and network reports sent by
/// hand, an idle time set by hand, and a record of the sleeps allowed.
///
/// Example:
///     FakePowerSource power;
///     agent.start(); power.start(handler);
///     power.send(PowerMessage::canSystemSleep, 7);   // power.allowed is now {7}

#include "platform/agent_services/IdleClock.h"
#include "platform/agent_services/PathMonitor.h"
#include "platform/agent_services/PowerSource.h"

#include <QList>

class FakePowerSource final : public PowerSource {
public:
    bool available = true;   ///< what start() answers
    QList<quintptr> allowed; ///< every allowPowerChange argument, in order

    bool start(Handler handler) override
    {
        m_handler = std::move(handler);
        return available;
    }
    void allowPowerChange(quintptr argument) override { allowed.append(argument); }

    /// Delivers a message as the system would; nothing when not started or not available.
    void send(quint32 type, quintptr argument = 0)
    {
        if (available && m_handler)
            m_handler(type, argument);
    }

private:
    Handler m_handler;
};

class FakePathMonitor final : public PathMonitor {
public:
    bool started = false;

    void start(Handler handler) override
    {
        started = true;
        m_handler = std::move(handler);
    }
    /// Delivers one report as the monitor would.
    void report(bool satisfied)
    {
        if (m_handler)
            m_handler(satisfied);
    }

private:
    Handler m_handler;
};

class FakeIdleClock final : public IdleClock {
public:
    double seconds = 0;
    double idleSeconds() override { return seconds; }
};
