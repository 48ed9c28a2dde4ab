#pragma once
/// A process of the launchctl stand-in's own that does its work whatever becomes of the launchctl
/// that made it: in a session and process group of its own, so that no signal to the caller's
/// group reaches it; on none of the caller's descriptors but those it is told to hold, its
/// standard streams on the null device, so that a `$(launchctl …)` reading the caller's output to
/// its end is not kept waiting; and ended by no signal that a caller gone (SIGPIPE) or the
/// caller's limits on file size and processor time raise (a save those limits refuse fails
/// instead). A job's supervisor is one (JobStarter). The stop of a bootout is another: the job it
/// stops may be the very one that asked, and the launchctl it ran goes with the job's group.
///
/// Example:
///     const Detached::Outcome outcome = Detached::run([&] { return stopAndForget(); }, {startLock.descriptor()});
///     if (!outcome.notRun.isEmpty()) return failure(outcome.notRun);     // nothing was done
///     if (!outcome.answer) return failure("ended before it told");       // done in part, maybe

#include <QByteArray>
#include <QString>
#include <functional>
#include <initializer_list>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace Detached {

/// Makes the calling process, just forked, leave its caller: a session of its own, SIGCHLD at its
/// default (a caller that ignores it would have the system reap children unseen), SIGPIPE,
/// SIGXFSZ and SIGXCPU ignored, its standard streams on `null` (a descriptor on the null device,
/// opened by the caller before it forked, as one near its limit may have left none to spare) and
/// every other descriptor closed but `keep`. A descriptor of `keep` that sits where a standard
/// stream goes (a caller started with them closed) is moved, and its number updated. False, errno
/// set, when that cannot be done.
bool leaveCaller(int null, const std::vector<int *> &keep);

/// A process forked to leave this one, with a pipe to report to it. The null device for its
/// standard streams is opened before the fork: a caller near its descriptor limit may have none
/// to spare after.
struct Forked {
    pid_t pid = -1;  ///< 0 in the new process; -1 when none could be made
    int error = 0;   ///< why none could be made; nothing is left open then
    int report = -1; ///< in the new process, the pipe's end to write; in this one, the end to read
    int null = -1;   ///< in the new process, a descriptor on the null device for leaveCaller
};

/// Forks the process (see above).
Forked fork();

/// What became of the work given to `run`.
struct Outcome {
    std::optional<QByteArray> answer; ///< what the work returned, once it has
    /// Why the work was not run at all (no process, pipe or descriptor to be had): nothing was
    /// done. Empty when it ran; without an answer too, its process was ended before it told.
    QString notRun;

    bool operator==(const Outcome &) const = default;
};

/// Runs `work` in a process that has left this one (see above), holding the descriptors `hold`
/// (a lock, say, which it thus keeps held however this process ends), and waits for its answer;
/// the process ends once it has answered. `work` keeps within a time of its own: nothing else
/// bounds the wait.
Outcome run(const std::function<QByteArray()> &work, std::initializer_list<int> hold);

/// Writes all of `bytes` to `fd`, the pipe a caller reads a detached process's report from; a
/// caller that has gone makes it fail quietly.
void report(int fd, const QByteArray &bytes);

/// Everything read from `fd` until its writers have all closed it.
QByteArray readReport(int fd);

} // namespace Detached
