/*
 * Puts a real driver through its screens and checks both directions: what the dialog shows, found
 * by object name, and which answers come back when a button is clicked or the dialog is rejected.
 * The fixture's callbacks only record, in replies and calls, so an answer given twice or not at
 * all shows up as a wrong list or count. Several tests put one screen over another without closing
 * the first, which checks that content is replaced in place. The last two look at sizes, in
 * English and Spanish.
 */
#include "updates/StandardUpdateDriver.h"

#include "updates/UpdateBannerHost.h"
#include "updates/UpdateBannerTestSupport.h"

#include "Screenshot.h"
#include "TextRoom.h"

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

using namespace Qt::StringLiterals;
using testing::ElementsAre;

namespace {

// The description mixes a heading, a list, entities and a script element, so one sample exercises
// much of the turn to plain text. Its version 1.4 differs from the 1.3 the dialogs report as
// installed.
UpdateItem release()
{
    UpdateItem item;
    item.version = u"7"_s;
    item.displayVersion = u"1.4"_s;
    item.itemDescription = u"<h2>Pellimore 1.4</h2><p>Tasks can wait for the Mac to be idle &ndash; and say why they "
                           u"didn&rsquo;t run.</p><ul><li>Faster job list</li><li>Fixes a crash when importing</li>"
                           u"<li><script>alert(1)</script><b>Bold</b> is shown as plain text</li></ul>"_s;
    item.releaseNotesURL = QUrl(u"https://orbex42.com/pellimore/1.4/notes.html"_s);
    return item;
}

// "(none)" stands for a closed dialog as well as a missing label, so a comparison fails with a
// readable value instead of using a null pointer.
QString labelText(QDialog *window, const QString &name)
{
    auto *label = window ? window->findChild<QLabel *>(name) : nullptr;
    return label ? label->text() : u"(none)"_s;
}

// Names the answering buttons in the order show() created them, so ElementsAre also checks their
// sequence. Buttons that aren't visible don't count, so the dialog must be on show.
QStringList buttonsOf(QDialog *window)
{
    QStringList names;
    for (QPushButton *button : window->findChildren<QPushButton *>()) {
        if (button->isVisible() && button->objectName() != u"openReleaseNotes")
            names.append(button->objectName());
    }
    return names;
}

void press(QDialog *window, const QString &name)
{
    auto *button = window->findChild<QPushButton *>(name);
    ASSERT_NE(button, nullptr) << name.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

// The application's name and version as the dialogs show them.
struct Driver : testing::Test {
    ScopedAppIdentity identity;
    StandardUpdateDriver driver{u"en"_s};
    QList<UpdateReply> replies;
    // Keeps every reply rather than the last one, so an answer sent twice fails an ElementsAre
    // that expects one.
    UpdateReplyCallback reply = [this](UpdateReply value) { replies.append(value); };
    int calls = 0;
    UpdateCallback callback = [this] { ++calls; };
};

} // namespace

TEST_F(Driver, aFoundUpdateShowsItsNotesAsPlainTextAndAnswersOnce)
{
    driver.updateFound(release(), {true, UpdateStage::NotDownloaded}, reply);
    QDialog *window = driver.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    EXPECT_TRUE(UpdateBannerHost::isUpdaterWindow(window)) << "the bar never sits on it";
    EXPECT_EQ(window->windowTitle(), u"Software Update"_s);
    EXPECT_EQ(labelText(window, u"heading"_s), u"Pellimore 1.4 is available"_s);
    EXPECT_EQ(labelText(window, u"message"_s), u"You have version 1.3."_s);
    auto *notes = window->findChild<QPlainTextEdit *>(u"notes"_s);
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->toPlainText(), u"Pellimore 1.4\nTasks can wait for the Mac to be idle – and say why they didn’t run.\n"
                                    u"• Faster job list\n• Fixes a crash when importing\n• Bold is shown as plain text"_s);
    EXPECT_NE(window->findChild<QPushButton *>(u"openReleaseNotes"_s), nullptr);
    EXPECT_THAT(buttonsOf(window), ElementsAre(u"skip"_s, u"later"_s, u"install"_s));
    EXPECT_TRUE(window->findChild<QPushButton *>(u"install"_s)->isDefault());

    // The click closes the dialog before it replies. The old pointer can still be read afterwards
    // because the driver only schedules the deletion, and control hasn't returned to an event loop
    // yet.
    press(window, u"install"_s);
    EXPECT_THAT(replies, ElementsAre(UpdateReply::Install));
    EXPECT_EQ(driver.window(), nullptr);
    EXPECT_FALSE(window->isVisible());
}

