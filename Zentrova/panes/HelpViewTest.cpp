/*
 * Checks the help page in two ways. The first test opens the real HelpWindow, finds the view
 * inside it and compares the widgets with HelpView::sections(), including their order in the
 * layout and whether a text is cut off. The second reads the sections alone and checks the places
 * where the product's name and the bundle extension are joined into the text.
 */
#include "Zentrova/panes/HelpView.h"

#include "Zentrova/browser/PaneHeader.h"
#include "Zentrova/panes/MoreAppsFooter.h"
#include "Zentrova/shell/HelpWindow.h"
#include "Zentrova/widgets/Card.h"
#include "Zentrova/widgets/ElidedLabel.h"
#include "Zentrova/widgets/Symbols.h"
#include "Zentrova/widgets/Tints.h"

#include <QLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

TEST(HelpView, showsTheTitleTheEightCardsInOrderAndTheFooterLast)
{
    // The window is shown and exposed before anything is measured, because wrapping and eliding
    // depend on the width the layout gives the texts.
    HelpWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto *view = window.findChild<HelpView *>();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    const auto *header = view->findChild<PaneHeader *>(u"helpHeader"_s);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->title(), u"Pellimore Help"_s);
    EXPECT_EQ(header->subtitle(), u"Task Scheduler for launchd, the Mac's job runner."_s);

    const QList<Card *> cards = view->findChildren<Card *>(u"helpCard"_s);
    const QList<HelpView::Section> sections = HelpView::sections();
    // Both sizes are asserted before the loop, which uses one index for the cards and the
    // sections.
    ASSERT_EQ(cards.size(), 8);
    ASSERT_EQ(sections.size(), 8);
    QStringList titles;
    QStringList symbols;
    for (qsizetype index = 0; index < cards.size(); ++index) {
        titles.append(cards[index]->title());
        // A card without a symbol adds an empty string here, so it shows up as a mismatch in the
        // list below instead of ending the test with a crash.
        symbols.append(cards[index]->symbol().value_or(QString()));
        EXPECT_EQ(cards[index]->tint(), Tints::accent(view->palette()));
        EXPECT_EQ(cards[index]->findChild<ElidedLabel *>(u"helpText"_s)->text(), sections[index].text);
        EXPECT_TRUE(Symbols::isKnown(symbols.last())) << symbols.last().toStdString();
    }
    // Written out by hand and not taken from sections(), so a change of order or wording there
    // fails here.
    EXPECT_EQ(titles, (QStringList{u"The list"_s, u"New Task"_s, u"History"_s, u"Why didn't it run?"_s,
                                   u"Conditions and retries"_s, u"Describe the schedule"_s, u"Export and import"_s,
                                   u"Turn off, delete, restore"_s}));
    EXPECT_EQ(symbols, (QStringList{u"list.bullet.rectangle"_s, u"plus.circle"_s, u"clock.arrow.circlepath"_s,
                                    u"stethoscope"_s, u"checklist"_s, u"apple.intelligence"_s,
                                    u"square.and.arrow.up.on.square"_s, u"trash"_s}));

    // The footer closes the column, after the last card.
    const QLayout *column = view->widget()->layout();
    const auto *footer = view->findChild<MoreAppsFooter *>(u"moreAppsFooter"_s);
    ASSERT_TRUE(footer);
    // The header has index 0 in the column, the eight cards 1 to 8 and the footer 9. The stretch
    // behind it does not affect the comparison.
    EXPECT_EQ(column->indexOf(footer), column->indexOf(cards.last()) + 1);
    EXPECT_NE(footer->findChild<QPushButton *>(u"moreMacAppsButton"_s), nullptr);

    // Every text is shown whole: nothing is cut at the window's width.
    for (const Card *card : cards)
        EXPECT_FALSE(card->findChild<ElidedLabel *>(u"helpText"_s)->isElided()) << card->title().toStdString();
}

// The indexes stand for The list, New Task, History and Describe the schedule, the sections whose
// texts contain the name. A new section placed before them would shift these numbers.
TEST(HelpView, theTextsNameTheProductAndTheBundleExtension)
{
    const QList<HelpView::Section> sections = HelpView::sections();
    ASSERT_EQ(sections.size(), 8);
    for (const int index : {0, 1, 2, 5})
        EXPECT_THAT(sections[index].text.toStdString(), testing::HasSubstr("Pellimore")) << index;
    // Compared in full, since this text contains the name twice and a lost space at a join would
    // otherwise go unnoticed.
    EXPECT_EQ(sections[0].text,
              u"My Tasks shows tasks made in Pellimore and your own hand-made jobs; Needs a Look shows anything that "
              u"failed, isn't loaded or has a broken plist. Other Apps and Apple are look-only: Pellimore never "
              u"changes them."_s);
    EXPECT_THAT(sections[4].text.toStdString(), testing::HasSubstr("History says why (“Skipped: on battery”)."));
    // Spans two joins, one before each use of the name in this section.
    EXPECT_THAT(sections[5].text.toStdString(),
                testing::HasSubstr("and Pellimore proposes the schedule, with its next runs and anything it couldn’t "
                                   "cover, for you to check. Pellimore reads the times, days and numbers itself; "
                                   "Apple’s on-device model"));
    // The extension comes without its dot; the dot belongs to the sentence in front of it.
    EXPECT_THAT(sections[6].text.toStdString(),
                testing::StartsWith("File › Export Task saves a task as a .pellimore bundle (its plist"));
}
