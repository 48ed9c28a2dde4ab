#pragma once
/// The texts and rules of the import review sheet, apart from its widgets: the counts that the
/// Import button follows, its title, each card's symbol, tint and tag, the labels of the choices,
/// the replace confirmation's texts and the rows a card shows. Pure. Every text a bundle brings
/// (its task's name, its file name, labels, the exporter's name) is joined in as
/// Text::visibleControls shows it, so that it cannot hide characters, reorder itself or break
/// its line.
///
/// Example:
///     const qsizetype importable = ImportReview::importableCount(items);   // items with a task to import
///     button->setText(ImportReview::importButtonTitle(importable));     // "Import 2 Tasks"
///     const ImportReview::CardLook look = ImportReview::cardLook(items[0]);  // "New", green

#include "tasks/ImportItem.h"
#include "tasks/TaskBundleInfo.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTimeZone>

namespace ImportReview {

/// "Import a Task" for exactly one item, else "Import <count> Tasks" (unreadable items count).
QString title(qsizetype count);
/// "Check what each one does. Nothing is added until you press Import, and an existing task is
/// only replaced if you choose Replace."
QString subtitle();

/// The items for which ImportItem::taskToImport gives a task: a bundle and a choice other than skip.
qsizetype importableCount(const QList<ImportItem> &items);
/// The items whose choice is replace.
qsizetype replaceCount(const QList<ImportItem> &items);

/// "Import <n> Task" (or "Tasks" when n is not 1) when n is above 0, else "Import".
QString importButtonTitle(qsizetype importable);

/// A card's colour, by name; the view picks the shade.
enum class Tint { Red, Orange, Gray, Green };

struct CardLook {
    QString symbol;
    Tint tint = Tint::Green;
    QString tag;
    bool operator==(const CardLook &) const = default;
};

/// The first that holds: an error gives "xmark.octagon.fill", red, "Can't import"; a label in use
/// with the choice replace "exclamationmark.triangle.fill", red, "Replaces a task"; a label in use
/// otherwise the same symbol, orange, "Label in use"; a free label with the choice skip
/// "square.and.arrow.down", gray, "Skipped"; else the same symbol, green, "New".
CardLook cardLook(const ImportItem &item);

/// The card's title: the bundle's task name, or for an item without a readable bundle the last
/// path component of its source (a trailing "/" ignored).
QString cardTitle(const ImportItem &item);

/// "Add it", "Import as a copy (<copy label>)", "Replace the existing task", "Don't import".
QString choiceLabel(ImportItem::Choice choice, const QString &copyLabel);

/// "Replace <n> existing task?" ("tasks" when n is not 1).
QString replaceTitle(qsizetype replacing);
/// "The current plist is saved in Deleted (Backups) first, so you can restore it." for one; "The
/// current plists are saved ... restore them." for more.
QString replaceMessage(qsizetype replacing);

/// The lines of the Conditions row: each line of the task's conditions summary, then its retry
/// summary when it has one. Empty when the row is not shown (no condition and no retry).
QStringList conditionLines(const TaskDefinition &task);

/// "<exported by>, exported <date and time>": the date in `locale`'s abbreviated date style with its
/// short time style, in `zone`.
QString fromText(const TaskBundleInfo &info, const QLocale &locale, const QTimeZone &zone);

} // namespace ImportReview
