#pragma once
/// What tells one process apart from a later one that got the same process id: its start time
/// (clock ticks after boot, from /proc/<pid>/stat) and the boot it belongs to (bootId). The
/// stand-in records both with every pid it keeps, because a pid alone outlives its process: after
/// the process ends, or after a restart, the same number may name a stranger's process.
///
/// Example:
///     const auto start = ProcessIdentity::startTime(pid);   // nothing once the process is gone
///     const bool same = start == recordedStart && ProcessIdentity::bootId() == recordedBoot;
///     if (same && ProcessIdentity::couldBeJob(pid)) stop(pid);

#include <QString>
#include <optional>

namespace ProcessIdentity {

/// The start time of process `pid` (field 22 of /proc/<pid>/stat); nothing when no such process
/// exists or its entry cannot be read.
std::optional<qint64> startTime(qint64 pid);

/// Whether any process of process group `group` still runs, as one look at /proc sees it: one
/// with a thread that has not ended (a zombie waiting for its parent to reap it has ended; a
/// process whose first thread ended while others run has not). /proc is listed again until a
/// listing holds no member not read before, and a process's threads likewise, but an entry that
/// is listed and gone by the time it is read counts for nothing: a member that moves to new pids
/// fast enough, or whose threads replace each other, can be missed. So a look only tells when a
/// group may be signalled early, never that it needs no signal (JobStopper). False for a group of
/// 1 or less, which no job leads.
bool groupRuns(qint64 group);

/// This boot's identity: its boot id, or where the system hides that (some containers mask it)
/// "btime <seconds>", the boot time /proc/stat gives, so that a boot id that cannot be read never
/// makes every process look as if it were of an earlier boot. Empty only when the system tells
/// neither now (no descriptor left, no /proc): the boot then cannot be told, and nothing may be
/// judged by it. The environment variable PELLIMORE_LAUNCHCTL_BOOT_ID names another file to read
/// the boot id from, so that a test can take it away.
QString bootId();

/// Whether process `pid`, a member of process group `group` (nothing when the process is gone),
/// may be a job the stand-in started. Each job is started as the leader of a group of its own and
/// stopped by signalling that whole group, so nothing else may pass for one: not a pid of 1 or
/// less (a signal to group -1 reaches every process the caller may signal), and not a process
/// that leads no group. It is the same for every caller, the job itself included.
bool couldBeJob(qint64 pid, std::optional<qint64> group);

/// The same for process `pid` as it is now.
bool couldBeJob(qint64 pid);

} // namespace ProcessIdentity
