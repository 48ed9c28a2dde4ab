#pragma once
/// Runs launchctl through Shell::run, each call with a time limit (20 seconds, as the agent gives
/// its kickstarts): the system's "/bin/launchctl" on macOS, the stand-in program of this project
/// (platform/launchctl) everywhere else, found among the helper programs (HelperPrograms). A call
/// that outlasts the limit is stopped and gives Shell::run's answer for that (status 15 or 9, its
/// output so far and "Timed out after 20 s."), so a launchctl that hangs never holds its caller for
/// ever. Where the program does not exist, every call gives status -1 and the description of the
/// start error.
///
/// Example: SystemLaunchctl().run({u"list"_s})

#include "launchd/Launchctl.h"

#include <QString>

class SystemLaunchctl final : public Launchctl
{
public:
    /// The limit of each call, in seconds.
    static constexpr double defaultLimitSeconds = 20;

    /// The launchctl this build runs: "/bin/launchctl" on macOS, the stand-in elsewhere
    /// (HelperPrograms::path("launchctl")).
    static QString toolPath();

    /// Runs `program` with a limit of `limitSeconds` for each call.
    explicit SystemLaunchctl(QString program = toolPath(), double limitSeconds = defaultLimitSeconds);

    CommandResult run(const QStringList &arguments) override;

private:
    QString m_program;
    double m_limitSeconds;
};
