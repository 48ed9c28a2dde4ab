/*
 * Plans and carries out the import of task bundles. plan reads each bundle, compares its label
 * with the jobs, files and earlier items that hold it, and fills in a default choice, a free label
 * and warnings. The caller may then change each choice, and apply turns it into a task through
 * taskToImport and saves it with the task service. Time may pass between the two steps, so apply
 * relies on a new scan for a replacement and on the service's own refusal for other saves.
 * Failures are kept as text in the item or result, so one bad bundle does not stop the rest.
 */
#include "tasks/ImportItem.h"

#include "launchd/Brand.h"
#include "launchd/Catalog.h"
#include "launchd/Words.h"
#include "tasks/Files.h"
#include "tasks/TaskService.h"
#include "text/Text.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QUrl>

#include <algorithm>

QList<ImportItem::Choice> ImportItem::allChoices()
{
    return {Choice::Add, Choice::Copy, Choice::Replace, Choice::Skip};
}

QString ImportItem::choiceName(Choice choice)
{
    switch (choice) {
    case Choice::Add:
        return QStringLiteral("add");
    case Choice::Copy:
        return QStringLiteral("copy");
    case Choice::Replace:
        return QStringLiteral("replace");
    case Choice::Skip:
        return QStringLiteral("skip");
    }
    return {};
}

// Looks the text up through allChoices and choiceName, so a new choice has to be added to both
// before it can be read back.
std::optional<ImportItem::Choice> ImportItem::choiceFromName(QStringView name)
{
    const QString canonical = Text::canonical(name.toString());
    for (const Choice choice : allChoices()) {
        if (choiceName(choice) == canonical)
            return choice;
    }
    return std::nullopt;
}

size_t qHash(ImportItem::Choice choice, size_t seed) noexcept
{
    // Equal choices have equal names and so equal hashes, as QHash and QSet require.
    return qHash(ImportItem::choiceName(choice), seed);
}

QList<ImportItem::Choice> ImportItem::choices(const ImportItem &item)
{
    if (!item.bundle)
        return {Choice::Skip};
    if (!item.existing)
        return {Choice::Add, Choice::Skip};
    if (item.existing->isZentrova())
        return {Choice::Copy, Choice::Replace, Choice::Skip};
    return {Choice::Copy, Choice::Skip};
}

std::optional<TaskDefinition> ImportItem::taskToImport(const ImportItem &item)
{
    if (!item.bundle)
        return std::nullopt;
    switch (item.choice) {
    case Choice::Add:
    case Choice::Replace:
        return item.bundle->task;
    case Choice::Copy: {
        TaskDefinition copy = item.bundle->task;
        // The copy is a separate value: the bundle in the item keeps its own label and name, and a
        // later change of choice still starts from the original.
        copy.label = item.copyLabel;
        copy.name += QStringLiteral(" (copy)");
        return copy;
    }
    case Choice::Skip:
        break;
    }
    return std::nullopt;
}

// The plists of the user's LaunchAgents folder, the one folder an import writes to.
static QList<JobEntry> scanLaunchAgents(const QStringList &prefixes, const TaskService &service)
{
    JobSource source;
    source.url = QUrl::fromLocalFile(service.paths().launchAgents);
    source.place = JobSource::Place::User;
    source.isDaemon = false;
    return Catalog::scan({source}, prefixes);
}

// The text offers replacement for the program's own task alone, matching what choices() allows.
// The two owners that break out of the switch share the closing text.
static QString conflictWarning(const QString &label, Ownership existing)
{
    switch (existing.value) {
    case Ownership::Zentrova:
        return QStringLiteral("A ") + Brand::name() + QStringLiteral(" task called ") + label
            + QStringLiteral(" is already here. Import it as a copy, or replace that task (its plist is kept in Deleted (Backups)).");
    case Ownership::Mine:
        return label + QStringLiteral(" is already used by one of your own jobs, which ") + Brand::name()
            + QStringLiteral(" won't overwrite. Import it as a copy.");
    case Ownership::OtherApp:
    case Ownership::Apple:
        break;
    }
    return label + QStringLiteral(" is already used by another app's job, which ") + Brand::name()
        + QStringLiteral(" won't overwrite. Import it as a copy.");
}

// The paths the task needs on this Mac, in the order the review names them.
static QStringList neededPaths(const TaskDefinition &task)
{
    QStringList paths;
    if (const std::optional<QString> path = task.action.path())
        paths.append(*path);
    if (task.workingDirectory)
        paths.append(*task.workingDirectory);
    if (const auto *watched = std::get_if<Trigger::FolderChanges>(&task.trigger.value))
        paths.append(watched->path);
    return paths;
}

