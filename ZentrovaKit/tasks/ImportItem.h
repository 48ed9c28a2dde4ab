#pragma once
/// The import review: one `ImportItem` per task bundle the user opened, saying what importing it
/// would do on this Mac (a label already taken, files missing here, a trigger that needs the
/// agent) and what the user chose to do with it; then the chosen tasks saved through the task
/// service. Everything shown comes from the bundle's task, which is rebuilt from its plist; the
/// descriptive texts of "Info.json", which the sender wrote, are never used.
///
/// Example:
///     QList<ImportItem> items = ImportItem::plan(paths, prefixes, service);
///     items[0].choice = ImportItem::Choice::Replace;       // one of ImportItem::choices(items[0])
///     const QList<ImportResult> results = ImportItem::apply(items, /*turnOn=*/true, prefixes, service);

#include "launchd/Ownership.h"
#include "tasks/ImportResult.h"
#include "tasks/TaskBundle.h"
#include "tasks/TaskDefinition.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

class TaskService;

struct ImportItem {
    /// What apply does with an item, in this order; stored and shown as "add", "copy", "replace",
    /// "skip".
    enum class Choice { Add, Copy, Replace, Skip };

    QString source;                  ///< the bundle's path as opened; identifies the item
    std::optional<TaskBundle> bundle; ///< absent when the bundle could not be read
    std::optional<QString> error;    ///< why it could not be read; only without a bundle
    std::optional<Ownership> existing; ///< whose job already uses the label here, if any
    QString copyLabel;               ///< the label of a copy: the task's own when that is free; "" without a bundle
    QStringList warnings;            ///< what the user should know first, in the plan's order
    Choice choice = Choice::Skip;    ///< what apply will do

    /// Every choice, in their fixed order.
    static QList<Choice> allChoices();
    /// "add", "copy", "replace" or "skip".
    static QString choiceName(Choice choice);
    /// The choice whose name equals the text exactly; nothing for any other text.
    static std::optional<Choice> choiceFromName(QStringView name);

    /// One item per bundle path, in the same order; never fails. The labels in use are those of the
    /// plists in the service's LaunchAgents folder (scanned with the user's label `prefixes`), any
    /// file named label + ".plist" there, and the labels that earlier items of the same call will
    /// use. A free label gives choice add; a taken one gives choice copy, the first free label of
    /// label + "-2", "-3" ... as `copyLabel`, the owner in `existing` (another app's when only a
    /// file or an earlier item has it) and a warning first. Then one warning per path the task
    /// needs that is not on this Mac (the action's app, file or script, the working folder, the
    /// watched folder; the home folder shown as "~"), then one when the background agent starts
    /// the task. An unreadable bundle gives its message in `error`, choice skip and nothing else.
    static QList<ImportItem> plan(const QStringList &bundles, const QStringList &prefixes, const TaskService &service);

    /// The choices offered: only skip without a bundle; add and skip for a free label; copy,
    /// replace and skip when one of the program's own tasks has the label; copy and skip when any
    /// other job has it.
    static QList<Choice> choices(const ImportItem &item);

    /// The task the item's choice would save: the bundle's task for add and replace; for copy the
    /// same under `copyLabel` with " (copy)" after its name; nothing for skip or without a bundle.
    static std::optional<TaskDefinition> taskToImport(const ImportItem &item);

    /// Saves the chosen tasks through `service`, one after the other in item order, and reports
    /// one result per item that has a bundle and is not skipped; a failed save does not stop the
    /// others. Replace saves over the plist with the task's label found by a fresh scan of the
    /// LaunchAgents folder (so the old plist is backed up first) only when that job is one of the
    /// program's own tasks; otherwise its result says "<label> isn't a Pellimore task, so it
    /// wasn't replaced." and nothing is saved. `turnOn` loads each saved task.
    static QList<ImportResult> apply(const QList<ImportItem> &items, bool turnOn, const QStringList &prefixes,
                                     TaskService &service);

    bool operator==(const ImportItem &) const = default;
};

/// By the choice's name, so a choice can key a QHash or QSet.
size_t qHash(ImportItem::Choice choice, size_t seed = 0) noexcept;
