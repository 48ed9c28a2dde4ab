/*
 * Drives a FeedUpdater against a local HTTP server and checks what reaches its user-interface
 * driver. A test sets the server's body and status, starts a check, turns the event loop until the
 * recording driver has enough calls, then answers through a callback the driver kept and looks at
 * the calls, the opened pages and the session. The call list grows through a test unless cleared,
 * so the counts waited for are running totals. The last test needs no server and checks the
 * scheduling arithmetic alone.
 */
#include "updates/FeedUpdater.h"

#include "updates/SoftwareUpdateFakes.h"

#include "LocalHttpServer.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTest>
#include <gmock/gmock.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using testing::ElementsAre;

namespace {

// A feed with one release of build `version`, shown as `shortVersion`.
QByteArray feedWith(const QString &version, const QString &shortVersion, const QByteArray &extra = {})
{
    // Two tests cut the link and the release notes out of this text by exact match, and a replace
    // that finds nothing changes nothing, so both places must spell these elements alike.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<rss version=\"2.0\" xmlns:pm=\"https://orbex42.com/xmlns/release-feed\"><channel><title>Pellimore</title>"
           "<item><title>Pellimore " + shortVersion.toUtf8() + "</title>"
           "<link>https://orbex42.com/pellimore/" + shortVersion.toUtf8() + "/</link>"
           "<pm:version>" + version.toUtf8() + "</pm:version>"
           "<pm:shortVersion>" + shortVersion.toUtf8() + "</pm:shortVersion>"
           "<description><![CDATA[<p>Faster job list</p>]]></description>"
           "<pm:releaseNotes>https://orbex42.com/pellimore/notes.html</pm:releaseNotes>"
           + extra + "</item></channel></rss>";
}

// A feed server, the application "Pellimore" 1.3 (build 6), and an updater over a recording driver.
struct Feed : testing::Test {
    // The server starts in a member initializer, where a fatal assertion can't end the test;
    // failing here keeps the test body from running without a server.
    void SetUp() override { ASSERT_TRUE(listening); }

    FeedUpdater::Setup setup(const std::optional<QUrl> &feed)
    {
        // Updaters made from one fixture share a settings file, so a skip stored by one is there
        // for the next to read.
        FeedUpdater::Setup setup;
        setup.host = {u"Pellimore"_s, u"6"_s, u"1.3"_s, feed};
        setup.settingsFile = settingsDir.filePath(u"Zentrova.conf"_s);
        setup.openPage = [this](const QUrl &page) {
            opened.append(page);
            return true;
        };
        // Kept under the five seconds of waitForCalls, so a request that hangs comes back as an
        // updater error while the test still waits.
        setup.timeout = 2s;
        return setup;
    }

    std::unique_ptr<FeedUpdater> updaterFor(const std::optional<QUrl> &feed)
    {
        return std::make_unique<FeedUpdater>(setup(feed), driver);
    }

    // Turns the event loop until the driver has been called `count` times in all.
    bool waitForCalls(qsizetype count)
    {
        // The count includes calls made earlier: after three calls, a test waits for 5 to see two
        // more. The result is false when five seconds pass first.
        return QTest::qWaitFor([&] { return driver.calls.size() >= count; }, 5000);
    }

    // The handler below reads these two at each request, so a test can change the answer between
    // checks without restarting the server.
    QByteArray body = feedWith(u"7"_s, u"1.4"_s);
    int status = 200;
    // The handler may name the server it is built into because it runs only when a request
    // arrives, after construction.
    LocalHttpServer server{[this](const LocalHttpServer::Request &request) {
        if (request.path == "/moved.xml")
            return LocalHttpServer::redirect(server.url(u"/feed.xml"_s));
        if (request.path == "/silent.xml")
            return LocalHttpServer::silence();
        return LocalHttpServer::answer(status, body);
    }};
    // Order matters here: the server must listen before the updater is given its URL, and the
    // settings folder and driver must exist before the updater. Declared last, the updater is
    // destroyed first, while the driver it refers to still lives.
    bool listening = server.start();
    QTemporaryDir settingsDir;
    RecordingDriver driver;
    QList<QUrl> opened;
    std::unique_ptr<FeedUpdater> updater = updaterFor(server.url(u"/feed.xml"_s));
};

} // namespace

