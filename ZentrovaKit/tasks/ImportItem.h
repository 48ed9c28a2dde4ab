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

    /// The choices offered: only skip without a bundle; add and skip for a free label; copy,
    /// replace and skip when one of the program's own tasks has the label; copy and skip when any
    /// other job has it.
    static QList<Choice> choices(const ImportItem &item);

    /// The task the item's choice would save: the bundle's task for add and replace; for copy the
    /// same under `copyLabel` with " (copy)" after its name; nothing for skip or without a bundle.
    static std::optional<TaskDefinition> taskToImport(const ImportItem &item);

    bool operator==(const ImportItem &) const = default;
};

/// By the choice's name, so a choice can key a QHash or QSet.
size_t qHash(ImportItem::Choice choice, size_t seed = 0) noexcept;
