/*
 * Tests the update check against real HTTP on a local server, so that the probe's requests are
 * counted and its outcomes come from actual status codes. The FeedProbe tests call
 * Updater::probeFeed directly. The UpdaterManualCheck tests put a fake framework behind the
 * updater and look at whether a check ended in a framework check or in an alert. The
 * UpdaterOverFeed tests go the whole way through FeedUpdater to the dialog or the bar. Answers
 * arrive through the event loop, so a test has to wait with qWaitFor before it looks at a result.
 */
#include "Zentrova/services/Updater.h"

#include "updates/FeedUpdater.h"
#include "updates/SoftwareUpdateFakes.h"
#include "updates/UpdateBannerController.h"
#include "updates/UpdateBannerHost.h"
#include "updates/UpdateBannerTestSupport.h"
#include "Zentrova/testing/FakeServices.h"

#include "LocalHttpServer.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using testing::ElementsAre;

namespace {

// Runs one probe to its end while the event loop turns. If the future is still unfinished after 10
// seconds, the expectation records the failure and Reachable is returned as a filler, because
// result() on an unfinished future would block the test for as long as the probe hangs.
FeedProbe probe(const QUrl &address, std::chrono::milliseconds timeout = 5s)
{
    QFuture<FeedProbe> future = Updater::probeFeed(address, timeout);
    EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
    return future.isFinished() ? future.result() : FeedProbe::Reachable;
}

// The application as the alerts name it: "Pellimore" 1.3.
struct UpdaterNames : testing::Test {
    ScopedAppIdentity identity;
};

const QPair<QString, QString> upToDate{
    u"You’re up to date"_s,
    u"Pellimore 1.3 is the newest version. Pellimore checks for updates on its own and will let you know when there’s a new one."_s};
const QPair<QString, QString> couldNotCheck{
    u"Couldn’t check for updates"_s,
    u"Check your internet connection and try again. Pellimore also checks on its own about once a day."_s};

// An updater over a fake framework whose feed is on a local server answering `status` to HEAD.
struct UpdaterManualCheck : UpdaterNames {
    // The order matters: the server has to be listening before its address is asked for, and the
    // feed is set before the updater is built over the framework.
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        framework.feed = server.url(u"/appcast.xml"_s);
        updater = std::make_unique<Updater>(Updater::Services{&test.banner, framework.framework(), fakes.panels, 2s});
    }

    // Starts a check and waits until its probe has been answered and acted on.
    void checkAndWait()
    {
        updater->checkNow();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !updater->isChecking(); }, 5000));
    }

    // The server's handler reads this at each request, so a test changes the next answer by
    // assigning it between two checks. The updater is declared last and therefore destroyed first,
    // while the banner, the panels and the framework it was given still exist.
    int status = 200;
    LocalHttpServer server{[this](const LocalHttpServer::Request &) { return LocalHttpServer::answer(status); }};
    TestBanner test;
    FakeServices fakes;
    FakeFramework framework;
    std::unique_ptr<Updater> updater;
};

// A release feed with Pellimore 1.4 (build 7) on a local server, and an updater over the feed
// stand-in with its standard dialogs, the bar on a test banner, and the main window open.
struct UpdaterOverFeed : UpdaterNames {
    // Takes the application's own feed setup and replaces just what a test must control: the
    // address, the language and the first check's delay. With that delay at an hour, the checks a
    // test sees are the ones it started itself.
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        FeedUpdater::Setup setup = Updater::feedSetup(fakes.services());
        setup.host.feedURL = server.url(u"/appcast.xml"_s);
        setup.language = u"en"_s;
        setup.firstCheckDelay = 1h;
        updater = std::make_unique<Updater>(Updater::Services{&test.banner, FeedUpdater::framework(setup), fakes.panels, 2s});
        window.setCentralWidget(new QLabel(u"jobs"_s));
        window.resize(1180, 780);
        showAndActivate(&window);
    }
    // Finds the dialog among the application's top-level windows by its object name. Hidden ones
    // are passed over, so a dialog that was closed but not yet deleted counts as gone; null means
    // that none is showing.
    static QDialog *standardDialog()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == u"softwareUpdate" && widget->isVisible())
                return qobject_cast<QDialog *>(widget);
        }
        return nullptr;
    }

    // HEAD gets a bare 200, which is enough for the probe; other methods get the feed. The
    // description holds escaped HTML, and the bar is expected to show it as the plain words
    // "Faster job list".
    LocalHttpServer server{[](const LocalHttpServer::Request &request) {
        if (request.method == "HEAD")
            return LocalHttpServer::answer(200);
        return LocalHttpServer::answer(
            200, "<rss version=\"2.0\" xmlns:pm=\"https://orbex42.com/xmlns/release-feed\"><channel><item>"
                 "<title>Pellimore 1.4</title><link>https://orbex42.com/pellimore/1.4/</link>"
                 "<pm:version>7</pm:version><pm:shortVersion>1.4</pm:shortVersion>"
                 "<description>&lt;p&gt;Faster job list&lt;/p&gt;</description></item></channel></rss>");
    }};
    TestBanner test;
    FakeServices fakes;
    QMainWindow window;
    // Last member, so first destroyed: the updater goes before the window and the banner it works
    // with.
    std::unique_ptr<Updater> updater;
};

} // namespace

