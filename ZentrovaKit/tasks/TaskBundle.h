#pragma once
/// Task export bundles: a folder "<name>.pellimore" holding the task's launchd plist ("Task.plist")
/// and its description ("Info.json"), made to carry one task to another Mac. Bundles come from
/// other people, so reading one trusts nothing in it: each part is read within a size limit, and
/// the task is rebuilt from the plist alone.
///
/// Example:
///     const QString name = TaskBundle::suggestedFileName(task);      // "Back Up Photos.pellimore"
///     const TaskBundle bundle = TaskBundle::read(folder);              // throws TaskError
///     TaskBundle::write(task, wrapperPath, destination, u"Pellimore 1.4"_s, now, /*replacing=*/false);

#include "tasks/TaskBundleInfo.h"
#include "tasks/TaskDefinition.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

struct JobEntry;
class TaskService;

struct TaskBundle {
    TaskDefinition task; ///< rebuilt from "Task.plist"
    TaskBundleInfo info; ///< as read from "Info.json"

    /// "pellimore": the extension the writer insists on.
    static QString fileExtension();
    /// The extensions of files the application hands to the import review: the product's
    /// lower-case name, then each former one: {"pellimore", "zentrova"}.
    static const QStringList &acceptedExtensions();
    /// "Task.plist".
    static QString plistName();
    /// "Info.json".
    static QString infoName();
    /// The most bytes one part of a bundle may hold to be read.
    static constexpr qint64 partSizeLimit = 524288;
    /// The most characters of a proposed file name before its extension.
    static constexpr qsizetype fileNameLimit = 120;

    /// The file name a save panel proposes for the task: its name with every "/", ":", "\" and
    /// line break made "-", spaces and tabs trimmed at both ends, the label instead when nothing is
    /// left or the name begins with ".", cut to 120 characters, then ".pellimore".
    static QString suggestedFileName(const TaskDefinition &task);

    /// The bytes of the file `name` in the bundle `folder`. Throws a TaskError: "The bundle has no
    /// <name>." when nothing is there; "<name> is too big to be a Pellimore task." above 524,288
    /// bytes; "Couldn't read <name>." when it is no regular file (a folder, a pipe, a device, also
    /// through a link) or cannot be read.
    static QByteArray readPart(const QString &name, const QString &folder);

    /// Reads and checks the bundle `folder`; the task comes from "Task.plist" alone, with the agent
    /// event and idle minutes of "Info.json", whose texts for people are never used. Throws a
    /// TaskError, checking in this order: "It isn't a Pellimore task export (a .pellimore
    /// bundle)." (no folder); `readPart` of "Info.json"; "Info.json isn't a Pellimore task
    /// description." (undecodable or an unknown format); "It was exported by a newer version
    /// (<exportedBy>); update Pellimore to import it." (version above 1); `readPart` of
    /// "Task.plist"; "Task.plist can't be read: <parse error>"; "Task.plist isn't a task made in
    /// Pellimore, so it can't be imported."; "The task can't be imported: <problems>".
    static TaskBundle read(const QString &folder);

    /// Writes a bundle for `task` at `destination`, whose extension must be "pellimore". The
    /// bundle is built in a hidden folder beside the destination and moved in place of whatever is
    /// there only once it is complete; on failure that folder is removed and the destination is as
    /// it was. Throws a TaskError: "A task export ends in .pellimore."; "<name> already exists."
    /// when something is at the destination and `replacing` is false; "Couldn't export the task:
    /// <reason>" for a failure while writing.
    static void write(const TaskDefinition &task, const QString &wrapperPath, const QString &destination,
                      const QString &exportedBy, const QDateTime &exported, bool replacing);

    /// Exports the job of a catalog entry that is one of the program's own tasks: the task is read
    /// from its plist with its agent rule from "events.json" in the service's support folder, and
    /// written with `write`, naming this Mac's run wrapper and the service's clock's time. Throws a
    /// TaskError: "Only tasks made in Pellimore can be exported; for <label>, copy its plist from
    /// Finder." for any other job; otherwise as `write`.
    static void exportTask(const JobEntry &entry, const QString &destination, const QString &exportedBy,
                           bool replacing, const TaskService &service);

    bool operator==(const TaskBundle &) const = default;
};
