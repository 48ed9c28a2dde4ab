#pragma once
/// One load of what the job list shows, replaced as a whole by every refresh: the plists found in
/// the job folders, what launchctl reports, the newest run record per label, the agent's rules and
/// the backups. Snapshot() is the empty value the model starts with.
///
/// Example: model.snapshot().entries.size()

#include "launchd/JobEntry.h"
#include "launchd/LaunchState.h"
#include "tasks/Backup.h"
#include "tasks/EventRules.h"
#include "tasks/RunRecord.h"

#include <QHash>
#include <QList>
#include <QString>

struct Snapshot {
    QList<JobEntry> entries;          ///< in the order of the scan (by label)
    LaunchState state;                ///< loaded jobs and disabled overrides of both domains
    QHash<QString, RunRecord> latest; ///< label → newest readable run record
    EventRules rules;                 ///< "events.json" as stored (version 1, no rules when empty)
    QList<Backup> backups;            ///< the Backups folder's plists, newest first

    bool operator==(const Snapshot &) const = default;
};
