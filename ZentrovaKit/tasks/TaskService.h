#pragma once
/// Every change the program makes to launchd and to its own files: saving a task as a launchd
/// agent (run wrapper, plist, agent rule, loading), turning a job on and off, starting it, making
/// a file it runs executable, deleting it after a backup copy, listing and restoring backups.
/// Operations are synchronous; every failure the user should see is thrown as a TaskError whose
/// text is shown unchanged. launchctl is only ever run through the Launchctl given.
///
/// Example: SystemLaunchctl launchctl;
///          TaskService service(ZentrovaPaths(QDir::homePath()), launchctl, ::getuid());
///          const QString plist = service.save(task, std::nullopt, /*load=*/true);

#include "launchd/JobEntry.h"
#include "launchd/Launchctl.h"
#include "launchd/PrintInfo.h"
#include "tasks/Backup.h"
#include "tasks/EventRules.h"
#include "tasks/TaskDefinition.h"
#include "tasks/ZentrovaPaths.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class TaskService final {
public:
    /// `launchctl` must outlive the service. The clock starts as the system clock.
    TaskService(ZentrovaPaths paths, Launchctl &launchctl, uint uid);
    TaskService(const TaskService &) = delete;
    TaskService &operator=(const TaskService &) = delete;

    const ZentrovaPaths &paths() const { return m_paths; }
    uint uid() const { return m_uid; }
    /// Replaces the clock; it is used only to name backups.
    void setNow(std::function<QDateTime()> now);
    /// The clock's current time (a bundle export dates itself with it).
    QDateTime now() const { return m_now(); }

    QString domain() const;                             ///< "gui/<uid>"
    QString serviceTarget(const QString &label) const;  ///< "gui/<uid>/<label>"
    QString wrapperPath() const;                        ///< support/bin/<wrapper name>
    QString historyFolder() const;                      ///< support/History

    /// The rules in "events.json"; a missing or damaged file gives version 1 without rules.
    EventRules rules() const;

    /// Throws unless the entry is the user's own job in the user's LaunchAgents folder.
    void requireOwned(const JobEntry &entry) const;

    /// Validates the task, installs the run wrapper, writes "<label>.plist" (replacing `existing`,
    /// whose plist is backed up first), keeps the task's agent rule in "events.json" and, when
    /// `load`, loads the job. Returns the plist's path. On failure, what was changed before the
    /// failing step stays as it is: before the plist is touched, nothing in launchd or the
    /// LaunchAgents folder has changed.
    QString save(const TaskDefinition &task, const std::optional<JobEntry> &existing, bool load);

    /// Turns the job on (enable, then bootstrap; "already" loaded counts as success) or off
    /// (disable, then bootout; never fails after the ownership check).
    void setEnabled(const JobEntry &entry, bool on);

    /// Starts the job now; throws when it isn't loaded or launchd refuses.
    void runNow(const JobEntry &entry);

    /// Adds execute permission for owner, group and others to the file at `path` (755 when its
    /// permissions cannot be told).
    void makeExecutable(const QString &path, const JobEntry &entry);

    /// Copies the plist into Backups, keeps its agent rule beside the copy (`Backup::rulePath`),
    /// unloads the job, removes the plist and drops its agent rule. When the copy or the kept rule
    /// cannot be written nothing is removed. Returns the backup's path.
    QString deleteJob(const JobEntry &entry);

    /// Copies the file at `path` into Backups as "<label> <yyyy-MM-dd HHmmss>.plist" (with "-2",
    /// "-3" ... when that name or its ".json" rule name is taken); "/" and NUL in the label become
    /// "_" so the copy stays in Backups.
    /// Absent when the folder or the copy fails; never throws.
    std::optional<QString> backup(const QString &path, const QString &label) const;

    /// The backups, newest first; equal dates keep the folder's listing order. Never fails.
    QList<Backup> backups() const;

    /// Copies the backup back into LaunchAgents, puts back its agent rule (the one kept beside the
    /// backup, else the one "events.json" still holds) and loads it.
    void restore(const Backup &backup);

    /// launchd's facts about the job ("system/<label>" for daemons); never fails.
    PrintInfo state(const JobEntry &entry) const;

private:
    ZentrovaPaths m_paths;
    Launchctl &m_launchctl;
    uint m_uid;
    std::function<QDateTime()> m_now;
};