// Closing without a button must count as Remind Me Later. Every pass leaves the driver without a
// dialog, so the next one also shows that a new dialog can be made after the last.
TEST_F(Driver, eachButtonOfAFoundUpdateAndClosingIt)
{
    struct Case {
        const char *name;
        QString button; ///< empty: the dialog is closed
        UpdateReply reply;
    };
    const Case cases[] = {
        {"skip", u"skip"_s, UpdateReply::Skip},
        {"later", u"later"_s, UpdateReply::Dismiss},
        {"closed", QString(), UpdateReply::Dismiss},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        replies.clear();
        driver.updateFound(release(), {false, UpdateStage::NotDownloaded}, reply);
        QDialog *window = driver.window();
        ASSERT_NE(window, nullptr);
        if (c.button.isEmpty())
            window->reject();
        else
            press(window, c.button);
        EXPECT_THAT(replies, ElementsAre(c.reply));
        EXPECT_EQ(driver.window(), nullptr);
    }
}

TEST_F(Driver, criticalAndInformationOnlyUpdates)
{
    UpdateItem critical = release();
    critical.isCritical = true;
    critical.itemDescription.reset();
    critical.releaseNotesURL.reset();
    driver.updateFound(critical, {false, UpdateStage::NotDownloaded}, reply);
    EXPECT_THAT(buttonsOf(driver.window()), ElementsAre(u"later"_s, u"install"_s)) << "an important update cannot be skipped";
    EXPECT_EQ(labelText(driver.window(), u"message"_s), u"You have version 1.3. This is an important update."_s);
    EXPECT_EQ(driver.window()->findChild<QPlainTextEdit *>(u"notes"_s), nullptr);
    EXPECT_EQ(driver.window()->findChild<QPushButton *>(u"openReleaseNotes"_s), nullptr);

    // Shown while the critical update is still unanswered. findChild() reaches the new install
    // button because show() takes the old content out of the dialog at once.
    UpdateItem information = release();
    information.isInformationOnly = true;
    driver.updateFound(information, {false, UpdateStage::NotDownloaded}, reply);
    EXPECT_EQ(driver.window()->findChild<QPushButton *>(u"install"_s)->text(), u"Learn More…"_s);
    EXPECT_TRUE(replies.isEmpty()) << "a new screen answers nothing for the one it replaces";
}

// The count in calls runs through the whole test: closing the check makes it 1, each OK adds one,
// and the dismissal at the end leaves it at 3.
TEST_F(Driver, checksAndTheirOutcomes)
{
    driver.userCheckStarted(callback);
    EXPECT_EQ(labelText(driver.window(), u"heading"_s), u"Checking for updates…"_s);
    ASSERT_NE(driver.window()->findChild<QProgressBar *>(u"progress"_s), nullptr);
    EXPECT_EQ(driver.window()->findChild<QProgressBar *>(u"progress"_s)->maximum(), 0) << "busy";
    driver.window()->reject();
    EXPECT_EQ(calls, 1) << "closing cancels";

    driver.noUpdateFound(u"Pellimore 1.3 is the newest version available."_s, callback);
    EXPECT_EQ(labelText(driver.window(), u"heading"_s), u"You’re up to date!"_s);
    EXPECT_EQ(labelText(driver.window(), u"message"_s), u"Pellimore 1.3 is the newest version available."_s);
    press(driver.window(), u"ok"_s);
    EXPECT_EQ(calls, 2);

    driver.noUpdateFeed(u"This copy of Pellimore was built without an update feed."_s, callback);
    EXPECT_EQ(labelText(driver.window(), u"heading"_s), u"Updates aren’t set up"_s);
    EXPECT_EQ(labelText(driver.window(), u"message"_s), u"This copy of Pellimore was built without an update feed."_s);
    press(driver.window(), u"ok"_s);
    EXPECT_EQ(calls, 3);

    // Text that looks like markup would turn bold in a label that detects its format, so the test
    // asks for the plain format itself.
    driver.updaterError(u"<b>The update server answered with status 500.</b>"_s, callback);
    EXPECT_EQ(labelText(driver.window(), u"heading"_s), u"Update Error"_s);
    EXPECT_EQ(driver.window()->findChild<QLabel *>(u"message"_s)->textFormat(), Qt::PlainText);
    driver.dismissInstallation();
    EXPECT_EQ(driver.window(), nullptr);
    EXPECT_EQ(calls, 3) << "a dismissal answers nothing";
}

