#pragma once
/// The platform's login-item service for the background agent: its status, turning it on and off,
/// and showing the user where login items are kept. The model reads the status at every refresh
/// and maps it to AgentState. SystemLoginItemService is the real one (an XDG autostart entry and
/// launchctl on Linux); FakeLoginItemService (testing/) scripts answers and counts calls.
///
/// Example:
///     if (const auto error = services.loginItems->registerAgent())
///         notice = u"Couldn't turn the agent on: "_s + *error + ...;

#include <QString>

#include <optional>

class LoginItemService
{
public:
    virtual ~LoginItemService() = default;

    /// The service's status value: 0 not registered, 1 enabled, 2 requires approval, 3 not found.
    virtual int status() = 0;
    /// Registers the agent; the error's description on failure, nothing on success. GUI thread.
    virtual std::optional<QString> registerAgent() = 0;
    /// Unregisters the agent; the error's description on failure. May be called from a worker
    /// thread, as the platform completes it on a thread of its choosing.
    virtual std::optional<QString> unregisterAgent() = 0;
    /// Shows the place where the user manages login items. Nothing when it was shown; otherwise
    /// that place (a path or an address) which nothing on this desktop opened.
    virtual std::optional<QString> openSettings() = 0;

protected:
    LoginItemService() = default;
    LoginItemService(const LoginItemService &) = default;
    LoginItemService &operator=(const LoginItemService &) = default;
};
