/*
 * Asks two desktop services in turn and returns the first usable answer in seconds. A missing
 * service, a timeout or a reply that is no number moves on to the next, and 0 is left at the end.
 * Two timeouts can hold the caller for about a second.
 */
#include "platform/agent_services/SessionIdleClock.h"

#include <QDBusMessage>
#include <QDBusVariant>

#include <optional>

namespace {

// A slow desktop must not hold the agent, which asks on its only thread.
constexpr int answerLimitMilliseconds = 500;

std::optional<double> askMilliseconds(QDBusConnection &bus, const QString &service, const QString &path,
                                      const QString &interface, const QString &method)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setAutoStartService(false);
    const QDBusMessage reply = bus.call(call, QDBus::Block, answerLimitMilliseconds);
    // Timeouts and unknown services come back as error messages, not as exceptions.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    bool isNumber = false;
    const qulonglong milliseconds = reply.arguments().constFirst().toULongLong(&isNumber);
    if (!isNumber)
        return std::nullopt;
    // Despite the function's name the result is in seconds: 90500 gives 90.5.
    return double(milliseconds) / 1000.0;
}

} // namespace

SessionIdleClock::SessionIdleClock(QDBusConnection bus) : m_bus(std::move(bus)) {}

double SessionIdleClock::idleSeconds()
{
    if (!m_bus.isConnected())
        return 0;
    // An answer of 0 still fills the optional, so a user who is active now does not cause a second
    // question.
    if (const auto seconds = askMilliseconds(m_bus, QStringLiteral("org.gnome.Mutter.IdleMonitor"),
                                             QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"),
                                             QStringLiteral("org.gnome.Mutter.IdleMonitor"), QStringLiteral("GetIdletime")))
        return *seconds;
    if (const auto seconds = askMilliseconds(m_bus, QStringLiteral("org.freedesktop.ScreenSaver"),
                                             QStringLiteral("/org/freedesktop/ScreenSaver"),
                                             QStringLiteral("org.freedesktop.ScreenSaver"),
                                             QStringLiteral("GetSessionIdleTime")))
        return *seconds;
    return 0;
}
