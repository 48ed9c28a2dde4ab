#pragma once
/// Starts a loaded job's program the way launchd would, for the launchctl stand-in: in a session
/// of its own, with standard input from the null device, standard output and error appended to
/// the job's StandardOutPath and StandardErrorPath (the null device when unset), in its
/// WorkingDirectory, with default signal handling. There is no launchd to watch the job, so a
/// small supervisor process of ours, detached from the caller (it holds none of the caller's
/// pipes), waits for it and records its exit status in the state.
///
/// The job's environment is the caller's (no daemon keeps one of its own here), then the plist's
/// EnvironmentVariables, then ZENTROVA_LAUNCHCTL and PELLIMORE_LAUNCHCTL_STATE naming this
/// stand-in and its state folder, so that a job which runs launchctl itself (the run wrapper of a
/// run-once task turns its own job off) reaches the same state.
///
/// Example:
///     const JobStarter::Started started = JobStarter::start(service, folder, selfPath);
///     if (started.pid) service.pid = *started.pid; else service.lastExit = JobStarter::notStartedStatus;

#include "platform/launchctl/LaunchdState.h"

#include <QString>
#include <optional>

namespace JobStarter {

/// The exit status launchd records for a job whose program it could not start (EX_CONFIG).
inline constexpr qint64 notStartedStatus = 78;

struct Started {
    std::optional<qint64> pid; ///< the job's process; nothing when it could not be started
    QString failure;           ///< why not, when it could not
};

/// Starts `service` and returns once its process exists (or could not be made). Once the job
/// ends, the supervisor takes the state lock in `stateFolder` and records the exit status, but
/// only while the service is still loaded with this process id, so a job booted out or started
/// again meanwhile is left alone. The caller may hold the state lock while calling this.
Started start(const LaunchdService &service, const QString &stateFolder, const QString &launchctlPath);

} // namespace JobStarter
