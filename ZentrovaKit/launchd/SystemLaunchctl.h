#pragma once
/// Runs launchctl through Shell::run, without a time limit: the system's "/bin/launchctl" on
/// macOS, the stand-in program of this project (platform/launchctl) everywhere else; the build
/// decides which. Where the program does not exist, every call gives status -1 and the
/// description of the start error.
///
/// Example: SystemLaunchctl().run({u"list"_s})

#include "launchd/Launchctl.h"

#include <QString>

class SystemLaunchctl final : public Launchctl
{
public:
    /// The launchctl this build runs: "/bin/launchctl" on macOS, the stand-in elsewhere.
    static QString toolPath();

    CommandResult run(const QStringList &arguments) override;
};
