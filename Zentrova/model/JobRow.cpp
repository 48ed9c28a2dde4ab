/*
 * Merges one job entry with the launchd state, event rule and newest run record held for its label
 * into a table row, then words the result and gives it sort keys. The row is filled in two steps,
 * the next run last, since it depends on whether the row is loaded and enabled. Within the first
 * step, status, schedule and name follow the lookups they are decided from.
 */
#include "Zentrova/model/JobRow.h"

#include "launchd/NextRun.h"
#include "launchd/PlistBuilder.h"
#include "launchd/Words.h"
#include "tasks/RunRecord.h"
#include "Zentrova/model/Snapshot.h"

#include <limits>

using namespace Qt::StringLiterals;

JobRow JobRow::make(const JobEntry &entry, const Snapshot &snapshot, const Context &context)
{
    JobRow row = makeWithoutNextRun(entry, snapshot, context.home);
    row.addNextRun(context.now, context.zone);
    return row;
}

void JobRow::addNextRun(const QDateTime &now, const QTimeZone &zone)
{
    // The else branch clears an earlier value, so calling this again on a row that is now off or
    // unloaded leaves no old time.
    if (loaded && enabled && entry.job && !entry.job->calendar.isEmpty())
        nextRun = NextRun::next(entry.job->calendar, now, zone);
    else
        nextRun = std::nullopt;
}

JobRow JobRow::makeWithoutNextRun(const JobEntry &entry, const Snapshot &snapshot, const QString &home)
{
    JobRow row;
    row.entry = entry;
    const QString &label = entry.label;
    const bool daemon = entry.isDaemon();
    const std::optional<EventRule> rule = snapshot.rules.rule(label);
    if (entry.job)
        row.task = PlistBuilder::task(*entry.job, rule);
    row.loaded = snapshot.state.loaded(label, daemon);
    const bool disabled = snapshot.state.isDisabled(label, daemon).value_or(entry.job && entry.job->disabled);
    row.enabled = !disabled;

    const auto latest = snapshot.latest.constFind(label);
    // Points into the snapshot instead of copying the record; null means no run is recorded for
    // the label.
    const RunRecord *newest = latest == snapshot.latest.constEnd() ? nullptr : &*latest;
    if (newest) {
        row.lastRun = newest->start;
        row.lastSkipped = newest->skipped;
        row.lastExit = newest->exitCode;
    }
    // Tests for a missing code, not a zero one: a recorded 0 stays even if launchd reports 1.
    if (!row.lastExit && row.loaded)
        row.lastExit = row.loaded->lastExit;

    // A process counts before the off switch, so a job that is turned off but still has a process
    // shows as Running.
    if (!entry.job)
        row.status = RowStatus::Broken;
    else if (row.loaded && row.loaded->pid)
        row.status = RowStatus::Running;
    else if (!row.loaded || disabled)
        row.status = disabled ? RowStatus::Off : RowStatus::NotLoaded;
    else if (row.lastExit && *row.lastExit != 0)
        row.status = RowStatus::Failed;
    else
        row.status = RowStatus::Ready;

    if (row.task)
        row.schedule = row.task->trigger.summary(home);
    else if (!entry.job)
        row.schedule = u"Can't read the plist"_s;
    else
        row.schedule = Words::when(*entry.job, daemon, rule, home);
    row.name = row.task ? row.task->name : label;
    return row;
}

QString JobRow::resultText() const
{
    // Comes first because a skipped run may carry an exit code too: a skip with exit 1 shows its
    // reason, not a failure.
    if (lastSkipped)
        return u"Skipped: "_s + *lastSkipped;
    if (!lastExit && !lastRun)
        return u"—"_s;
    // A run with no exit code, and no status from launchd, runs still or was stopped before its
    // end: the same words as the General tab's card for that run.
    if (!lastExit)
        return RunRecord::unfinishedOutcome(status == RowStatus::Running);
    return Words::exitStatus(lastExit);
}

double JobRow::lastRunSortKey() const
{
    // Dividing by 1000.0 keeps the milliseconds: 1714986000500 becomes 1714986000.5.
    return lastRun ? double(lastRun->toMSecsSinceEpoch()) / 1000.0 : 0.0;
}

double JobRow::nextRunSortKey() const
{
    return nextRun ? double(nextRun->toMSecsSinceEpoch()) / 1000.0 : std::numeric_limits<double>::max();
}
