#pragma once
/// The agent's power messages on Linux: logind's PrepareForSleep signal on the system bus.
/// PrepareForSleep(true) arrives as systemWillSleep and PrepareForSleep(false) as
/// systemHasPoweredOn; no can-sleep question exists here. Allowing a sleep does nothing, because
/// the agent takes no inhibitor lock, so logind never waits for it. Without a system bus, start()
/// answers false and the agent runs without wake events.
///
/// Example: LogindPowerSource power; power.start(handler);

#include "platform/agent_services/PowerSource.h"

#include <QDBusConnection>
#include <QObject>

class LogindPowerSource final : public QObject, public PowerSource {
    Q_OBJECT
public:
    /// Listens on `bus`: the system bus unless a test hands in another.
    explicit LogindPowerSource(QDBusConnection bus = QDBusConnection::systemBus());

    bool start(Handler handler) override;
    void allowPowerChange(quintptr argument) override;

private Q_SLOTS:
    void prepareForSleep(bool sleeping);

private:
    QDBusConnection m_bus;
    Handler m_handler;
};