// Pins the edges of each outcome: 299 still counts as reachable and 300 does not. 405 and 501
// refuse the HEAD method rather than the address, so the feed may well be there and they count as
// reachable. 404 and 410 say that nothing is published, which is kept apart from a failure.
TEST(FeedProbe, eachStatusOfTheServer)
{
    struct Case {
        int status;
        FeedProbe outcome;
    };
    constexpr Case cases[] = {
        {200, FeedProbe::Reachable}, {204, FeedProbe::Reachable}, {299, FeedProbe::Reachable},
        {405, FeedProbe::Reachable}, {501, FeedProbe::Reachable}, {404, FeedProbe::NoRelease},
        {410, FeedProbe::NoRelease}, {300, FeedProbe::Failed},    {400, FeedProbe::Failed},
        {403, FeedProbe::Failed},    {406, FeedProbe::Failed},    {500, FeedProbe::Failed},
        {502, FeedProbe::Failed},    {503, FeedProbe::Failed},
    };
    // Captured by reference and set before each probe, so one server serves the whole table. It is
    // declared ahead of the server, so it outlives the handler that reads it.
    int status = 0;
    LocalHttpServer server([&status](const LocalHttpServer::Request &) { return LocalHttpServer::answer(status, "body"); });
    ASSERT_TRUE(server.start());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        status = c.status;
        EXPECT_EQ(probe(server.url(u"/appcast.xml"_s)), c.outcome);
    }
    for (const LocalHttpServer::Request &request : server.requests()) {
        EXPECT_EQ(request.method, "HEAD");
        EXPECT_EQ(request.path, "/appcast.xml");
    }
    // One request for each of the 14 cases: a probe neither retries after an error nor follows its
    // HEAD with a GET.
    EXPECT_EQ(server.requests().size(), qsizetype(std::size(cases)));
}

// The outcome comes from the last answer in the chain, not from the redirect: /withdrawn.xml gives
// 302, then /gone.xml gives 410, hence NoRelease. /loop.xml leads back to itself and has no last
// answer, so the probe must give up and report Failed.
TEST(FeedProbe, redirectsAreFollowedToTheFinalStatus)
{
    // The handler captures the server it belongs to, which works because it runs only for
    // requests, after construction is complete.
    LocalHttpServer server([&server](const LocalHttpServer::Request &request) {
        if (request.path == "/moved.xml")
            return LocalHttpServer::redirect(server.url(u"/appcast.xml"_s), 301);
        if (request.path == "/withdrawn.xml")
            return LocalHttpServer::redirect(server.url(u"/gone.xml"_s), 302);
        if (request.path == "/gone.xml")
            return LocalHttpServer::answer(410);
        if (request.path == "/loop.xml")
            return LocalHttpServer::redirect(server.url(u"/loop.xml"_s), 307);
        return LocalHttpServer::answer(200);
    });
    ASSERT_TRUE(server.start());
    EXPECT_EQ(probe(server.url(u"/moved.xml"_s)), FeedProbe::Reachable);
    EXPECT_EQ(probe(server.url(u"/withdrawn.xml"_s)), FeedProbe::NoRelease);
    EXPECT_EQ(probe(server.url(u"/loop.xml"_s)), FeedProbe::Failed);
}

