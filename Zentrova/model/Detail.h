#pragma once
/// The loaded detail of one job: its recent runs, the checks' findings, launchctl's facts about the
/// loaded service and the plist text. `id` is the job's plist path, which tells the detail view
/// whether the detail belongs to the row it shows.
///
/// Example: if (model.detail() && model.detail()->belongsTo(row)) show(*model.detail());

#include "checks/Finding.h"
#include "launchd/PrintInfo.h"
#include "tasks/RunRecord.h"
#include "Zentrova/model/JobRow.h"

#include <QList>
#include <QString>

#include <optional>

struct Detail {
    QString id;                  ///< the job entry's path
    QList<RunRecord> runs;       ///< newest first, at most 50
    QList<Finding> findings;     ///< problems first; never empty once loaded
    std::optional<PrintInfo> info; ///< only for a job the row shows as loaded
    QString plistText;           ///< the file's text, its XML form, or "Can't read this file."

    /// Whether this is the detail of `row`: its id equals the row's plist path. A view that finds
    /// it is not shows its no-detail form, so one job's detail is never shown for another.
    bool belongsTo(const JobRow &row) const { return id == row.entry.path; }

    bool operator==(const Detail &) const = default;
};
