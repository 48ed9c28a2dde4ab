/*
 * Turns import items and plain counts into the words, symbols and colours shown for them, holding
 * no state between calls. A caller first reduces the item list with a counting function and then
 * hands the number to the matching text function, so the counted texts never look at the items
 * themselves. Card looks and titles are worked out from one item at a time.
 */
#include "Zentrova/model/ImportReview.h"

#include "launchd/DateText.h"
#include "text/Text.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

QString ImportReview::title(qsizetype count)
{
    if (count == 1)
        return u"Import a Task"_s;
    return u"Import "_s + QString::number(count) + u" Tasks"_s;
}

QString ImportReview::subtitle()
{
    return u"Check what each one does. Nothing is added until you press Import, and an existing task is only "
           u"replaced if you choose Replace."_s;
}

qsizetype ImportReview::importableCount(const QList<ImportItem> &items)
{
    // Asks taskToImport instead of testing the bundle and the choice here, so the count follows
    // that one rule.
    return std::count_if(items.begin(), items.end(),
                         [](const ImportItem &item) { return ImportItem::taskToImport(item).has_value(); });
}

qsizetype ImportReview::replaceCount(const QList<ImportItem> &items)
{
    // Reads the choice alone and does not ask whether the item yields a task.
    return std::count_if(items.begin(), items.end(),
                         [](const ImportItem &item) { return item.choice == ImportItem::Choice::Replace; });
}

QString ImportReview::importButtonTitle(qsizetype importable)
{
    // Zero gives the bare word, where title(0) gives "Import 0 Tasks".
    if (importable <= 0)
        return u"Import"_s;
    return u"Import "_s + QString::number(importable) + (importable == 1 ? u" Task"_s : u" Tasks"_s);
}

ImportReview::CardLook ImportReview::cardLook(const ImportItem &item)
{
    if (item.error)
        return {u"xmark.octagon.fill"_s, Tint::Red, u"Can't import"_s};
    // The label check comes before the skip check, so a skipped item whose label is taken stays
    // orange with "Label in use".
    if (item.existing) {
        if (item.choice == ImportItem::Choice::Replace)
            return {u"exclamationmark.triangle.fill"_s, Tint::Red, u"Replaces a task"_s};
        return {u"exclamationmark.triangle.fill"_s, Tint::Orange, u"Label in use"_s};
    }
    if (item.choice == ImportItem::Choice::Skip)
        return {u"square.and.arrow.down"_s, Tint::Gray, u"Skipped"_s};
    return {u"square.and.arrow.down"_s, Tint::Green, u"New"_s};
}

QString ImportReview::cardTitle(const ImportItem &item)
{
    if (item.bundle)
        return Text::visibleControls(item.bundle->task.name);
    QString source = item.source;
    // QFileInfo::fileName() is empty for a path that ends in a slash, so "/a/b.x//" is cut to
    // "/a/b.x" first. The size test leaves a lone "/" as it is.
    while (source.size() > 1 && source.endsWith(u'/'))
        source.chop(1);
    return Text::visibleControls(QFileInfo(source).fileName());
}

QString ImportReview::choiceLabel(ImportItem::Choice choice, const QString &copyLabel)
{
    switch (choice) {
    case ImportItem::Choice::Add: return u"Add it"_s;
    case ImportItem::Choice::Copy: return u"Import as a copy ("_s + Text::visibleControls(copyLabel) + u")"_s;
    case ImportItem::Choice::Replace: return u"Replace the existing task"_s;
    case ImportItem::Choice::Skip: return u"Don't import"_s;
    }
    // Reached only by a value outside the enum; without a default label, compilers can warn when a
    // new choice has no case.
    return {};
}

QString ImportReview::replaceTitle(qsizetype replacing)
{
    return u"Replace "_s + QString::number(replacing) + u" existing task"_s + (replacing == 1 ? u""_s : u"s"_s) + u"?"_s;
}

QString ImportReview::replaceMessage(qsizetype replacing)
{
    const bool one = replacing == 1;
    // The "s" here ends the word "plist": 1 gives "plist is", 2 gives "plists are".
    return u"The current plist"_s + (one ? u" is"_s : u"s are"_s) + u" saved in Deleted (Backups) first, so you can restore "_s
        + (one ? u"it"_s : u"them"_s) + u"."_s;
}

QStringList ImportReview::conditionLines(const TaskDefinition &task)
{
    QStringList lines = task.conditions.summary();
    if (const std::optional<QString> retry = task.retry.summary())
        lines.append(*retry);
    return lines;
}

QString ImportReview::fromText(const TaskBundleInfo &info, const QLocale &locale, const QTimeZone &zone)
{
    // Only the sender's words: a date in some locales carries direction marks of its own.
    return Text::visibleControls(info.exportedBy) + u", exported "_s + DateText::abbreviatedWithShortTime(info.exported, locale, zone);
}
