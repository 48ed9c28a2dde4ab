#pragma once
/// One row of the job table: a job entry with what a snapshot says about it (status, schedule,
/// last and next run, launchd's record). Rows are computed from the snapshot whenever they are
/// read and never stored, except the row held by a pending delete confirmation. Identified by the
/// entry's path.
///
/// Example:
///     const JobRow row = JobRow::make(entry, snapshot, {now, zone, home});
///     if (row.entry.ownership.isOwn() && row.enabled) offerRunNow(row);
///     row.resultText(); // "Finished OK", "Skipped: on battery", "—", ...

#include "launchd/JobEntry.h"
#include "launchd/LoadedJob.h"
#include "tasks/TaskDefinition.h"
#include "Zentrova/model/RowStatus.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <optional>

struct Snapshot;

struct JobRow {
    /// What a row needs besides the entry and the snapshot: the present moment and the user's time
    /// zone for the next run, and the home folder that schedules show as "~".
    struct Context {
        QDateTime now;
        QTimeZone zone;
        QString home;
    };

    JobEntry entry;
    QString name;                        ///< the task's name, else the label
    std::optional<TaskDefinition> task;  ///< when the job is one of the program's tasks
    RowStatus status = RowStatus::Ready;
    QString schedule;                    ///< when it runs, in words
    std::optional<QDateTime> lastRun;    ///< the newest run record's start
    std::optional<qint64> lastExit;      ///< the newest record's exit code, else launchd's
    std::optional<QDateTime> nextRun;    ///< only for a loaded, enabled, readable job
    bool enabled = true;                 ///< not turned off
    std::optional<LoadedJob> loaded;     ///< launchd's record, when loaded
    std::optional<QString> lastSkipped;  ///< why the newest run was skipped

    /// The row of `entry` in `snapshot`. launchd's tables of the system domain are used for a
    /// daemon folder, of the user's domain otherwise. A launchd override of "disabled" wins over
    /// the plist's own Disabled key; an unreadable plist counts as on. The status, first that
    /// holds: an unreadable plist is Broken; a process id is Running; not loaded or turned off is
    /// NotLoaded or Off; a last exit other than 0 is Failed; else Ready. The newest run record's
    /// exit code wins over launchd's last exit status; a record without one falls back to it.
    /// The next run is computed only for a loaded job that is on and readable, strictly after
    /// `context.now`. Never fails.
    static JobRow make(const JobEntry &entry, const Snapshot &snapshot, const Context &context);

    /// `make` without the next run, the dearest value, for rows that may yet be filtered out;
    /// addNextRun completes them.
    static JobRow makeWithoutNextRun(const JobEntry &entry, const Snapshot &snapshot, const QString &home);
    /// Sets `nextRun` as `make` does, from the row's entry, `loaded` and `enabled`.
    void addNextRun(const QDateTime &now, const QTimeZone &zone);

    /// The entry's path.
    const QString &id() const { return entry.path; }

    /// The status's raw value, 0 (broken) to 5 (ready).
    int statusRank() const { return int(status); }
    /// "Skipped: " and the reason when the last run was skipped; else "—" when there is neither a
    /// last exit nor a last run; else, for a last run without an exit code, "Running now" while
    /// the row runs and "Didn't finish" otherwise; else the words for the last exit.
    QString resultText() const;
    /// The last run in seconds since 1970; 0 without one.
    double lastRunSortKey() const;
    /// The next run in seconds since 1970; the greatest finite double without one, so that such
    /// rows sort after all others in ascending order.
    double nextRunSortKey() const;

    bool operator==(const JobRow &) const = default;
};
