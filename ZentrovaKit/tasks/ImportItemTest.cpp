#include "tasks/ImportItem.h"

#include <QSet>

#include <gtest/gtest.h>

using Choice = ImportItem::Choice;

namespace {

TaskBundle bundleOf(const QString &label, const QString &name)
{
    TaskBundle bundle;
    bundle.task.label = label;
    bundle.task.name = name;
    bundle.task.trigger = Trigger::daily(9, 0);
    bundle.task.action = TaskAction::command(QStringLiteral("ls"));
    return bundle;
}

} // namespace

TEST(ImportItemChoice, namesAndOrder)
{
    EXPECT_EQ(ImportItem::allChoices(), (QList<Choice>{Choice::Add, Choice::Copy, Choice::Replace, Choice::Skip}));
    const char *names[] = {"add", "copy", "replace", "skip"};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(names[k]);
        const Choice choice = ImportItem::allChoices()[k];
        EXPECT_EQ(ImportItem::choiceName(choice), QString::fromUtf8(names[k]));
        EXPECT_EQ(ImportItem::choiceFromName(QString::fromUtf8(names[k])), choice);
    }
    for (const char *other : {"Add", "", " skip", "skipped", "remove"}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(ImportItem::choiceFromName(QString::fromUtf8(other)), std::nullopt);
    }
    const QSet<Choice> set{Choice::Add, Choice::Copy, Choice::Add};
    EXPECT_EQ(set.size(), 2);
}

TEST(ImportItem, choicesFollowWhoHasTheLabel)
{
    ImportItem unreadable;
    unreadable.error = QStringLiteral("The bundle has no Info.json.");
    EXPECT_EQ(ImportItem::choices(unreadable), QList<Choice>{Choice::Skip});

    ImportItem item;
    item.bundle = bundleOf(QStringLiteral("local.a"), QStringLiteral("A"));
    EXPECT_EQ(ImportItem::choices(item), (QList<Choice>{Choice::Add, Choice::Skip}));

    const struct {
        Ownership existing;
        QList<Choice> choices;
    } cases[] = {
        {Ownership::Zentrova, {Choice::Copy, Choice::Replace, Choice::Skip}},
        {Ownership::Mine, {Choice::Copy, Choice::Skip}},
        {Ownership::OtherApp, {Choice::Copy, Choice::Skip}},
        {Ownership::Apple, {Choice::Copy, Choice::Skip}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.existing.rawValue().toStdString());
        item.existing = c.existing;
        EXPECT_EQ(ImportItem::choices(item), c.choices);
    }
}

TEST(ImportItem, taskToImportFollowsTheChoice)
{
    ImportItem item;
    item.bundle = bundleOf(QStringLiteral("local.a"), QStringLiteral("Tidy"));
    item.copyLabel = QStringLiteral("local.a-3");

    item.choice = Choice::Add;
    EXPECT_EQ(ImportItem::taskToImport(item), item.bundle->task);
    item.choice = Choice::Replace;
    EXPECT_EQ(ImportItem::taskToImport(item), item.bundle->task);
    item.choice = Choice::Skip;
    EXPECT_EQ(ImportItem::taskToImport(item), std::nullopt);

    item.choice = Choice::Copy;
    const std::optional<TaskDefinition> copy = ImportItem::taskToImport(item);
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(copy->label, QStringLiteral("local.a-3"));
    EXPECT_EQ(copy->name, QStringLiteral("Tidy (copy)"));
    EXPECT_EQ(copy->action, item.bundle->task.action);

    ImportItem unreadable;
    unreadable.choice = Choice::Add; // not offered, and still nothing to import
    EXPECT_EQ(ImportItem::taskToImport(unreadable), std::nullopt);
}