TEST_F(Feed, aCheckTheUserAsksForOffersTheNewerRelease)
{
    updater->checkForUpdates();
    ASSERT_TRUE(waitForCalls(2));
    EXPECT_THAT(driver.calls, ElementsAre(u"userCheckStarted"_s, u"updateFound 1.4 user"_s));
    // Items compare member by member, so the fields left at their defaults are checked too, such
    // as the absent description format.
    UpdateItem expected;
    expected.version = u"7"_s;
    expected.displayVersion = u"1.4"_s;
    expected.itemDescription = u"<p>Faster job list</p>"_s;
    expected.releaseNotesURL = QUrl(u"https://orbex42.com/pellimore/notes.html"_s);
    expected.infoURL = QUrl(u"https://orbex42.com/pellimore/1.4/"_s);
    EXPECT_EQ(driver.lastItem, expected);
    EXPECT_EQ(driver.lastState, (UpdateState{true, UpdateStage::NotDownloaded}));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().method, "GET");
    EXPECT_TRUE(updater->isInSession());
}

TEST_F(Feed, eachOutcomeOfACheckTheUserAsksFor)
{
    struct Case {
        const char *name;
        QString path;
        int status;
        QByteArray body;
        QString shown; ///< the driver's second call, or its start
        std::chrono::milliseconds timeout = 2s;
    };
    // The malformed body is 5 + 9 + 6 = 20 characters long, so the parser runs out of input at
    // column 20. The silent server gets 300 ms to keep the table quick.
    const Case cases[] = {
        {"an equal version", u"/feed.xml"_s, 200, feedWith(u"6"_s, u"1.3"_s),
         u"noUpdateFound Pellimore 1.3 is the newest version available."_s},
        {"an older version", u"/feed.xml"_s, 200, feedWith(u"5"_s, u"1.2"_s),
         u"noUpdateFound Pellimore 1.3 is the newest version available."_s},
        {"a redirect", u"/moved.xml"_s, 200, feedWith(u"7"_s, u"1.4"_s), u"updateFound 1.4 user"_s},
        {"a malformed feed", u"/feed.xml"_s, 200, "<rss><channel><item>",
         u"updaterError The update feed couldn’t be read: line 1, column 20: Premature end of document."_s},
        {"a missing feed", u"/feed.xml"_s, 404, "Not Found", u"updaterError The update server answered with status 404."_s},
        {"a server error", u"/feed.xml"_s, 500, {}, u"updaterError The update server answered with status 500."_s},
        {"a server that never answers", u"/silent.xml"_s, 200, {},
         u"updaterError The update feed couldn’t be loaded: The request timed out."_s, 300ms},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        status = c.status;
        body = c.body;
        FeedUpdater::Setup shortened = setup(server.url(c.path));
        shortened.timeout = c.timeout;
        driver.calls.clear();
        // Each case leaves its session unanswered, so a reused updater would bring the old result
        // into focus instead of checking again.
        FeedUpdater checking(shortened, driver);
        checking.checkForUpdates();
        ASSERT_TRUE(waitForCalls(2));
        EXPECT_THAT(driver.calls, ElementsAre(u"userCheckStarted"_s, c.shown));
    }
}

TEST_F(Feed, aRefusedConnectionAndAMissingFeedAreErrors)
{
    auto refused = updaterFor(LocalHttpServer::refusingUrl(u"/feed.xml"_s));
    refused->checkForUpdates();
    ASSERT_TRUE(waitForCalls(2));
    EXPECT_THAT(driver.calls.at(1).toStdString(), testing::StartsWith("updaterError The update feed couldn’t be loaded: Connection refused"));

    driver.calls.clear();
    auto none = updaterFor(std::nullopt);
    EXPECT_EQ(none->start(), std::nullopt) << "an updater without a feed starts";
    none->checkForUpdates();
    EXPECT_THAT(driver.calls, ElementsAre(u"userCheckStarted"_s, u"noUpdateFeed This copy of Pellimore was built without an update feed, so it can’t look for newer versions."_s));
    driver.lastCallback();
    EXPECT_EQ(driver.calls.last(), u"dismissInstallation"_s);
    EXPECT_FALSE(none->isInSession());
}

