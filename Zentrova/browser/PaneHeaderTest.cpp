/*
 * Checks the header's geometry and legibility on a window that is really shown, since wrapping and
 * drawn pixels exist only after layout and painting. Each test first takes its height from
 * heightForWidth, so that the wrapped text gets the room it asks for.
 */
#include "Zentrova/browser/PaneHeader.h"

#include "Zentrova/widgets/ElidedLabel.h"

#include "DrawnContrast.h"

#include <QTest>

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

TEST(PaneHeader, wrapsALongSubtitleToAtMostThreeLines)
{
    PaneHeader header(u"Agent & Settings"_s, QStringList(80, u"subtitle"_s).join(u' '));
    header.resize(300, header.heightForWidth(300));
    header.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&header));
    auto *subtitle = header.findChild<ElidedLabel *>(u"paneSubtitle"_s);
    ASSERT_NE(subtitle, nullptr);
    EXPECT_EQ(subtitle->shownLines().size(), 3);
    EXPECT_TRUE(subtitle->isElided());
    EXPECT_EQ(subtitle->width(), 300);
    auto *title = header.findChild<ElidedLabel *>(u"paneTitle"_s);
    EXPECT_EQ(title->text(), u"Agent & Settings"_s);
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1: a title 40 pixels
    // high at y 0 has bottom 39, and the subtitle starts at 44.
    EXPECT_EQ(subtitle->y(), title->geometry().bottom() + 1 + 4);
    EXPECT_GT(title->font().pointSizeF(), subtitle->font().pointSizeF() * 1.9);
}

// The subtitle's grey reads on the window as drawn, not only as a colour.
TEST(PaneHeader, theSubtitleReadsAsDrawn)
{
    PaneHeader header(u"All Jobs"_s, u"Every LaunchAgent and LaunchDaemon except Apple’s."_s);
    header.resize(500, header.heightForWidth(500));
    header.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&header));
    const DrawnContrast::Reading reading = DrawnContrast::ofWidget(header.findChild<ElidedLabel *>(u"paneSubtitle"_s));
    // Requires enough text pixels first, so the ratio isn't judged on a nearly blank drawing.
    EXPECT_GT(reading.textPixels, 20) << reading;
    EXPECT_GE(reading.ratio, 4.5) << reading;
}
