#pragma once
/// Stops jobs for the launchctl stand-in the way launchd does when it unloads them: SIGTERM to
/// each job's whole process group, a grace for the job to end, then SIGKILL to what is left of
/// the group. A job counts as stopped only once no process of its group runs (ProcessIdentity::
/// groupRuns), so that no part of it runs on unseen beside a later start.
///
/// The grace is the plist's ExitTimeOut when that is shorter than `defaultGrace`, else
/// `defaultGrace` (an ExitTimeOut of 0 stands for no limit). The whole stop keeps
/// within the caller's deadline: SIGKILL comes early enough to leave `killWait` before it, and a
/// group that no signal of ours reaches (its processes are another user's) is given up at once.
///
/// Example:
///     const QList<bool> stopped = JobStopper::stop({{pid, service.exitTimeOut}}, deadline);
///     if (!stopped[0]) keepRecorded(service);

#include <QDeadlineTimer>
#include <QList>
#include <chrono>
#include <optional>

namespace JobStopper {

/// The longest a job is given between SIGTERM and SIGKILL.
inline constexpr std::chrono::seconds defaultGrace{5};
/// What is kept for the group to go after SIGKILL, at least.
inline constexpr std::chrono::seconds killWait{1};

/// One job to stop: the process group it leads, and its plist's ExitTimeOut in seconds.
struct Job {
    qint64 group = 0;
    std::optional<qint64> exitTimeOut;

    bool operator==(const Job &) const = default;
};

/// The time between SIGTERM and SIGKILL for a job with that ExitTimeOut, before the deadline
/// shortens it.
std::chrono::milliseconds grace(std::optional<qint64> exitTimeOut);

/// Stops every job at once (see above) and returns, for each in order, whether its group is gone.
/// Waits until each group has gone or could not be stopped, past `deadline` only while a group
/// killed late gets its `killWait`.
QList<bool> stop(const QList<Job> &jobs, QDeadlineTimer deadline);

} // namespace JobStopper