TEST_F(Feed, eachReplyEndsTheSessionWithADismissal)
{
    updater->checkForUpdates();
    ASSERT_TRUE(waitForCalls(2));
    // Copied so that one answer can be given twice: the first ends the session, and the second
    // then belongs to a session that is over.
    UpdateReplyCallback reply = driver.lastReply;
    reply(UpdateReply::Install);
    EXPECT_THAT(opened, ElementsAre(QUrl(u"https://orbex42.com/pellimore/1.4/"_s))) << "Install opens the release page";
    EXPECT_EQ(driver.calls.last(), u"dismissInstallation"_s);
    EXPECT_FALSE(updater->isInSession());
    reply(UpdateReply::Install);
    EXPECT_EQ(opened.size(), 1) << "a second answer is ignored";
    EXPECT_EQ(driver.calls.size(), 3);

    // Without a page, the release notes stand in for it.
    body = feedWith(u"7"_s, u"1.4"_s).replace("<link>https://orbex42.com/pellimore/1.4/</link>", "");
    updater->checkForUpdates();
    // Three calls are already recorded, and this check adds two, the start and the offer. Its
    // dismissal makes six, hence the 8 further down.
    ASSERT_TRUE(waitForCalls(5));
    driver.lastReply(UpdateReply::Install);
    EXPECT_EQ(opened.last(), QUrl(u"https://orbex42.com/pellimore/notes.html"_s));

    updater->checkForUpdates();
    ASSERT_TRUE(waitForCalls(8));
    driver.lastReply(UpdateReply::Dismiss);
    EXPECT_EQ(opened.size(), 2);
    EXPECT_EQ(updater->skippedVersion(), std::nullopt);
    EXPECT_EQ(driver.calls.last(), u"dismissInstallation"_s);
}

TEST_F(Feed, installSaysWhenThereIsNoPageOrNothingOpensIt)
{
    // Without either address the release is still offered, because the comparison needs only its
    // version; the lack of a page matters once Install looks for one.
    body = feedWith(u"7"_s, u"1.4"_s)
               .replace("<link>https://orbex42.com/pellimore/1.4/</link>", "")
               .replace("<pm:releaseNotes>https://orbex42.com/pellimore/notes.html</pm:releaseNotes>", "");
    updater->checkForUpdates();
    ASSERT_TRUE(waitForCalls(2));
    driver.lastReply(UpdateReply::Install);
    EXPECT_EQ(driver.calls.last(),
              u"updaterError The update feed gives no page for Pellimore 1.4, so there is nothing to open."_s);
    EXPECT_TRUE(updater->isInSession()) << "the session waits for the user to read it";
    driver.lastCallback();
    EXPECT_EQ(driver.calls.last(), u"dismissInstallation"_s);
    EXPECT_FALSE(updater->isInSession());

    FeedUpdater::Setup noBrowser = setup(server.url(u"/feed.xml"_s));
    noBrowser.openPage = [](const QUrl &) { return false; };
    body = feedWith(u"7"_s, u"1.4"_s);
    FeedUpdater refused(noBrowser, driver);
    driver.calls.clear();
    refused.checkForUpdates();
    ASSERT_TRUE(waitForCalls(2));
    driver.lastReply(UpdateReply::Install);
    EXPECT_EQ(driver.calls.last(), u"updaterError Nothing on this desktop opens https://orbex42.com/pellimore/1.4/."_s);
}

TEST_F(Feed, aSkippedVersionStaysQuietInTheBackgroundButNotWhenAskedFor)
{
    updater->checkInBackground();
    ASSERT_TRUE(waitForCalls(1));
    EXPECT_THAT(driver.calls, ElementsAre(u"updateFound 1.4"_s)) << "a background check starts no check window";
    EXPECT_EQ(driver.lastState, (UpdateState{false, UpdateStage::NotDownloaded}));
    driver.lastReply(UpdateReply::Skip);
    EXPECT_EQ(updater->skippedVersion(), u"7"_s);
    // A separate settings object pins the group and key names as well as the value, which is the
    // build version, not the 1.4 shown to people.
    EXPECT_EQ(QSettings(setup({}).settingsFile, QSettings::IniFormat).value(u"SoftwareUpdate/skippedVersion"_s), u"7"_s);

    driver.calls.clear();
    updater->checkInBackground();
    // A skipped version causes no driver call to wait for, so the end of the session is the sign
    // that the check is done.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !updater->isInSession(); }, 5000));
    EXPECT_TRUE(driver.calls.isEmpty());

    body = feedWith(u"8"_s, u"1.5"_s);
    updater->checkInBackground();
    ASSERT_TRUE(waitForCalls(1));
    EXPECT_THAT(driver.calls, ElementsAre(u"updateFound 1.5"_s)) << "a later version shows again";
    // Ends the session without skipping 1.5; left open, it would turn the next check into a focus
    // call.
    driver.lastReply(UpdateReply::Dismiss);

    driver.calls.clear();
    body = feedWith(u"7"_s, u"1.4"_s);
    updater->checkForUpdates();
    ASSERT_TRUE(waitForCalls(2));
    EXPECT_EQ(driver.calls.at(1), u"updateFound 1.4 user"_s);
}

