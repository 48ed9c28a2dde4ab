#pragma once
/// The one way the library runs launchctl: an argument list in, a CommandResult out. The system
/// implementation runs "/bin/launchctl" (SystemLaunchctl.h); the fake answers from a table and
/// records every call (FakeLaunchctl.h).
///
/// Example: launchctl.run({u"print"_s, u"system"_s}).output

#include "launchd/CommandResult.h"

#include <QStringList>

class Launchctl
{
public:
    virtual ~Launchctl() = default;

    /// Runs launchctl with `arguments`; never throws.
    virtual CommandResult run(const QStringList &arguments) = 0;

protected:
    Launchctl() = default;
    Launchctl(const Launchctl &) = default;
    Launchctl &operator=(const Launchctl &) = default;
};
