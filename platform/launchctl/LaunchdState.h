#pragma once
/// What the launchctl stand-in keeps between its runs, in place of launchd's memory: the jobs
/// loaded into the user's domain, with what launchd would have read from each plist at load time,
/// their process and last exit, and the user's disabled overrides. The system domain is empty on
/// this machine, so nothing is kept for it.
///
/// Example:
///     LaunchdState state = LaunchdState::decode(bytes);   // never fails
///     state.disabled.insert(u"local.pellimore.backup"_s, true);
///     save(state.encode());
///
/// File format (JSON): {"version": 1, "disabled": {"<label>": true},
///     "services": {"<label>": {"plist": "...", "program": "...", "arguments": ["..."],
///     "workingDirectory": "...", "standardOutPath": "...", "standardErrorPath": "...",
///     "environment": {"NAME": "value"}, "pid": 123, "lastExit": 0, "runs": 1}}};
/// optional members are left out when absent.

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
    std::optional<qint64> pid;              ///< the process last started, while it is believed to run
    std::optional<qint64> lastExit;         ///< exit code, or the negative of the ending signal
    qint64 runs = 0;                        ///< how many times it has been started since it was loaded

    /// What launchd takes from a plist when it loads it; the process facts start empty.
    static LaunchdService loaded(const LaunchJob &job, const QString &plistPath);

    /// The program to start: "Program", else the first of "ProgramArguments"; empty when neither.
    QString executable() const;
    /// The argument vector the program gets: "ProgramArguments", or just the program.
    QStringList argumentVector() const;
    /// Whether the recorded process still exists (a process ended since, or never started, is not).
    bool isRunning() const;

    bool operator==(const LaunchdService &) const = default;
};

struct LaunchdState {
    QMap<QString, LaunchdService> services; ///< the user's domain, by label
    QMap<QString, bool> disabled;           ///< the user's overrides: true for disabled

    /// The state in `data`. Empty or damaged data gives the empty state; a damaged service entry
    /// is left out and the rest kept.
    static LaunchdState decode(const QByteArray &data);
    QByteArray encode() const;

    bool operator==(const LaunchdState &) const = default;
};
