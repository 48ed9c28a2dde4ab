#pragma once
/// One plist file found by a catalog scan: where it is, the folder it came from, its label, whose
/// job it is, and either the job read from it or the reason it could not be read.
///
/// Example:
///     for (const JobEntry &entry : Catalog::scan(folders, prefixes))
///         show(entry.label, entry.ownership.title(), entry.parseError.value_or(QString()));

#include "launchd/JobSource.h"
#include "launchd/LaunchJob.h"
#include "launchd/Ownership.h"

#include <QDateTime>
#include <QString>
#include <optional>

struct JobEntry
{
    QString path;        ///< the plist file's full path; identifies the entry
    JobSource source;    ///< the folder it was found in
    QString label;       ///< the job's Label, or the file name without ".plist" when it cannot be read
    Ownership ownership;
    std::optional<LaunchJob> job;       ///< absent when the file cannot be read or parsed
    std::optional<QString> parseError;  ///< why `job` is absent, for the user; absent with a job
    std::optional<QDateTime> modified;  ///< the file's modification time, when its attributes could be read

    bool operator==(const JobEntry &) const = default;

    /// Whether the folder it came from holds daemons.
    bool isDaemon() const { return source.isDaemon; }
    /// The last component of `path`.
    QString fileName() const;
};
