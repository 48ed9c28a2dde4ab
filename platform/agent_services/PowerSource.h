#pragma once
/// The system's power messages, as the agent receives them: the system asks whether it may sleep,
/// says it will sleep, or says it has powered on again. The program uses the logind layer in
/// platform/agent_services; tests use a fake that sends messages by hand and records what was
/// allowed.
///
/// Example:
///     if (!power.start([&](quint32 type, quintptr argument) { agent.handlePower(type, argument); }))
///         ; // no power messages on this system: the agent runs without wake events
///     power.allowPowerChange(argument); // in answer to canSystemSleep or systemWillSleep

#include <QtGlobal>

#include <functional>

/// The message types, with the platform's values.
namespace PowerMessage {
inline constexpr quint32 canSystemSleep = 0xE0000270;
inline constexpr quint32 systemWillSleep = 0xE0000280;
inline constexpr quint32 systemWillPowerOn = 0xE0000320;
inline constexpr quint32 systemHasPoweredOn = 0xE0000300;
} // namespace PowerMessage

class PowerSource {
public:
    using Handler = std::function<void(quint32 type, quintptr argument)>;

    virtual ~PowerSource() = default;

    /// Starts delivering messages to `handler` on the calling thread's event loop, for as long as
    /// the source lives. False when the system delivers none; then the handler is never called.
    virtual bool start(Handler handler) = 0;

    /// Lets the sleep that the message with `argument` announced go ahead.
    virtual void allowPowerChange(quintptr argument) = 0;

protected:
    PowerSource() = default;
    PowerSource(const PowerSource &) = default;
    PowerSource &operator=(const PowerSource &) = default;
};