TEST(FeedProbe, transferErrorsFail)
{
    EXPECT_EQ(probe(LocalHttpServer::refusingUrl(u"/appcast.xml"_s)), FeedProbe::Failed);
    // A file address yields no HTTP status, so it fails whether or not the file can be read.
    EXPECT_EQ(probe(QUrl(u"file:///etc/hostname"_s)), FeedProbe::Failed) << "not an HTTP answer";

    // A server that never answers: the limit, shortened from 15 seconds for the test, ends it.
    LocalHttpServer silent([](const LocalHttpServer::Request &) { return LocalHttpServer::silence(); });
    ASSERT_TRUE(silent.start());
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(probe(silent.url(u"/appcast.xml"_s), 400ms), FeedProbe::Failed);
    // The limit is 400 ms; 5% off leaves 380, so 360 allows a further 20 ms. The upper bound shows
    // that the limit passed in is the one that counted, not the 15-second default.
    EXPECT_GE(clock.elapsed(), 360) << "Qt's timers may fire up to 5% early, no more";
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(Updater::probeTimeLimit, 15s);
}

// The 404 is marked as fresh for an hour, so an HTTP cache would be entitled to repeat it. A user
// who checks again just after a release must still get the new answer, which the second request on
// the server proves.
TEST(FeedProbe, neverUsesAnEarlierAnswer)
{
    int status = 404;
    LocalHttpServer server([&status](const LocalHttpServer::Request &) {
        LocalHttpServer::Reply reply = LocalHttpServer::answer(status);
        reply.headers.append({QByteArray("Cache-Control"), QByteArray("max-age=3600")});
        return reply;
    });
    ASSERT_TRUE(server.start());
    EXPECT_EQ(probe(server.url(u"/appcast.xml"_s)), FeedProbe::NoRelease);
    status = 200; // the feed has just been published
    EXPECT_EQ(probe(server.url(u"/appcast.xml"_s)), FeedProbe::Reachable);
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_FALSE(server.requests().last().headers.contains("cookie"));
}

TEST_F(UpdaterManualCheck, aReachableFeedLetsTheFrameworkCheck)
{
    for (int reachable : {200, 405, 501}) {
        SCOPED_TRACE(reachable);
        status = reachable;
        // The counter runs on through the loop, so each round compares with its own starting
        // value.
        const int before = framework.updater->checks;
        checkAndWait();
        EXPECT_EQ(framework.updater->checks, before + 1);
    }
    EXPECT_TRUE(fakes.panels->alerts.isEmpty());
    EXPECT_EQ(framework.updater->starts, 1) << "creating the updater started the framework";
}

// With no release or a failed probe the check ends in an alert and the framework stays out of it.
// "Nothing published" reads as up to date, while 500 and 403 admit that the check did not work.
TEST_F(UpdaterManualCheck, noReleaseSaysUpToDateAndAFailureSaysSo)
{
    struct Case {
        int status;
        QPair<QString, QString> alert;
    };
    const Case cases[] = {{404, upToDate}, {410, upToDate}, {500, couldNotCheck}, {403, couldNotCheck}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        status = c.status;
        // Emptied for each case, since ElementsAre with one element also asserts that exactly one
        // alert was shown.
        fakes.panels->alerts.clear();
        checkAndWait();
        EXPECT_THAT(fakes.panels->alerts, ElementsAre(c.alert));
    }
    EXPECT_EQ(framework.updater->checks, 0) << "the framework is not asked";
    EXPECT_EQ(server.requests().size(), 4) << "after each alert a new check probes again";
}

TEST_F(UpdaterManualCheck, anUnreachableServerSaysItCouldNotCheck)
{
    framework.feed = LocalHttpServer::refusingUrl(u"/appcast.xml"_s);
    // Built after the feed address has changed, so this updater works with the refusing address.
    // The fixture's own updater stays idle.
    Updater refused({&test.banner, framework.framework(), fakes.panels, 2s});
    refused.checkNow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !refused.isChecking(); }, 5000));
    EXPECT_THAT(fakes.panels->alerts, ElementsAre(couldNotCheck));
}

TEST_F(UpdaterManualCheck, aSecondCheckWhileTheProbeRunsIsDropped)
{
    // No events are processed between the two calls, so the first probe is certain to be still
    // running when the second check comes in.
    updater->checkNow();
    EXPECT_TRUE(updater->isChecking());
    updater->checkNow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !updater->isChecking(); }, 5000));
    EXPECT_EQ(server.requests().size(), 1) << "one HEAD request, not two";
    EXPECT_EQ(framework.updater->checks, 1);

    updater->checkNow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !updater->isChecking(); }, 5000));
    EXPECT_EQ(server.requests().size(), 2) << "once the probe is over, a new check probes again";
}

