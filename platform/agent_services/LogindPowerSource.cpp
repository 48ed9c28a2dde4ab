/*
 * Turns logind's sleep signal into calls of the stored handler, which run on this object's thread
 * through Qt's slot delivery.
 */
#include "platform/agent_services/LogindPowerSource.h"

LogindPowerSource::LogindPowerSource(QDBusConnection bus) : m_bus(std::move(bus)) {}

bool LogindPowerSource::start(Handler handler)
{
    if (!m_bus.isConnected())
        return false;
    m_handler = std::move(handler);
    // The slot is found by its text at run time, so its name and bool parameter must stay in step
    // with prepareForSleep.
    return m_bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                         QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                         SLOT(prepareForSleep(bool)));
}

void LogindPowerSource::allowPowerChange(quintptr argument)
{
    Q_UNUSED(argument)
}

void LogindPowerSource::prepareForSleep(bool sleeping)
{
    if (m_handler)
        m_handler(sleeping ? PowerMessage::systemWillSleep : PowerMessage::systemHasPoweredOn, 0);
}
