/*
 * Checks the credits' wording, then the panel as it appears on screen: its texts, its icon, that
 * nothing is cut off, how it closes and how readable the small text is. The panel belongs to the
 * process and so is shared by these tests. Each one therefore shows it at the start and leaves it
 * closed at the end.
 */
#include "Zentrova/shell/AboutPanel.h"

#include "Zentrova/widgets/Symbols.h"

#include "DrawnContrast.h"
#include "Screenshot.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

// Compares the whole text, including the final line feed, so that any change to what the user is
// told about data leaving the Mac has to be made here too.
TEST(AboutPanel, creditsSayWhatTheProgramIsAndWhatGoesOnline)
{
    const QString credits = AboutPanel::credits();
    EXPECT_EQ(credits,
              u"A Task Scheduler for your Mac: every launchd job in one list, friendly new tasks with conditions and "
              u"retries, run history and “why didn't it run?” checks.\n"
              u"Your tasks, scripts and history never leave this Mac, and Pellimore changes only jobs in your own "
              u"LaunchAgents folder. Describe the schedule (Apple Intelligence) uses Apple’s on-device model on this "
              u"Mac and only the sentence you type. Pellimore goes online only to check for updates and, when you "
              u"open More Mac Apps, to download orbex42’s list of its other apps (at most once a day; the same file "
              u"for every user).\n"_s);
}

TEST(AboutPanel, oneFixedPanelWithNameVersionAndCredits)
{
    QWidget *panel = AboutPanel::show();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    EXPECT_EQ(panel->objectName(), u"aboutPanel"_s);
    EXPECT_EQ(AboutPanel::existing(), panel);

    struct Shown {
        const char *name;
        QString text;
    };
    // The credits are trimmed here as they are in the panel, which drops the final line feed.
    const Shown shown[] = {
        {"aboutName", u"Pellimore"_s},
        {"aboutVersion", u"Version 1.3 (6)"_s},
        {"aboutCredits", AboutPanel::credits().trimmed()},
    };
    for (const Shown &s : shown) {
        SCOPED_TRACE(s.name);
        const auto *label = panel->findChild<QLabel *>(QString::fromLatin1(s.name));
        // An assertion rather than an expectation, since the lines below dereference the label.
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), s.text);
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_TRUE(label->isVisible());
        EXPECT_LE(label->geometry().right(), panel->width());  // nothing cut at the side
    }
    const auto *credits = panel->findChild<QLabel *>(u"aboutCredits"_s);
    EXPECT_LT(credits->font().pointSizeF(), panel->font().pointSizeF()) << "the small system font";
    // The window cannot be resized, so a height too small for the wrapped text would hide its last
    // lines for good. The label must be at least as tall as its text needs at its actual width.
    EXPECT_GE(credits->height(), credits->heightForWidth(credits->width())) << "every line of the credits shows";
    EXPECT_LE(credits->geometry().bottom(), panel->height());
    // The application's own icon, not a generic one.
    const QImage shownIcon = panel->findChild<QLabel *>(u"aboutIcon"_s)->pixmap().toImage();
    ASSERT_FALSE(shownIcon.isNull());
    // Asks for the same 64 by 64 pixmap as the panel does, so the images can be compared pixel by
    // pixel.
    EXPECT_EQ(shownIcon, Symbols::applicationIcon().pixmap(64, 64).toImage());

    Screenshot::take(panel, u"about-panel"_s);

    // Closing only hides it; asking again brings the same panel back.
    panel->close();
    EXPECT_FALSE(panel->isVisible());
    // Comparing the pointers proves that the hidden panel was reused and not replaced.
    EXPECT_EQ(AboutPanel::show(), panel);
    EXPECT_TRUE(panel->isVisible());
    panel->close();
}

TEST(AboutPanel, itsCloseButtonAndEscapeCloseIt)
{
    for (const char *way : {"button", "escape"}) {
        SCOPED_TRACE(way);
        QWidget *panel = AboutPanel::show();
        // Being exposed is not enough here: the Escape shortcut is matched only in the active
        // window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
        auto *close = panel->findChild<QPushButton *>(u"aboutClose"_s);
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->text(), u"Close"_s);
        EXPECT_TRUE(close->isVisible());
        EXPECT_LE(close->geometry().bottom(), panel->height());
        // Wrapped in a QByteArray to compare the characters; == on two char pointers would compare
        // addresses.
        if (QByteArray(way) == "button")
            QTest::mouseClick(close, Qt::LeftButton);
        else
            QTest::keyClick(panel, Qt::Key_Escape);
        EXPECT_FALSE(panel->isVisible());
    }
}

// The credits' small grey text reads on the panel as drawn.
TEST(AboutPanel, theCreditsReadAsDrawn)
{
    // Measures the text as painted, not the palette's colours. The pixel count is checked as well,
    // because a contrast ratio means little if hardly any text was found.
    QWidget *panel = AboutPanel::show();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    const DrawnContrast::Reading reading = DrawnContrast::ofWidget(panel->findChild<QLabel *>(u"aboutCredits"_s));
    EXPECT_GT(reading.textPixels, 20) << reading;
    EXPECT_GE(reading.ratio, 4.5) << reading;
    panel->close();
}
