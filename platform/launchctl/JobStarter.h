#pragma once
/// Starts a loaded job's program the way launchd would, for the launchctl stand-in: in a session
/// of its own, with standard input from the null device, standard output and error appended to
/// the job's StandardOutPath and StandardErrorPath (the null device when unset), in its
/// WorkingDirectory, with default signal handling. There is no launchd to watch the job, so a
/// small supervisor process of ours, detached from the caller (it holds none of the caller's
/// pipes or descriptors, its output least of all), records the start, waits for the job and
/// records its exit status in the state. The supervisor owns the job whatever its caller does: it
/// holds the caller's start lock on until the start is recorded (or undone), so a caller killed
/// meanwhile lets no other start or stop in, a report to a caller that has gone fails quietly,
/// and the caller's limits on file size and processor time raise no signal that ends it (a save
/// they refuse is a failed record). What the record needs it holds before the job starts: a
/// caller that left too few descriptors gets a start that fails with nothing run. As
/// launchd does, it first stops what the job left running in its process group (JobStopper, the
/// grace a bootout gives, always ending with SIGKILL), unless the plist sets AbandonProcessGroup
/// to true. The job's own process is reaped only after that and the record of its end, and only
/// under the start lock, which a bootout holds while it signals the group: until then it keeps
/// the group's id from being taken by another process, and the job counting as running.
///
/// The output files are opened without waiting and without following a link at the path itself:
/// a FIFO that nobody reads, a link, or a path that cannot be opened sends that output nowhere
/// (the null device), and the job runs all the same.
///
/// The job's environment is the caller's (no daemon keeps one of its own here), then the plist's
/// EnvironmentVariables, then ZENTROVA_LAUNCHCTL and PELLIMORE_LAUNCHCTL_STATE naming this
/// stand-in and its state folder, so that a job which runs launchctl itself (the run wrapper of a
/// run-once task turns its own job off) reaches the same state.
///
/// Example:
///     const FileLock starting(JobStarter::startLockPath(folder), FileLock::Kind::Exclusive, deadline);
///     const JobStarter::Started started
///         = JobStarter::start(service, folder, LockedState::stateLimit, selfPath, deadline, starting);
///     // the state now holds the new process, or notStartedStatus as the last exit, unless
///     // started.unrecorded says why not

#include "platform/launchctl/FileLock.h"
#include "platform/launchctl/LaunchdState.h"

#include <QDeadlineTimer>
#include <QString>
#include <QStringList>
#include <optional>

namespace JobStarter {

/// The exit status launchd records for a job whose program it could not start (EX_CONFIG).
inline constexpr qint64 notStartedStatus = 78;

struct Started {
    std::optional<qint64> pid; ///< the job's process; nothing when it could not be started or recorded
    QString failure;           ///< why the program could not be started, as recorded (notStartedStatus)
    /// Why the start is not in the state; empty when it is. Its record failed (a job started is
    /// then stopped again, which this says), no supervisor could be made, one ended unheard, or
    /// the descriptors it needed could not be had (nothing was run then, which this says).
    QString unrecorded;
    bool timedOut = false; ///< whether that is for another call holding the state until the deadline
};

/// Starts `service` and returns once its process exists and is recorded in the state in
/// `stateFolder` (one more run, its pid with start time and boot), or once it could not be made
/// (one more run, the last exit notStartedStatus). Taking the state lock for that waits until
/// `deadline` at most (the calling launchctl's own); a job that cannot be recorded is stopped
/// again (JobStopper, by the same deadline). Once the job ends and what it left in its group is
/// stopped, the supervisor records the exit status, but only while the service is still loaded
/// with this very process, so a job booted out or started again meanwhile is left alone. No state
/// file larger than `stateLimit` bytes is read or written. The caller must not hold the state
/// lock (the supervisor needs it), and must hold `startLock`, the start lock, so that no other
/// caller starts or boots out the same job meanwhile; the supervisor holds it too, through its
/// inherited descriptor, until the start is recorded or undone, so that the caller's end (a
/// Ctrl-C, a time limit, the stop of the group it runs in) does not let it go early.
Started start(const LaunchdService &service, const QString &stateFolder, qint64 stateLimit,
              const QString &launchctlPath, QDeadlineTimer deadline, const FileLock &startLock);

/// `state` as recording the starts of `labels` would leave it at the largest: one more run each,
/// with a process whose pid and start time take more digits than any can. A call makes sure a
/// save of it could be made (LockedState::checkSave) before it starts them, so that no job runs
/// whose start could not be recorded: its program would have done what it does all the same.
LaunchdState withStartsRecorded(LaunchdState state, const QStringList &labels);

/// The lock file beside the state in `stateFolder` that every start and stop of a job holds
/// (FileLock, exclusive) for its whole course, and a job's supervisor for reaping the job.
QString startLockPath(const QString &stateFolder);

} // namespace JobStarter