TEST_F(UpdaterManualCheck, withoutAFeedTheFrameworkChecksAtOnce)
{
    framework.feed.reset();
    // With no address there is nothing to probe: checkNow() reaches the framework before it
    // returns, so the expectations follow without any wait.
    Updater unconfigured({&test.banner, framework.framework(), fakes.panels, 2s});
    unconfigured.checkNow();
    EXPECT_FALSE(unconfigured.isChecking());
    EXPECT_EQ(framework.updater->checks, 1);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(fakes.panels->alerts.isEmpty());
}

TEST_F(UpdaterNames, appNameAndVersion)
{
    EXPECT_EQ(Updater::appName(), u"Pellimore"_s);
    EXPECT_EQ(Updater::appVersion(), u"1.3"_s);
    const QString name = QCoreApplication::applicationName();
    // Takes the names away one at a time to walk down the fallbacks: display name, then
    // application name, then the program's file name.
    QGuiApplication::setApplicationDisplayName(QString());
    QCoreApplication::setApplicationName(u"zentrova"_s);
    EXPECT_EQ(Updater::appName(), u"zentrova"_s) << "the name stands in for a missing display name";
    QCoreApplication::setApplicationName(QString());
    EXPECT_EQ(Updater::appName(), u"zentrova_tests"_s) << "Qt gives the program's file name for a missing name";
    // The application name belongs to the whole process, so the saved one is put back for the
    // tests that follow.
    QCoreApplication::setApplicationName(name);
}

TEST_F(UpdaterOverFeed, aCheckTheUserAsksForShowsTheStandardWindow)
{
    updater->checkNow();
    ASSERT_TRUE(QTest::qWaitFor([] { return standardDialog() != nullptr; }, 5000));
    QDialog *dialog = standardDialog();
    // The probe sent HEAD, then the framework read the feed.
    EXPECT_EQ(server.count("HEAD"), 1);
    // A second wait, because the dialog can be on screen before the feed has been read; the
    // install button exists only once there is a release to offer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->findChild<QPushButton *>(u"install"_s) != nullptr; }, 5000));
    EXPECT_EQ(server.count("GET"), 1);
    EXPECT_EQ(dialog->findChild<QLabel *>(u"heading"_s)->text(), u"Pellimore 1.4 is available"_s);
    EXPECT_FALSE(test.banner.offer().has_value()) << "the bar is not used";
    EXPECT_EQ(test.badge.label(), std::nullopt) << "and no badge is set";

    // Installing means opening the release's page from the feed's link element in the workspace,
    // after which the dialog is gone.
    QTest::mouseClick(dialog->findChild<QPushButton *>(u"install"_s), Qt::LeftButton);
    EXPECT_THAT(fakes.workspace->opened, ElementsAre(QUrl(u"https://orbex42.com/pellimore/1.4/"_s)));
    EXPECT_EQ(standardDialog(), nullptr);
    EXPECT_TRUE(fakes.panels->alerts.isEmpty());
}

TEST_F(UpdaterOverFeed, aBackgroundCheckShowsTheBarOnTheMainWindow)
{
    // The controller hands out its updater by a general type; the background check and the skipped
    // version are reached through FeedUpdater.
    auto *feed = dynamic_cast<FeedUpdater *>(&updater->controller().updater());
    ASSERT_NE(feed, nullptr);
    feed->checkInBackground();
    ASSERT_TRUE(QTest::qWaitFor([&] { return test.banner.offer().has_value(); }, 5000));
    EXPECT_EQ(test.banner.offer()->version, u"1.4"_s);
    EXPECT_EQ(test.banner.offer()->notes, u"Faster job list"_s);
    EXPECT_EQ(test.banner.host().window(), &window);
    EXPECT_EQ(test.badge.label(), u"1"_s);
    EXPECT_EQ(standardDialog(), nullptr) << "the framework's own window does not appear";
    EXPECT_EQ(server.count("HEAD"), 0) << "only a manual check probes";

    // Skip ends the session and clears the badge. What is remembered is the feed's pm:version,
    // "7", not the "1.4" shown to the user.
    test.banner.choose(UpdateBannerChoice::Skip);
    EXPECT_EQ(feed->skippedVersion(), u"7"_s);
    EXPECT_FALSE(feed->isInSession());
    EXPECT_EQ(test.badge.label(), std::nullopt);
}
