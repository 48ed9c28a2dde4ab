/*
 * Checks the review sheet's texts and card looks against literal expected values, with no widgets
 * involved. Two tests walk tables of cases and trace the one at hand, and a third follows a single
 * item as it gains a bundle. The path in that last test is only taken apart as text and need not
 * exist.
 */
#include "Zentrova/model/ImportReview.h"

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

// The counted texts at 0, 1 and 2, where the singular and plural forms part.
TEST(ImportReview, countedTexts)
{
    struct Case {
        qsizetype count;
        const char *title;
        const char *button;
        const char *replaceTitle;
        const char *replaceMessage;
    };
    // Zero takes the plural everywhere except on the button, which drops the number.
    const Case cases[] = {
        {0, "Import 0 Tasks", "Import", "Replace 0 existing tasks?",
         "The current plists are saved in Deleted (Backups) first, so you can restore them."},
        {1, "Import a Task", "Import 1 Task", "Replace 1 existing task?",
         "The current plist is saved in Deleted (Backups) first, so you can restore it."},
        {2, "Import 2 Tasks", "Import 2 Tasks", "Replace 2 existing tasks?",
         "The current plists are saved in Deleted (Backups) first, so you can restore them."},
    };
    for (const Case &c : cases) {
        // All rows share the same expectations, so the count in the trace tells which row failed.
        SCOPED_TRACE(c.count);
        EXPECT_EQ(ImportReview::title(c.count), QString::fromUtf8(c.title));
        EXPECT_EQ(ImportReview::importButtonTitle(c.count), QString::fromUtf8(c.button));
        EXPECT_EQ(ImportReview::replaceTitle(c.count), QString::fromUtf8(c.replaceTitle));
        EXPECT_EQ(ImportReview::replaceMessage(c.count), QString::fromUtf8(c.replaceMessage));
    }
}

// The first matching line of the card's table wins: an error before a label in use, a label in
// use before the choice skip.
TEST(ImportReview, cardLookByItem)
{
    using Choice = ImportItem::Choice;
    using Tint = ImportReview::Tint;
    struct Case {
        const char *name;
        bool error;
        std::optional<Ownership> existing;
        Choice choice;
        ImportReview::CardLook look;
    };
    const QString warning = u"exclamationmark.triangle.fill"_s;
    const QString arrow = u"square.and.arrow.down"_s;
    // The owner differs between the rows with a label in use, but cardLook only asks whether one
    // is present, so copying and skipping give the same orange look.
    const Case cases[] = {
        {"unreadable", true, std::nullopt, Choice::Skip, {u"xmark.octagon.fill"_s, Tint::Red, u"Can't import"_s}},
        {"unreadable, label in use", true, Ownership::Zentrova, Choice::Replace,
         {u"xmark.octagon.fill"_s, Tint::Red, u"Can't import"_s}},
        {"replacing", false, Ownership::Zentrova, Choice::Replace, {warning, Tint::Red, u"Replaces a task"_s}},
        {"copying", false, Ownership::Zentrova, Choice::Copy, {warning, Tint::Orange, u"Label in use"_s}},
        {"skipping a label in use", false, Ownership::OtherApp, Choice::Skip, {warning, Tint::Orange, u"Label in use"_s}},
        {"skipping", false, std::nullopt, Choice::Skip, {arrow, Tint::Gray, u"Skipped"_s}},
        {"adding", false, std::nullopt, Choice::Add, {arrow, Tint::Green, u"New"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The bundle stays unset even in the rows that add or replace, because the look depends on
        // the error, the existing label and the choice alone.
        ImportItem item;
        if (c.error)
            item.error = u"It isn't a Pellimore task export (a .pellimore bundle)."_s;
        item.existing = c.existing;
        item.choice = c.choice;
        EXPECT_EQ(ImportReview::cardLook(item), c.look);
    }
}

TEST(ImportReview, cardTitleOfAnUnreadableBundleIsItsFileName)
{
    ImportItem item;
    // The trailing slash matters: without its removal the file name would come out empty.
    item.source = u"/home/me/Downloads/Backup.pellimore/"_s;
    EXPECT_EQ(ImportReview::cardTitle(item), u"Backup.pellimore"_s);
    // The source is left in place, so the second expectation shows that the task's name wins over
    // it.
    item.bundle = TaskBundle{};
    item.bundle->task.name = u"Back up"_s;
    EXPECT_EQ(ImportReview::cardTitle(item), u"Back up"_s);
}
