#pragma once
/// One row of the job table: a job entry with what the current snapshot says about it. Rows are
/// computed from the snapshot whenever they are read and never stored, except the row held by a
/// pending delete confirmation. Identified by the entry's path.
///
/// Example: if (row.entry.ownership.isOwn() && row.enabled) offerRunNow(row);

#include "Zentrova/RowStatus.h"
#include "launchd/JobEntry.h"
#include "launchd/LoadedJob.h"
#include "tasks/TaskDefinition.h"

#include <QDateTime>
#include <QString>

#include <optional>

struct JobRow {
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

    /// The entry's path.
    const QString &id() const { return entry.path; }

    bool operator==(const JobRow &) const = default;
};
