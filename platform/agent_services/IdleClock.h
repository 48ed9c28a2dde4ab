#pragma once
/// How long the user has not touched keyboard or mouse. The program uses the session idle-time
/// layer in platform/agent_services; tests use a fake whose time they set.
///
/// Example: if (clock.idleSeconds() >= 600) ...

class IdleClock {
public:
    virtual ~IdleClock() = default;

    /// Seconds since the last user input; 0 when the system cannot tell.
    virtual double idleSeconds() = 0;

protected:
    IdleClock() = default;
    IdleClock(const IdleClock &) = default;
    IdleClock &operator=(const IdleClock &) = default;
};
