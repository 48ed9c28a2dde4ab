/*
 * Checks the list model with a temporary cache folder, an in-memory resource copy, a memo local to
 * each test and a local HTTPS server, so the process-wide memo is not involved. The fixture's
 * loader() ties these together, and each test changes one of them before it builds a list. Results
 * are compared as entry ids, source, signal counts and memo content. Since a list fills itself in
 * its constructor, files and resource copy have to be prepared before the list is built.
 */
#include "MoreAppsList.h"

#include "FeedFixtures.h"
#include "LocalHttpServer.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gmock/gmock.h>

using namespace Qt::StringLiterals;
using FeedFixtures::waitFor;

namespace {

// Keeps the order of the entries, so a comparison of ids also checks that the feed order survived.
QStringList ids(const QList<MoreAppsEntry> &entries)
{
    QStringList result;
    for (const MoreAppsEntry &entry : entries)
        result.append(entry.id);
    return result;
}

// own (this host), twin (the host's bundle identifier), a maker-site, an App Store and a store entry.
MoreAppsFeed mixedFeed()
{
    MoreAppsFeed feed;
    feed.apps = {FeedFixtures::entry(u"pellimore"_s), FeedFixtures::entry(u"twin"_s),
                 FeedFixtures::entry(u"site"_s),
                 FeedFixtures::entry(u"store"_s, u"https://store.orbex42.com/store"_s),
                 FeedFixtures::entry(u"appstore"_s, u"https://apps.apple.com/app/appstore/id6400000009"_s)};
    // Positions matter: index 1 is twin, which gets the host's own bundle identifier, and index 2
    // is site, whose identifier the filter test later gives to another host.
    feed.apps[1].bundleId = u"com.orbex42.Zentrova"_s;
    feed.apps[2].bundleId = u"com.orbex42.Site"_s;
    return feed;
}

MoreAppsConfig directConfig()
{
    // The direct edition with the network allowed; tests that need another case change fields of
    // their copy.
    return MoreAppsConfig::make(u"pellimore"_s, std::nullopt, true, u"com.orbex42.Zentrova"_s, true,
                                FeedFixtures::hosts(), u"orbex42"_s);
}

class ListTest : public testing::Test
{
protected:
    QTemporaryDir home;
    std::optional<QByteArray> resourceCopy = mixedFeed().toJson();
    MoreAppsMemo memo;

    QString cacheFolder() const { return home.path() + u"/MoreApps"_s; }

    MoreAppsLoader loader(const QList<MoreAppsFeedSource> &feeds = {}) const
    {
        MoreAppsLoader loader;
        loader.feeds = feeds;
        loader.cacheDirectory = cacheFolder();
        // The lambda captures the fixture, not the bytes, so each load sees resourceCopy as the
        // test has it at that moment.
        loader.bundled = [this] { return resourceCopy; };
        loader.now = [] { return QDateTime::currentDateTimeUtc(); };
        loader.transport = MoreAppsNetwork::transport(LocalHttpServer::authority());
        loader.hosts = FeedFixtures::hosts();
        return loader;
    }

    // Plants the cache file directly, so a test gets a cached feed without a download.
    void storeCache(const MoreAppsFeed &feed) const
    {
        TestFiles::write(cacheFolder() + u"/more-apps.json"_s, feed.toJson());
    }
};

} // namespace

