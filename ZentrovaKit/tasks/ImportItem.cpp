#include "tasks/ImportItem.h"

#include "text/Text.h"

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
        copy.label = item.copyLabel;
        copy.name += QStringLiteral(" (copy)");
        return copy;
    }
    case Choice::Skip:
        break;
    }
    return std::nullopt;
}
