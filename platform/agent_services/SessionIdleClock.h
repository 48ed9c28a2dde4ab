#pragma once
/// The user's idle time on Linux, asked of the desktop over the session bus: GNOME's
/// org.gnome.Mutter.IdleMonitor (GetIdletime), else the org.freedesktop.ScreenSaver service that
/// KDE and others offer (GetSessionIdleTime); both answer in milliseconds. Without a session bus,
/// or when neither service answers within half a second, the idle time is 0, so no idle rule
/// fires. Services are never started by the asking.
///
/// Example: SessionIdleClock clock; clock.idleSeconds();

#include "platform/agent_services/IdleClock.h"

#include <QDBusConnection>

class SessionIdleClock final : public IdleClock {
public:
    /// Asks on `bus`: the session bus unless a test hands in another.
    explicit SessionIdleClock(QDBusConnection bus = QDBusConnection::sessionBus());

    double idleSeconds() override;

private:
    QDBusConnection m_bus;
};
