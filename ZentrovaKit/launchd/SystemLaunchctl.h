#pragma once
/// Runs the system's "/bin/launchctl" through Shell::run, without a time limit. Where the program
/// does not exist, every call gives status -1 and the description of the start error.
///
/// Example: SystemLaunchctl().run({u"list"_s})

#include "launchd/Launchctl.h"

class SystemLaunchctl final : public Launchctl
{
public:
    CommandResult run(const QStringList &arguments) override;
};
