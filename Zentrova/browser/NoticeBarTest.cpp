/*
 * Drives the bar through its public calls and finds its parts by object name, so renaming a child
 * breaks these tests. One test switches a single bar from error to success; the other shows it on
 * screen, because line counts and clicks depend on real layout.
 */
#include "Zentrova/browser/NoticeBar.h"

#include "Zentrova/widgets/ElidedLabel.h"
#include "Zentrova/widgets/Symbols.h"

#include <QAction>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

TEST(NoticeBar, showsAnErrorWithTheOrangeTriangleAndASuccessWithTheGreenCheck)
{
    NoticeBar bar([] {});
    bar.setNotice(Notice{u"It isn't loaded. Turn it on first."_s, true});
    auto *icon = bar.findChild<QLabel *>(u"noticeIcon"_s);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(Symbols::name(icon), u"exclamationmark.triangle.fill"_s);
    EXPECT_EQ(icon->property("tint").toString(), u"orange"_s);
    EXPECT_EQ(bar.findChild<ElidedLabel *>(u"noticeText"_s)->text(), u"It isn't loaded. Turn it on first."_s);
    EXPECT_EQ(bar.accessibleName(), u"It isn't loaded. Turn it on first."_s);

    // Reuses the same bar and icon pointer, which proves that a second notice replaces the first
    // look in place.
    bar.setNotice(Notice{u"Started “Backup”."_s, false});
    EXPECT_EQ(Symbols::name(icon), u"checkmark.circle.fill"_s);
    EXPECT_EQ(icon->property("tint").toString(), u"green"_s);
}

TEST(NoticeBar, keepsALongNoticeToThreeLinesAndDismissesThroughItsButton)
{
    int dismissed = 0;
    NoticeBar bar([&dismissed] { ++dismissed; });
    // 200 separate lines overflow the limit of three at whatever width the text gets.
    bar.setNotice(Notice{QStringList(200, u"launchctl said no"_s).join(u'\n'), true});
    bar.resize(600, bar.heightForWidth(600));
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    auto *text = bar.findChild<ElidedLabel *>(u"noticeText"_s);
    EXPECT_EQ(text->shownLines().size(), 3);
    EXPECT_TRUE(text->isElided());
    // A long notice must not force the window to be wide.
    EXPECT_LT(bar.minimumSizeHint().width(), 200);

    auto *button = bar.findChild<QToolButton *>(u"dismissNotice"_s);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->accessibleName(), u"Dismiss"_s);
    EXPECT_EQ(Symbols::name(button->defaultAction()), u"xmark"_s);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(dismissed, 1);
    // Clicking the button and triggering the action share one connection, so each adds exactly
    // one: 1, then 2.
    bar.findChild<QAction *>(u"dismissNoticeAction"_s)->trigger();
    EXPECT_EQ(dismissed, 2);
}
