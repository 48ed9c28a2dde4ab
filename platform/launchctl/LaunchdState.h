#pragma once
/// What the launchctl stand-in keeps between its runs, in place of launchd's memory: the jobs
/// loaded into the user's domain, with what launchd would have read from each plist at load time,
/// their process and last exit, and the user's disabled overrides. The system domain is empty on
/// this machine, so nothing is kept for it.
///
/// Example:
///     LaunchdState state = LaunchdState::decode(bytes).value_or(LaunchdState());
///     state.disabled.insert(u"local.pellimore.backup"_s, true);
///     save(state.encode());
///
/// File format (JSON): {"version": 1, "disabled": {"<label>": true},
///     "services": {"<label>": {"plist": "...", "program": "...", "arguments": ["..."],
///     "workingDirectory": "...", "standardOutPath": "...", "standardErrorPath": "...",
///     "environment": {"NAME": "value"}, "exitTimeOut": 20, "abandonProcessGroup": true, "pid": 123,
///     "pidStart": 4567, "pidBoot": "<boot id>", "lastExit": 0, "runs": 1}}}, written compact;
///     optional members are left out when absent, "abandonProcessGroup" when false. Files written
///     before "pidStart" and "pidBoot" existed still read; their pids cannot be told from a later
///     process. Files written before "abandonProcessGroup" existed read as false, launchd's default.
///
/// Every entry must read back as it was written: labels are those `isUsableLabel` accepts, a
/// member may be left out but not be of another type, and no object holds a key twice. A file with
/// any other entry is damaged as a whole, so that no change drops what it could not read.

#include "launchd/LaunchJob.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

/// One job loaded into the user's domain.
struct LaunchdService {
    QString label;
    QString plist;                          ///< the file it was loaded from
    std::optional<QString> program;         ///< "Program"
    QStringList arguments;                  ///< "ProgramArguments"
    std::optional<QString> workingDirectory;
    std::optional<QString> standardOutPath;
    std::optional<QString> standardErrorPath;
    QMap<QString, QString> environment;     ///< "EnvironmentVariables"
    std::optional<qint64> exitTimeOut;      ///< "ExitTimeOut": seconds from SIGTERM to SIGKILL
    bool abandonProcessGroup = false;       ///< "AbandonProcessGroup": what the job leaves behind runs on
    std::optional<qint64> pid;              ///< the process last started, while it is believed to run
    std::optional<qint64> pidStart;         ///< that process's start time (ProcessIdentity)
    std::optional<QString> pidBoot;         ///< the boot that process belongs to
    std::optional<qint64> lastExit;         ///< exit code, or the negative of the ending signal
    qint64 runs = 0;                        ///< how many times it has been started since it was loaded

    /// What launchd takes from a plist when it loads it; the process facts start empty.
    static LaunchdService loaded(const LaunchJob &job, const QString &plistPath);

    /// The program to start: "Program", else the first of "ProgramArguments"; empty when neither.
    QString executable() const;
    /// The argument vector the program gets: "ProgramArguments", or just the program.
    QStringList argumentVector() const;
    /// Whether the recorded process still exists: one with its pid, start time and boot, running
    /// or ended and not yet reaped (its supervisor reaps it once it has stopped what the job left
    /// in its group and recorded the end), that could be a job (ProcessIdentity::couldBeJob),
    /// whoever asks: to the job itself it runs too. A process reaped since, never started, recorded
    /// without start time and boot, or that is not a job's is not running, whatever runs in a
    /// group with its pid as id.
    bool isRunning() const;
    /// Forgets the recorded process.
    void forgetProcess();

    bool operator==(const LaunchdService &) const = default;
};

struct LaunchdState {
    QMap<QString, LaunchdService> services; ///< the user's domain, by label
    QMap<QString, bool> disabled;           ///< the user's overrides: true for disabled

    /// The state in `data`; nothing when it is not a JSON object (damaged or cut short), holds
    /// any entry that cannot be read or a key given twice (see above). A missing "services" or
    /// "disabled" is empty.
    static std::optional<LaunchdState> decode(const QByteArray &data);
    QByteArray encode() const;

    /// Forgets every process not recorded with `bootId` as its boot: after a restart the jobs stay
    /// loaded, as launchd loads them again at login, but none of them runs.
    void forgetProcessesNotOfBoot(const QString &bootId);

    /// Whether `label` may name a job here: the rule the run wrapper applies to its labels (not
    /// empty, no "/", not starting with ".", no control character), so that no label can break a
    /// line of `list` or of a log.
    static bool isUsableLabel(const QString &label);

    bool operator==(const LaunchdState &) const = default;
};
