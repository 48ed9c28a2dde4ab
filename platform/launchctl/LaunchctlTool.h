#pragma once
/// The launchctl stand-in: on systems without launchd it answers the subcommands this system uses
/// in launchctl's own output formats, so that the library's parsers read it unchanged, and keeps
/// the user's domain in a state file (LaunchdState) instead of a daemon. There is no launchd
/// here: nothing starts a job by its calendar, interval, watched paths or KeepAlive; a job runs
/// only when kickstarted or, with RunAtLoad, when bootstrapped. The system domain is empty: reads
/// of it answer as for an empty domain or an unknown service, and changes to it are refused as for
/// a user who is not root.
///
/// Subcommands (the user's domain is "gui/<uid>" of the calling user):
///     list                                  PID, Status and Label columns, tab-separated
///     print <domain> | <domain>/<label>     a domain's services block, or one service's facts
///     print-disabled <domain>               the disabled overrides
///     bootstrap <domain> <plist>...         loads plists (starting RunAtLoad jobs)
///     bootout <domain>/<label> | <domain> <plist>...   unloads, stopping a running job (JobStopper)
///     enable | disable <domain>/<label>     sets the override, loaded or not
///     kickstart <domain>/<label>            starts the job unless it runs already
/// Bad input is reported on standard error in launchctl's manner with a non-zero status (64 for a
/// bad command line, 113 for an unknown service, 112 for a domain that is not this user's, 1 for
/// changes to the system domain, launchctl's bootstrap codes for plists, 5 for a plist whose label
/// holds a control character, a "/" or a leading "." or that would make the state larger than it
/// may be) and changes nothing. No call waits for others longer than the context's lock wait in
/// all, however many locks it takes: past it the call fails with status 60 ("Operation timed
/// out") and says so. A job started (by kickstart, or with RunAtLoad by bootstrap) whose start
/// cannot be recorded in the state within that time, or at all, is stopped again and the call
/// fails the same way: status 60, or 5 with the reason. A job booted out is stopped for sure
/// (SIGTERM to its group, its grace, SIGKILL to the whole group, JobStopper) within the call's
/// time, and forgotten only once its group is gone; a job that cannot be stopped stays loaded and
/// bootout fails with status 5.
/// When a job's process ends, what it left running in its group is stopped the same way before
/// its end is recorded, unless its plist sets AbandonProcessGroup to true; until then the job
/// counts as running. Whether a job runs is the same for every caller, the job itself included:
/// a job that kickstarts its own label starts nothing, and a job that boots itself out (the run
/// wrapper of a run-once task, a job that reloads itself) is stopped as from outside. The stop is
/// carried out by a process of the stand-in's own outside the job's group (Detached), as the
/// launchctl the job ran ends with that group: nothing the job would run after it runs.
/// A call that changes the state makes sure the state can take what it will save before it
/// signals or starts anything (a folder that takes no new file, a full disk, the caller's
/// file-size limit, the state's own limit): otherwise it fails with status 5 and the reason, and
/// nothing is stopped or run. A state file that cannot be opened or read for the caller's own
/// reasons (no descriptor left, an I/O error) fails every call with status 5 and stays as it is.
/// Reading (list, print, print-disabled) writes nothing and needs no right to write, so it works
/// on a read-only state, where changes fail with status 5 and the reason.
///
/// The state lives in "state.json" in the folder named by the environment variable
/// PELLIMORE_LAUNCHCTL_STATE, else in "pellimore/launchd" under the user's state folder
/// ($XDG_STATE_HOME, else ~/.local/state). Tests point the variable at a temporary folder. A
/// change makes the folders missing on the way, private to the user; folders that exist keep
/// their mode. Only the user's own state is used (LockedState): with a folder or state file that
/// someone else owns or may write to, every call fails with status 5 and says why, and nothing
/// is run, signalled or written from it.
///
/// Example: LaunchctlTool::run({u"kickstart"_s, u"gui/1000/local.pellimore.backup"_s},
///                             {LaunchctlTool::defaultStateFolder(), ::getuid(), selfPath});

#include "platform/launchctl/LockedState.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>

namespace LaunchctlTool {

struct Reply {
    int status = 0;
    QByteArray out; ///< for standard output
    QByteArray err; ///< for standard error

    bool operator==(const Reply &) const = default;
};

struct Context {
    QString stateFolder;   ///< where the state file and its lock live
    uint uid = 0;          ///< the calling user: "gui/<uid>" is the one domain kept
    QString launchctlPath; ///< this program, handed to the jobs it starts
    /// How long a call may wait, in all, for others to let go of the state and of the starts.
    std::chrono::milliseconds lockWait = std::chrono::seconds(10);
    /// The largest state file read or written, by the call and by the jobs' supervisors.
    qint64 stateLimit = LockedState::stateLimit;
};

/// The state folder this user's calls share (see above).
QString defaultStateFolder();

/// Carries out one command line (the arguments after the program name).
Reply run(const QStringList &arguments, const Context &context);

} // namespace LaunchctlTool