TEST(MoreAppsList, filteredForTheHost)
{
    struct Case {
        const char *name;
        MoreAppsConfig config;
        QStringList kept;
    };
    // Own id and twin go as before; site and store then go because they do not lead to the App
    // Store, which leaves one entry.
    MoreAppsConfig appStoreEdition = directConfig();
    appStoreEdition.isDirect = false;
    // Without a bundle identifier that rule is skipped, so twin stays and pellimore alone goes, by
    // its id.
    MoreAppsConfig noBundle = directConfig();
    noBundle.bundleID.reset();
    // No entry has the id "other", so only the bundle identifier drops something: site goes, while
    // pellimore and twin stay.
    MoreAppsConfig otherApp = directConfig();
    otherApp.thisApp = u"other"_s;
    otherApp.bundleID = u"com.orbex42.Site"_s;
    const Case cases[] = {
        {"direct: all but the own id and the own bundle identifier", directConfig(), {u"site"_s, u"store"_s, u"appstore"_s}},
        {"App Store edition: App Store links only", appStoreEdition, {u"appstore"_s}},
        {"no bundle identifier: only the id drops an entry", noBundle, {u"twin"_s, u"site"_s, u"store"_s, u"appstore"_s}},
        {"another host", otherApp, {u"pellimore"_s, u"twin"_s, u"store"_s, u"appstore"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ids(MoreAppsList::filtered(mixedFeed().apps, c.config)), c.kept);
    }
}

TEST_F(ListTest, fillsFromTheCacheThenTheResourceCopy)
{
    {
        MoreAppsList list(directConfig(), loader(), false, memo);
        EXPECT_EQ(list.source(), MoreAppsSource::Bundled);
        EXPECT_EQ(ids(list.apps()), (QStringList{u"site"_s, u"store"_s, u"appstore"_s}));
    }
    // The resource copy is still there with its own entries, so seeing app-1 and app-2 proves that
    // the cache is preferred.
    storeCache(FeedFixtures::feed(2));
    {
        MoreAppsList list(directConfig(), loader(), false, memo);
        EXPECT_EQ(list.source(), MoreAppsSource::Cache);
        EXPECT_EQ(ids(list.apps()), (QStringList{u"app-1"_s, u"app-2"_s}));
    }
    QDir(cacheFolder()).removeRecursively();
    // An empty JSON object gives no usable feed, so the list stays at the source None rather than
    // becoming an empty Bundled one.
    resourceCopy = QByteArray("{}");
    {
        MoreAppsList list(directConfig(), loader(), false, memo);
        EXPECT_EQ(list.source(), MoreAppsSource::None);
        EXPECT_TRUE(list.apps().isEmpty());
    }
    // With useMemo false a list must not write the memo either, even though two of the three lists
    // found a feed.
    EXPECT_EQ(memo, MoreAppsMemo{});
}

TEST_F(ListTest, laterListsReadTheMemoNotTheFiles)
{
    storeCache(mixedFeed());
    MoreAppsList first(directConfig(), loader(), true, memo);
    EXPECT_EQ(first.source(), MoreAppsSource::Cache);
    // The memo holds the feed unfiltered, with pellimore and twin still in it; that is what lets a
    // list of another edition filter it anew.
    EXPECT_EQ(memo, (MoreAppsMemo{mixedFeed(), MoreAppsSource::Cache}));

    // With the files gone, a second list still shows the memo's feed, filtered its own way.
    QDir(cacheFolder()).removeRecursively();
    resourceCopy.reset();
    MoreAppsConfig appStoreEdition = directConfig();
    appStoreEdition.isDirect = false;
    MoreAppsList second(appStoreEdition, loader(), true, memo);
    EXPECT_EQ(second.source(), MoreAppsSource::Cache);
    EXPECT_EQ(ids(second.apps()), QStringList{u"appstore"_s});
    // Without the memo, the same list finds nothing.
    MoreAppsList third(appStoreEdition, loader(), false, memo);
    EXPECT_EQ(third.source(), MoreAppsSource::None);
}

TEST_F(ListTest, refreshShowsADownloadAndMakesItTheCachedFeed)
{
    const MoreAppsFeed downloaded = FeedFixtures::feed(3);
    LocalHttpServer server(LocalHttpServer::Scheme::Https, [&](const LocalHttpServer::Request &) {
        LocalHttpServer::Reply reply;
        reply.body = downloaded.toJson();
        return reply;
    });
    ASSERT_TRUE(server.start());
    const QList<MoreAppsFeedSource> feeds{{server.url(u"/mac/more-apps-2.json"_s), 200}};

    MoreAppsList list(directConfig(), loader(feeds), true, memo);
    // Building this list also put the resource copy into the memo, so the check after the refresh
    // shows that the entry was replaced.
    ASSERT_EQ(list.source(), MoreAppsSource::Bundled);
    QSignalSpy appsChanged(&list, &MoreAppsList::appsChanged);
    QSignalSpy sourceChanged(&list, &MoreAppsList::sourceChanged);
    // The returned future ends only after the feed is applied and the memo written, so the checks
    // below need no further wait.
    ASSERT_TRUE(waitFor(list.refresh()));
    EXPECT_EQ(list.source(), MoreAppsSource::Network);
    EXPECT_EQ(ids(list.apps()), (QStringList{u"app-1"_s, u"app-2"_s, u"app-3"_s}));
    EXPECT_EQ(appsChanged.size(), 1);
    EXPECT_EQ(sourceChanged.size(), 1);
    // The list that downloaded the feed says Network, but the memo stores Cache, because for later
    // lists the feed is no longer fresh from the server.
    EXPECT_EQ(memo, (MoreAppsMemo{downloaded, MoreAppsSource::Cache}));

    MoreAppsList later(directConfig(), loader(feeds), true, memo);
    EXPECT_EQ(later.source(), MoreAppsSource::Cache);
    EXPECT_EQ(later.apps(), list.apps());

    // The day's check is done: a second refresh brings nothing and changes nothing.
    ASSERT_TRUE(waitFor(list.refresh()));
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(appsChanged.size(), 1);
    EXPECT_EQ(sourceChanged.size(), 1);
}

TEST_F(ListTest, noNetworkNoDownload)
{
    // The server runs although no request is expected: an unwanted one would be recorded here and
    // fail the test.
    LocalHttpServer server(LocalHttpServer::Scheme::Https, [](const LocalHttpServer::Request &) { return LocalHttpServer::Reply{}; });
    ASSERT_TRUE(server.start());
    MoreAppsConfig offline = directConfig();
    offline.allowsNetwork = false;
    MoreAppsList list(offline, loader({{server.url(u"/mac/more-apps-2.json"_s), 200}}), false, memo);
    ASSERT_TRUE(waitFor(list.refresh()));
    EXPECT_EQ(list.source(), MoreAppsSource::Bundled);
    EXPECT_TRUE(server.requests().isEmpty());
    // refresh() returns a finished future before it reaches the loader, so no check leaves a trace
    // on disk.
    EXPECT_FALSE(QFile::exists(cacheFolder() + u"/more-apps.meta.json"_s));
}

TEST_F(ListTest, storingAnEqualValueNotifiesNoOne)
{
    MoreAppsList list(directConfig(), loader(), false, memo);
    QSignalSpy appsChanged(&list, &MoreAppsList::appsChanged);
    QSignalSpy sourceChanged(&list, &MoreAppsList::sourceChanged);
    list.apply(mixedFeed(), MoreAppsSource::Bundled);
    EXPECT_EQ(appsChanged.size(), 0);
    EXPECT_EQ(sourceChanged.size(), 0);
    // Same entries with a new source: each setter compares its own value, so only sourceChanged is
    // emitted.
    list.apply(mixedFeed(), MoreAppsSource::Cache);
    EXPECT_EQ(appsChanged.size(), 0);
    EXPECT_EQ(sourceChanged.size(), 1);
    MoreAppsFeed changed = mixedFeed();
    // Index 2 is site, which passes the filter. A change to pellimore or twin would be filtered
    // out and emit nothing, since the filtered lists are what is compared.
    changed.apps[2].detail = u"Another line."_s;
    list.apply(changed, MoreAppsSource::Cache);
    EXPECT_EQ(appsChanged.size(), 1);
    EXPECT_EQ(sourceChanged.size(), 1);
}

TEST(MoreAppsConfig, trackingSourceDefaultsToTheHostsId)
{
    const MoreAppsHosts hosts = FeedFixtures::hosts();
    EXPECT_EQ(MoreAppsConfig::make(u"pellimore"_s, std::nullopt, true, std::nullopt, true, hosts, u"orbex42"_s).utmSource,
              u"pellimore"_s);
    EXPECT_EQ(MoreAppsConfig::make(u"pellimore"_s, u"pellimore-help"_s, true, std::nullopt, true, hosts, u"orbex42"_s).utmSource,
              u"pellimore-help"_s);
    // Nothing is sandboxed here, so the entitlements never keep the list off the network.
    EXPECT_TRUE(MoreAppsConfig::networkAllowedByEntitlements());
}