QList<ImportItem> ImportItem::plan(const QStringList &bundles, const QStringList &prefixes, const TaskService &service)
{
    const QString launchAgents = service.paths().launchAgents;
    QHash<QString, Ownership> owners;
    for (const JobEntry &entry : scanLaunchAgents(prefixes, service))
        owners.insert(entry.label, entry.ownership);
    // Starts with the labels read from inside the plists and grows by one label for each readable
    // bundle. A plist's file name can differ from its label, which is why isTaken asks about both.
    QSet<QString> taken(owners.keyBegin(), owners.keyEnd());
    // Any item under the name counts, a dangling link too: the task service would refuse to
    // write over it.
    const auto isTaken = [&](const QString &label) {
        return taken.contains(label) || Files::itemExists(launchAgents + QLatin1Char('/') + label + QStringLiteral(".plist"));
    };
    const QString home = QDir::homePath();

    QList<ImportItem> items;
    for (const QString &path : bundles) {
        ImportItem item;
        item.source = path;
        try {
            item.bundle = TaskBundle::read(path);
        } catch (const TaskError &error) {
            // The loop moves on before any label is reserved or the absent bundle is read, so an
            // unreadable bundle does not affect the items after it.
            item.error = error.description();
            item.choice = Choice::Skip;
            items.append(item);
            continue;
        }
        const TaskDefinition &task = item.bundle->task;
        if (isTaken(task.label)) {
            // Counts up from 2 until a label is free both as a label and as a file name. With "x"
            // and "x-2" taken, the result is "x-3".
            for (qint64 n = 2;; ++n) {
                const QString candidate = task.label + QLatin1Char('-') + QString::number(n);
                if (!isTaken(candidate)) {
                    item.copyLabel = candidate;
                    break;
                }
            }
            // A label held just by a file or an earlier item has no entry in owners. Counting it
            // as another app's keeps replace from being offered.
            item.existing = owners.value(task.label, Ownership::OtherApp);
            item.warnings.append(conflictWarning(task.label, *item.existing));
            item.choice = Choice::Copy;
        } else {
            item.copyLabel = task.label;
            item.choice = Choice::Add;
        }
        for (const QString &needed : neededPaths(task)) {
            // This follows links, so a dangling link counts as missing here, while isTaken counts
            // one as present.
            if (!QFileInfo::exists(needed))
                item.warnings.append(Words::tildePath(needed, home)
                                     + QStringLiteral(" isn't on this Mac; the task fails until it is."));
        }
        if (Trigger::needsAgent(task.trigger.kind()))
            item.warnings.append(QStringLiteral("“") + task.trigger.summary(home) + QStringLiteral("” is started by ")
                                 + Brand::agentName() + QStringLiteral(" (Agent & Settings)."));
        // Reserved after the item's own check, or the item would collide with itself. The
        // reservation is made for both branches and stays even if the user later skips the item.
        taken.insert(item.copyLabel);
        items.append(item);
    }
    return items;
}

QList<ImportResult> ImportItem::apply(const QList<ImportItem> &items, bool turnOn, const QStringList &prefixes,
                                      TaskService &service)
{
    QList<ImportResult> results;
    for (const ImportItem &item : items) {
        const std::optional<TaskDefinition> task = taskToImport(item);
        if (!task)
            continue;
        // The label is that of the saved task, so for a copy it is copyLabel and not the label in
        // the bundle.
        ImportResult result{task->label, std::nullopt};
        try {
            if (item.choice == Choice::Replace) {
                // The folder is read again: the task may have gone, or its label changed hands,
                // since the review was planned.
                const QList<JobEntry> entries = scanLaunchAgents(prefixes, service);
                const auto found = std::find_if(entries.begin(), entries.end(),
                                                 [&task](const JobEntry &entry) { return entry.label == task->label; });
                // The end check comes first, since there is no entry to ask for its ownership when
                // the label is gone.
                if (found == entries.end() || !found->ownership.isZentrova())
                    throw TaskError(task->label + QStringLiteral(" isn't a ") + Brand::name()
                                    + QStringLiteral(" task, so it wasn't replaced."));
                service.save(*task, *found, turnOn);
            } else {
                // Without an existing entry the save is meant for a free label. If the label was
                // taken after the plan, the service's error ends up in the result below.
                service.save(*task, std::nullopt, turnOn);
            }
        } catch (const TaskError &error) {
            result.error = error.description();
        }
        results.append(result);
    }
    return results;
}
