#pragma once
/// Snapshots for the views' tests, built job by job without files or launchctl: the program's
/// tasks (real task plists read back, so rows get the task's name and schedule), the user's own
/// and other jobs with any plist keys, unreadable plists, launchd's record of each job, the newest
/// run of a label, and backups. realistic() is the browser a reviewer looks at: about forty jobs
/// across every ownership and status.
///
/// Example:
///     SnapshotBuilder jobs(fakes.home(), fakes.now);
///     jobs.task(u"Back Up Photos"_s, Trigger::daily(9, 30), {.loaded = true});
///     jobs.job(u"com.example.agent"_s, Ownership::OtherApp, SnapshotBuilder::sharedAgents(), {}, {.loaded = false});
///     model.setSnapshot(jobs.snapshot());

#include "launchd/JobSource.h"
#include "launchd/Ownership.h"
#include "tasks/TaskDefinition.h"
#include "tasks/Trigger.h"
#include "Zentrova/model/Snapshot.h"

#include <QDateTime>
#include <QString>

#include <optional>

class SnapshotBuilder final
{
public:
    /// What launchd says of a job: loaded without a process unless told otherwise. `disabled` is
    /// an override in launchctl's disabled list.
    struct Launchd {
        bool loaded = true;
        std::optional<qint64> pid;
        std::optional<qint64> lastExit;
        std::optional<bool> disabled;

        static Launchd running(qint64 pid);
        static Launchd exited(qint64 status);
        static Launchd turnedOff(bool loaded);
        static Launchd notLoaded();
    };
    /// The newest run of a label, `minutesAgo` before now, with its exit code or why it was skipped.
    struct Run {
        qint64 minutesAgo = 60;
        std::optional<qint64> exit = 0;
        std::optional<QString> skipped;

        static Run ended(qint64 minutesAgo, qint64 exit);
        static Run skippedFor(qint64 minutesAgo, const QString &reason);
    };

    SnapshotBuilder(QString home, QDateTime now);

    static JobSource sharedAgents();
    static JobSource sharedDaemons();
    static JobSource appleAgents();
    static JobSource appleDaemons();
    JobSource userAgents() const;

    /// A task made by the program, in the user's LaunchAgents, labelled from its name; returns
    /// the plist path.
    QString task(const QString &name, const Trigger &trigger, const Launchd &launchd, const std::optional<Run> &run = {});
    /// The program's task as given (its label, action, conditions, retries), in the user's
    /// LaunchAgents; returns the plist path.
    QString task(const TaskDefinition &definition, const Launchd &launchd, const std::optional<Run> &run = {});
    /// A job with `keys` (plist XML inside the root dictionary); returns the plist path.
    QString job(const QString &label, Ownership ownership, const JobSource &source, const QString &keys,
                const Launchd &launchd, const std::optional<Run> &run = {});
    /// A plist that cannot be read, in the user's LaunchAgents, counted as the user's own.
    QString broken(const QString &label);
    void backup(const QString &label, qint64 minutesAgo);

    Snapshot snapshot() const { return m_snapshot; }

    /// About forty jobs: the program's tasks in every status, the user's own jobs, other apps'
    /// agents and daemons, Apple's, one plist that cannot be read, a label far too long for its
    /// column, a label that looks like markup, and two backups.
    static Snapshot realistic(const QString &home, const QDateTime &now);

private:
    void record(const QString &label, const JobSource &source, const Launchd &launchd, const std::optional<Run> &run);

    QString m_home;
    QDateTime m_now;
    Snapshot m_snapshot;
};
