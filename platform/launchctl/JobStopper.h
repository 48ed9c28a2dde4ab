#pragma once
/// Stops jobs for the launchctl stand-in the way launchd does when it unloads them: SIGTERM to
/// each job's whole process group, a grace for the job to end, then SIGKILL to the whole group.
/// Every stop ends with that SIGKILL: a look at /proc (ProcessIdentity::groupRuns) that finds no
/// member running only brings it forward, since a look can miss a member that moves or whose
/// threads replace each other, and the kernel delivers a group's signal to every member at once,
/// forks under way included.
///
/// A group is signalled only while its id is surely still the job's: just before each signal the
/// group's leader, the job's own process, is confirmed to be the one recorded (its pid and start
/// time; the caller has confirmed the boot). While the leader exists, ended and not yet reaped
/// included, no other process can take that id. Once it has been reaped the stop is over, as its
/// supervisor reaps it only after stopping its group (JobStarter). The caller that reaps it must
/// not do so while another stops it: the supervisor reaps only under the start lock, which a
/// bootout holds throughout.
///
/// The grace is the plist's ExitTimeOut when that is shorter than `defaultGrace`, else
/// `defaultGrace` (an ExitTimeOut of 0 stands for no limit). The whole stop keeps within the
/// caller's deadline: SIGKILL comes early enough to leave `killWait` before it, and a group that
/// no signal of ours reaches (its processes are another user's) is given up at once.
///
/// Example:
///     const QList<bool> stopped = JobStopper::stop({{pid, service.pidStart, service.exitTimeOut}}, deadline);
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

/// One job to stop: the process group its own process leads, that process's start time as
/// recorded (ProcessIdentity::startTime; nothing matches no process), and its plist's
/// ExitTimeOut in seconds.
struct Job {
    qint64 group = 0;
    std::optional<qint64> leaderStart;
    std::optional<qint64> exitTimeOut;

    bool operator==(const Job &) const = default;
};

/// The time between SIGTERM and SIGKILL for a job with that ExitTimeOut, before the deadline
/// shortens it.
std::chrono::milliseconds grace(std::optional<qint64> exitTimeOut);

/// Stops every job at once (see above) and returns, for each in order, whether its group is gone:
/// true once SIGKILL has been sent and no member is seen running, or once its leader is no longer
/// the recorded process (nothing is signalled then); false when a member runs on that no signal of
/// ours reaches, or is still seen running `killWait` after SIGKILL. Waits until each group has
/// gone or could not be stopped, past `deadline` only while a group killed late gets its
/// `killWait`.
QList<bool> stop(const QList<Job> &jobs, QDeadlineTimer deadline);

} // namespace JobStopper