TEST_F(Feed, backgroundChecksShowNothingWhenThereIsNothingToOffer)
{
    for (const QByteArray &answer : {feedWith(u"6"_s, u"1.3"_s), QByteArray("not a feed")}) {
        body = answer;
        // The server's request list keeps growing, so each pass compares with its own starting
        // count. Waiting for a new request rules out stopping before the check has begun.
        const qsizetype requests = server.requests().size();
        updater->checkInBackground();
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.requests().size() > requests && !updater->isInSession(); }, 5000));
        EXPECT_TRUE(driver.calls.isEmpty());
    }
}

TEST_F(Feed, askingAgainFocusesWhatWaitsAndTakesOverABackgroundCheck)
{
    updater->checkInBackground();
    // The event loop doesn't turn between these two calls, so the background request is still
    // pending and this call joins it. The offer then carries the user's mark.
    updater->checkForUpdates();
    ASSERT_TRUE(waitForCalls(2));
    EXPECT_THAT(driver.calls, ElementsAre(u"userCheckStarted"_s, u"updateFound 1.4 user"_s));
    EXPECT_EQ(server.requests().size(), 1) << "one request serves both";

    updater->checkForUpdates();
    updater->checkInBackground();
    EXPECT_EQ(driver.calls.last(), u"focusUpdate"_s);
    EXPECT_EQ(server.requests().size(), 1);

    driver.focusable = false;
    updater->checkForUpdates();
    EXPECT_EQ(driver.calls.size(), 3) << "a driver without focus is not asked";
}

TEST_F(Feed, cancellingACheckEndsIt)
{
    updater->checkForUpdates();
    updater->checkForUpdates(); // already checking: nothing more
    ASSERT_THAT(driver.calls, ElementsAre(u"userCheckStarted"_s));
    // This is the cancellation given with userCheckStarted, called before the event loop has
    // turned and so before an answer can be handled.
    driver.lastCallback();
    EXPECT_FALSE(updater->isInSession());
    EXPECT_THAT(driver.calls, ElementsAre(u"userCheckStarted"_s, u"dismissInstallation"_s));
    QTest::qWait(100);
    // The request has to reach the server, or the unchanged call count would say nothing about a
    // late answer. The short wait after it gives the response time to come back.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }, 5000));
    QTest::qWait(50);
    EXPECT_EQ(driver.calls.size(), 2) << "the answer that arrives after the cancel is dropped";
}

TEST_F(Feed, startRefusesAFeedThatIsNotAWebAddressAndSchedulesTheFirstCheck)
{
    auto local = updaterFor(QUrl(u"file:///tmp/feed.xml"_s));
    EXPECT_EQ(local->start(), u"The update feed address is not an http or https address: file:///tmp/feed.xml"_s);

    FeedUpdater::Setup soon = setup(server.url(u"/feed.xml"_s));
    // A zero delay makes the first automatic check due at once, so the offer arrives without the
    // user's mark.
    soon.firstCheckDelay = 0ms;
    FeedUpdater started(soon, driver);
    EXPECT_EQ(started.start(), std::nullopt);
    ASSERT_TRUE(waitForCalls(1));
    EXPECT_EQ(driver.calls.first(), u"updateFound 1.4"_s);
    const QDateTime last = QDateTime::fromString(
        QSettings(soon.settingsFile, QSettings::IniFormat).value(u"SoftwareUpdate/lastCheck"_s).toString(), Qt::ISODateWithMs);
    EXPECT_LE(last.secsTo(QDateTime::currentDateTimeUtc()), 5);
}

TEST(FeedUpdater, nextCheckDelay)
{
    const QDateTime now(QDate(2024, 5, 6), QTime(9, 0), QTimeZone::utc());
    const auto first = std::chrono::milliseconds(60s);
    const auto day = std::chrono::milliseconds(24h);
    struct Case {
        const char *name;
        std::optional<QDateTime> last;
        std::chrono::milliseconds delay;
    };
    // The delay is what remains of the interval, at least the first delay and at most one
    // interval. An hour after a check, 24 h - 1 h = 23 h remain; one second left is raised to 60
    // s, while two minutes left stay 120 s. A last check three days ahead would give four days and
    // is cut to one.
    const Case cases[] = {
        {"never checked", std::nullopt, first},
        {"an hour ago", now.addSecs(-3600), day - 1h},
        {"exactly a day ago", now.addDays(-1), first},
        {"two days ago", now.addDays(-2), first},
        {"a day less a second ago", now.addDays(-1).addSecs(1), first},
        {"a day less two minutes ago", now.addDays(-1).addSecs(120), 120s},
        {"in the future", now.addDays(3), day},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FeedUpdater::nextCheckDelay(c.last, now, first, day), c.delay);
    }
}