TEST_F(Driver, permissionAndInstallationScreens)
{
    QList<bool> answers;
    driver.permissionRequest({u"Pellimore"_s}, [&answers](bool automatic) { answers.append(automatic); });
    EXPECT_EQ(labelText(driver.window(), u"message"_s),
              u"Should Pellimore check for updates on its own? You can also check at any time with Check for Updates…"_s);
    press(driver.window(), u"checkAutomatically"_s);
    driver.permissionRequest({u"Pellimore"_s}, [&answers](bool automatic) { answers.append(automatic); });
    driver.window()->reject();
    EXPECT_THAT(answers, ElementsAre(true, false));

    driver.downloadStarted(callback);
    auto *progress = driver.window()->findChild<QProgressBar *>(u"progress"_s);
    // 1000 of 4000 is a quarter, so 250 of the bar's 1000 steps. The next 9000 bring the sum to
    // 10000, which is capped at 4000 and gives the full 1000.
    driver.expectedDownloadLength(4000);
    driver.downloadDataReceived(1000);
    EXPECT_EQ(progress->value(), 250);
    driver.downloadDataReceived(9000);
    EXPECT_EQ(progress->value(), 1000) << "more than announced stays full";
    driver.extractionStarted();
    driver.extractionProgress(0.5);
    // Looked up afresh, as the progress pointer belongs to the download screen's bar, which
    // extractionStarted() has taken out of the dialog.
    EXPECT_EQ(driver.window()->findChild<QProgressBar *>(u"progress"_s)->value(), 500);

    driver.readyToInstall(reply);
    press(driver.window(), u"installAndRelaunch"_s);
    EXPECT_THAT(replies, ElementsAre(UpdateReply::Install));

    // The count in calls is still 0 here, since the download's cancellation was replaced and not
    // called. The two retries make it 2, and the second click finds the button only because the
    // first didn't close the screen.
    driver.installing(false, callback);
    press(driver.window(), u"retry"_s);
    press(driver.window(), u"retry"_s);
    EXPECT_EQ(calls, 2) << "Try Again stays until the application quits";
    driver.installedAndRelaunched(true, callback);
    EXPECT_EQ(labelText(driver.window(), u"message"_s), u"Pellimore was updated and restarted."_s);
    press(driver.window(), u"ok"_s);
    EXPECT_EQ(calls, 3);
}

TEST_F(Driver, spanishTextsAndFocus)
{
    StandardUpdateDriver spanish(u"es"_s);
    spanish.focusUpdate(); // nothing open: nothing happens
    spanish.updateFound(release(), {true, UpdateStage::NotDownloaded}, reply);
    EXPECT_EQ(spanish.window()->windowTitle(), u"Actualización de software"_s);
    EXPECT_EQ(labelText(spanish.window(), u"heading"_s), u"Pellimore 1.4 está disponible"_s);
    EXPECT_EQ(spanish.window()->findChild<QPushButton *>(u"install"_s)->text(), u"Instalar actualización"_s);
    // Hiding isn't closing: the driver keeps its dialog, so window() stays non-null and
    // focusUpdate() can bring it back.
    spanish.window()->hide();
    spanish.focusUpdate();
    EXPECT_TRUE(spanish.window()->isVisible());
}

TEST_F(Driver, screenshots)
{
    driver.updateFound(release(), {true, UpdateStage::NotDownloaded}, reply);
    const QImage found = Screenshot::take(driver.window(), u"update-standard-found"_s);
    EXPECT_GE(found.width(), 480);

    driver.noUpdateFound(u"Pellimore 1.3 is the newest version available."_s, callback);
    EXPECT_FALSE(Screenshot::take(driver.window(), u"update-standard-up-to-date"_s).isNull());

    StandardUpdateDriver spanish(u"es"_s);
    spanish.userCheckStarted(callback);
    EXPECT_FALSE(Screenshot::take(spanish.window(), u"update-standard-checking-es"_s).isNull());
    // The found update replaces the checking screen in a dialog already open, so the button widths
    // below show whether the window was measured again for the longer row.
    spanish.updateFound(release(), {true, UpdateStage::NotDownloaded}, reply);
    QDialog *window = spanish.window();
    EXPECT_FALSE(Screenshot::take(window, u"update-standard-found-es"_s).isNull());
    // No button is squeezed below what its title needs.
    for (QPushButton *button : window->findChildren<QPushButton *>())
        EXPECT_GE(button->width(), button->sizeHint().width()) << button->objectName().toStdString();
}

// Every screen opens at the size its words need: the error of a build without a feed, a found
// update with its notes, a long message in Spanish.
TEST_F(Driver, screensOpenAtTheSizeOfTheirWords)
{
    const QString noFeed = u"No update feed is configured for this build, so Pellimore cannot look for a newer version. "
                           u"Install updates with your system's package manager instead."_s;
    driver.updaterError(noFeed, [] {});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(driver.window()));
    EXPECT_THAT(TextRoom::cutTexts(driver.window()), testing::IsEmpty());
    EXPECT_GE(driver.window()->width(), driver.window()->sizeHint().width());

    // No wait for exposure this time: the window is already on screen and only its content
    // changes.
    driver.updateFound(release(), {false, UpdateStage::NotDownloaded}, reply);
    EXPECT_THAT(TextRoom::cutTexts(driver.window()), testing::IsEmpty());

    StandardUpdateDriver spanish(u"es"_s);
    // The message is shown as passed, so it stays English under a Spanish heading. Doubling it
    // gives the dialog more wrapped lines to make room for.
    spanish.noUpdateFound(noFeed + u" "_s + noFeed, [] {});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(spanish.window()));
    EXPECT_THAT(TextRoom::cutTexts(spanish.window()), testing::IsEmpty());
}
