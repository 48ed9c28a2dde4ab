/*
 * Runs the loader against an HTTPS server on the local machine, with a temporary cache folder and
 * a clock that moves only when a test moves it. The fixture gives the loader two feed addresses on
 * that server, and the refresh tests compare what the refresh brought, which requests were made
 * and what the cache folder holds afterwards. Tests that loop over cases empty the cache folder
 * before each one, because a record left by one case would decide whether the next makes a check
 * at all. The last tests read local copies, defaults and the record format without a server.
 */
#include "MoreAppsLoader.h"

#include "FeedFixtures.h"
#include "LocalHttpServer.h"
#include "MoreAppsValidator.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gmock/gmock.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Reply = LocalHttpServer::Reply;
using Request = LocalHttpServer::Request;
constexpr LocalHttpServer::Scheme https = LocalHttpServer::Scheme::Https;
using FeedFixtures::awaited;

namespace {

// The loader under test lists this path first and the fallback second, so the requests are
// expected in that order.
const QByteArray primaryPath = "/mac/more-apps-2.json";
const QByteArray fallbackPath = "/mac/more-apps.json";

// What a refresh brought, once it has finished.
using Refresh = std::optional<std::optional<MoreAppsFeed>>;
// Holds an outer optional with an empty inner one: the refresh finished and had no feed. An empty
// outer optional means that the wait ended before the refresh did, so the two must not be mixed
// up.
const Refresh broughtNothing{std::in_place};

Refresh brought(const std::optional<MoreAppsFeed> &feed)
{
    return Refresh(std::in_place, feed);
}

// Repeats the loader's formula, which sits in an anonymous namespace and cannot be called from
// here. The fixture's clock, 2026-03-01 09:00 UTC, is 9,190 days and 9 hours after the epoch:
// 9,190 * 86,400 + 32,400 = 794,048,400.
double referenceSeconds(const QDateTime &date)
{
    return double(date.toMSecsSinceEpoch() - 978307200000) / 1000.0;
}

// The body is the feed's own JSON, so a test can compare the stored file with toJson byte for
// byte.
Reply feedReply(const MoreAppsFeed &feed, QList<std::pair<QByteArray, QByteArray>> headers = {})
{
    Reply reply;
    reply.body = feed.toJson();
    reply.headers = std::move(headers);
    return reply;
}

Reply status(int code)
{
    Reply reply;
    reply.status = code;
    return reply;
}

// A file that cannot be opened reads as empty. An empty storedFeed can therefore mean a missing
// file, and storedMeta gives nothing then, because empty bytes are not a JSON object.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class LoaderTest : public testing::Test
{
protected:
    // Removed with everything in it when the fixture is destroyed. GoogleTest builds a new fixture
    // for each test, so no cache passes from one test to another.
    QTemporaryDir home;
    // Read through the loader's now function at each call, so moving it also moves the time for a
    // loader that already exists.
    QDateTime clock{QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc()};
    // The two feeds differ in size, so a test can tell a cached feed from a downloaded one.
    const MoreAppsFeed cachedFeed = FeedFixtures::feed(3);
    const MoreAppsFeed newFeed = FeedFixtures::feed(5);

    QString cacheFolder() const { return home.path() + u"/Caches/com.orbex42.Zentrova/MoreApps"_s; }

    MoreAppsLoader loaderFor(const LocalHttpServer &server) const
    {
        MoreAppsLoader loader;
        // The limits of 200 and 60 entries differ on purpose for the tests that send a feed
        // between them or just past the smaller one.
        loader.feeds = {{server.url(QString::fromLatin1(primaryPath)), 200}, {server.url(QString::fromLatin1(fallbackPath)), 60}};
        loader.cacheDirectory = cacheFolder();
        // Without a resource copy, a feed can come only from the server or the cache folder.
        loader.bundled = [] { return std::nullopt; };
        // Captures the fixture, which must outlive this loader and the copies a refresh makes of
        // it.
        loader.now = [this] { return clock; };
        loader.transport = MoreAppsNetwork::transport(LocalHttpServer::authority());
        loader.hosts = FeedFixtures::hosts();
        return loader;
    }

    void storeCache(const QByteArray &body, const MoreAppsLoader::Meta &meta) const
    {
        // Tests for null, not for empty: a default QByteArray writes the record alone, as if the
        // cached body had been lost, while any other value is written as the body.
        if (!body.isNull())
            TestFiles::write(cacheFolder() + u"/more-apps.json"_s, body);
        TestFiles::write(cacheFolder() + u"/more-apps.meta.json"_s, meta.toJson());
    }

    std::optional<MoreAppsLoader::Meta> storedMeta() const
    {
        return MoreAppsLoader::Meta::fromJson(readAll(cacheFolder() + u"/more-apps.meta.json"_s));
    }

    QByteArray storedFeed() const { return readAll(cacheFolder() + u"/more-apps.json"_s); }

    // Exactly 86,400 seconds back, the smallest age at which a check is due.
    double dayBefore() const { return referenceSeconds(clock) - 86400; }
};

} // namespace

// Follows one loader through a first download, a quiet day and the next check, with the server
// giving the same full answer each time.
TEST_F(LoaderTest, downloadsStoresAndThenWaitsADay)
{
    LocalHttpServer server(https, [&](const Request &) {
        return feedReply(newFeed, {{"ETag", "\"v7\""}, {"Last-Modified", "Sun, 01 Mar 2026 08:00:00 GMT"}, {"Set-Cookie", "seen=1"}});
    });
    ASSERT_TRUE(server.start());
    const MoreAppsLoader loader = loaderFor(server);

    EXPECT_EQ(awaited(loader.refreshIfStale()), brought(newFeed));
    ASSERT_EQ(server.requests().size(), 1);
    const Request &request = server.requests().at(0);
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, primaryPath);
    EXPECT_EQ(request.headers.value("accept"), "application/json");
    // The cache folder is still empty here, so there is no ETag or date to send.
    EXPECT_FALSE(request.headers.contains("if-none-match"));
    EXPECT_FALSE(request.headers.contains("if-modified-since"));

    EXPECT_EQ(storedFeed(), newFeed.toJson());
    // The values follow the order of the fields in Meta: ETag, Last-Modified, check time, address.
    // The time is that of the fixture's clock, not of the real one.
    const MoreAppsLoader::Meta expected{u"\"v7\""_s, u"Sun, 01 Mar 2026 08:00:00 GMT"_s, referenceSeconds(clock),
                                        server.url(QString::fromLatin1(primaryPath)).toString()};
    EXPECT_EQ(storedMeta(), expected);
    EXPECT_EQ(loader.loadLocal(), (MoreAppsLoader::LocalFeed{newFeed, MoreAppsSource::Cache}));

    // The same day: no request at all, and the cookie of the first answer is never sent back.
    clock = clock.addSecs(86399);
    EXPECT_EQ(awaited(loader.refreshIfStale()), broughtNothing);
    EXPECT_EQ(server.requests().size(), 1);
    // 86,399 + 1 makes 86,400 seconds since the recorded check, so the next one is due.
    clock = clock.addSecs(1);
    EXPECT_TRUE(awaited(loader.refreshIfStale()).has_value());
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_FALSE(server.requests().at(1).headers.contains("cookie"));
    // The cached feed is readable and its record names the primary address, so the second request
    // to that address is conditional.
    EXPECT_EQ(server.requests().at(1).headers.value("if-none-match"), "\"v7\"");
}

// Each case is judged twice: by isStale directly, and by whether a refresh sends requests.
TEST_F(LoaderTest, whenACheckIsDue)
{
    struct Case {
        const char *name;
        QByteArray meta; // empty: no meta file
        bool due;
    };
    // The cases print this number with the 'f' format and three decimals. The default format keeps
    // six significant digits and would turn 794048400 into 7.94048e+08, which is 400 seconds too
    // early.
    const double now = referenceSeconds(clock);
    const Case cases[] = {
        {"no meta file", {}, true},
        {"meta not JSON", "checkedAt: yesterday", true},
        {"meta with a field of the wrong type", R"({"checkedAt":)" + QByteArray::number(now, 'f', 3) + R"(,"etag":5})", true},
        {"no checkedAt", R"({"etag":"\"v1\""})", true},
        {"checked 86,399 seconds ago", R"({"checkedAt":)" + QByteArray::number(now - 86399, 'f', 3) + "}", false},
        {"checked 86,400 seconds ago", R"({"checkedAt":)" + QByteArray::number(now - 86400, 'f', 3) + "}", true},
        {"checked one second in the future", R"({"checkedAt":)" + QByteArray::number(now + 1, 'f', 3) + "}", true},
        {"checked a moment ago, with a fraction", R"({"checkedAt":)" + QByteArray::number(now - 0.5, 'f', 3) + "}", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(cacheFolder()).removeRecursively();
        if (!c.meta.isEmpty())
            TestFiles::write(cacheFolder() + u"/more-apps.meta.json"_s, c.meta);
        // A 404 on both paths makes a due check ask both feeds, so two requests mean that a check
        // was made and none that it was not. The refresh brings nothing either way.
        LocalHttpServer server(https, [](const Request &) { return status(404); });
        ASSERT_TRUE(server.start());
        const MoreAppsLoader loader = loaderFor(server);
        EXPECT_EQ(loader.isStale(), c.due);
        EXPECT_EQ(awaited(loader.refreshIfStale()), broughtNothing);
        EXPECT_EQ(server.requests().size(), c.due ? 2 : 0);
        // A check, even a failed one, leaves a record of when it began.
        if (c.due) {
            // With no record on disk, value_or supplies an empty one, so the comparison fails
            // instead of reading an optional that holds nothing.
            EXPECT_EQ(storedMeta().value_or(MoreAppsLoader::Meta{}).checkedAt, now);
        }
    }
}

TEST_F(LoaderTest, notModifiedKeepsTheCacheAndAsksNoFurther)
{
    // A request to the fallback would get a 500 and still bring nothing, so only the request count
    // below shows that the check ended at the 304.
    LocalHttpServer server(https, [](const Request &request) { return request.path == primaryPath ? status(304) : status(500); });
    ASSERT_TRUE(server.start());
    const QString primary = server.url(QString::fromLatin1(primaryPath)).toString();
    // The record has to be a day old for a check to be made, and has to name the primary address
    // for the request to be conditional.
    storeCache(cachedFeed.toJson(), {u"\"v1\""_s, u"Sat, 28 Feb 2026 10:00:00 GMT"_s, dayBefore(), primary});

    const MoreAppsLoader loader = loaderFor(server);
    EXPECT_EQ(awaited(loader.refreshIfStale()), broughtNothing);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().at(0).headers.value("if-none-match"), "\"v1\"");
    EXPECT_EQ(server.requests().at(0).headers.value("if-modified-since"), "Sat, 28 Feb 2026 10:00:00 GMT");
    EXPECT_EQ(storedFeed(), cachedFeed.toJson());
    // Only the check time has moved, by 86,400 seconds. The rest must survive, or the next check
    // could not be conditional.
    const MoreAppsLoader::Meta expected{u"\"v1\""_s, u"Sat, 28 Feb 2026 10:00:00 GMT"_s, referenceSeconds(clock), primary};
    EXPECT_EQ(storedMeta(), expected);
}

// In the first case the record names the primary and has an ETag, but there is no body, so neither
// request is conditional and the fallback's feed is accepted. In the second the record names the
// fallback: the primary's 304 counts as a failure, and the fallback's 304 answers a conditional
// request and ends the check with nothing.
TEST_F(LoaderTest, conditionalHeadersOnlyForTheFeedTheCacheCameFrom)
{
    struct Case {
        const char *name;
        bool cacheValid;
        bool metaNamesFallback;
        bool primaryConditional;
        bool fallbackConditional;
    };
    const Case cases[] = {
        {"cached file missing, record with an etag: both unconditional", false, false, false, false},
        {"cache from the fallback: only the fallback is conditional", true, true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(cacheFolder()).removeRecursively();
        // The primary's 304 to an unconditional request counts as failed, so the fallback is asked.
        LocalHttpServer server(https, [&](const Request &request) {
            if (request.path == primaryPath)
                return status(304);
            return c.fallbackConditional ? status(304) : feedReply(newFeed);
        });
        ASSERT_TRUE(server.start());
        const QUrl named = server.url(QString::fromLatin1(c.metaNamesFallback ? fallbackPath : primaryPath));
        // The null body in the first case leaves a record without a cached feed beside it.
        storeCache(c.cacheValid ? cachedFeed.toJson() : QByteArray(), {u"\"v1\""_s, std::nullopt, dayBefore(), named.toString()});

        const auto result = awaited(loaderFor(server).refreshIfStale());
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, c.fallbackConditional ? std::nullopt : std::optional<MoreAppsFeed>(newFeed));
        ASSERT_EQ(server.requests().size(), 2);
        EXPECT_EQ(server.requests().at(0).headers.contains("if-none-match"), c.primaryConditional);
        EXPECT_EQ(server.requests().at(1).headers.contains("if-none-match"), c.fallbackConditional);
        EXPECT_EQ(server.requests().at(1).path, fallbackPath);
    }
}

TEST_F(LoaderTest, failedFeedsFallBackInOrder)
{
    struct Case {
        const char *name;
        Reply primary;
        Reply fallback;
        std::optional<MoreAppsFeed> result;
        int requests;
        std::optional<QByteArray> cacheFrom; // the path the stored record names
    };
    // 150 lies between the limits of 60 and 200, so it passes only if the primary's own limit is
    // applied. 61 is one entry too many for the fallback.
    const MoreAppsFeed primaryLimit = FeedFixtures::feed(150);
    const MoreAppsFeed overFallbackLimit = FeedFixtures::feed(61);
    // Well-formed JSON with status 200, so only the validator can turn it down.
    Reply invalidBody = status(200);
    invalidBody.body = R"({"schema":1,"apps":[]})";
    const Case cases[] = {
        {"404 on the primary, then the fallback's feed", status(404), feedReply(newFeed), newFeed, 2, fallbackPath},
        {"a rejected body on the primary, then the fallback's feed", invalidBody, feedReply(newFeed), newFeed, 2, fallbackPath},
        {"150 entries from the primary are accepted", feedReply(primaryLimit), status(500), primaryLimit, 1, primaryPath},
        {"61 entries from the fallback are too many", status(404), feedReply(overFallbackLimit), std::nullopt, 2, std::nullopt},
        {"every feed fails", status(500), status(410), std::nullopt, 2, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(cacheFolder()).removeRecursively();
        LocalHttpServer server(https, [&](const Request &request) { return request.path == primaryPath ? c.primary : c.fallback; });
        ASSERT_TRUE(server.start());
        // The result is wrapped once more, so an expected lack of a feed still requires that the
        // refresh finished.
        EXPECT_EQ(awaited(loaderFor(server).refreshIfStale()), std::optional<std::optional<MoreAppsFeed>>(c.result));
        EXPECT_EQ(server.requests().size(), c.requests);
        const std::optional<MoreAppsLoader::Meta> meta = storedMeta();
        // The record exists even when every feed fails, because it is written before the first
        // request.
        ASSERT_TRUE(meta.has_value());
        EXPECT_EQ(meta->checkedAt, referenceSeconds(clock));
        if (c.cacheFrom) {
            EXPECT_EQ(meta->url, server.url(QString::fromLatin1(*c.cacheFrom)).toString());
            EXPECT_EQ(storedFeed(), c.result->toJson());
        } else {
            // The folder was emptied before the case and nothing was accepted, so the record holds
            // the check time without an address.
            EXPECT_EQ(meta->url, std::nullopt);
            EXPECT_TRUE(storedFeed().isEmpty());
        }
    }
}

// Starts each case from a record with old header values and checks that a new download replaces
// them, whether or not its own headers can be kept. The limit is 200 bytes: 200 are stored and 201
// are dropped.
TEST_F(LoaderTest, responseHeadersAreStoredOnlyWhenClean)
{
    struct Case {
        const char *name;
        QList<std::pair<QByteArray, QByteArray>> headers;
        std::optional<QString> etag;
    };
    const Case cases[] = {
        {"no ETag replaces a stored one with none", {}, std::nullopt},
        {"an ETag of 200 characters", {{"ETag", QByteArray(200, 'e')}}, QString(200, u'e')},
        {"an ETag of 201 characters", {{"ETag", QByteArray(201, 'e')}}, std::nullopt},
        {"an ETag with a non-ASCII character", {{"ETag", "\"caf\xc3\xa9\""}}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(cacheFolder()).removeRecursively();
        LocalHttpServer server(https, [&](const Request &) { return feedReply(newFeed, c.headers); });
        ASSERT_TRUE(server.start());
        // No body and no address, so the request is unconditional. The old values are there only
        // to be replaced.
        storeCache(QByteArray(), {u"\"old\""_s, u"Sat, 28 Feb 2026 10:00:00 GMT"_s, dayBefore(), std::nullopt});
        EXPECT_EQ(awaited(loaderFor(server).refreshIfStale()), brought(newFeed));
        const std::optional<MoreAppsLoader::Meta> meta = storedMeta();
        ASSERT_TRUE(meta.has_value());
        EXPECT_EQ(meta->etag, c.etag);
        // No case sends Last-Modified, so the old date must be gone in each of them.
        EXPECT_EQ(meta->lastModified, std::nullopt);
    }
}

TEST_F(LoaderTest, redirectsMayNotLeaveTheHostOrHTTPS)
{
    struct Case {
        const char *name;
        QByteArray location; // %1 stands for the port
        bool accepted;
    };
    const Case cases[] = {
        {"the same host in capitals", "https://LOCALHOST:%1/moved.json", true},
        {"another host", "https://127.0.0.1:%1/moved.json", false},
        {"plain HTTP", "http://localhost:%1/moved.json", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(cacheFolder()).removeRecursively();
        // The handler needs the port for its Location header, but the port is known only after the
        // server has started. It is captured by reference and filled in before the first request.
        quint16 port = 0;
        LocalHttpServer server(https, [&](const Request &request) {
            if (request.path == primaryPath) {
                Reply moved = status(302);
                // replace changes the array it is called on, so it works on a copy of the constant
                // case.
                moved.headers = {{"Location", QByteArray(c.location).replace("%1", QByteArray::number(port))}};
                return moved;
            }
            return request.path == "/moved.json" ? feedReply(newFeed) : status(404);
        });
        ASSERT_TRUE(server.start());
        port = server.serverPort();
        const auto result = awaited(loaderFor(server).refreshIfStale());
        ASSERT_TRUE(result.has_value());
        // The fallback answers 404 here, so a refused redirect leaves the refresh with no feed at
        // all.
        EXPECT_EQ(*result, c.accepted ? std::optional<MoreAppsFeed>(newFeed) : std::nullopt);
        // A refused redirect counts as a failed feed: the fallback is asked next.
        EXPECT_EQ(server.requests().last().path, c.accepted ? "/moved.json" : fallbackPath);
    }
}

TEST_F(LoaderTest, bodiesOverTheLimitAreCutOff)
{
    struct Case {
        const char *name;
        Reply reply;
        bool accepted;
    };
    const MoreAppsFeed feed = FeedFixtures::feed(2);
    // Padding brings the body to exactly the size limit, and it must still decode to the same
    // feed. Together with the body one byte longer, it tests both sides of the limit.
    const QByteArray atLimit = FeedFixtures::padded(feed, MoreAppsValidator::sizeLimit);
    Reply exactWithLength;
    exactWithLength.body = atLimit;
    Reply exactWithoutLength = exactWithLength;
    exactWithoutLength.sendLength = false;
    Reply onePastWithoutLength = exactWithoutLength;
    onePastWithoutLength.body += ' ';
    // The server announces a huge body and then sends one byte every 50 ms: only stopping at the
    // announcement ends this before the test's wait does.
    Reply announcedTooMuch;
    announcedTooMuch.body = atLimit;
    announcedTooMuch.announcedLength = 10'000'000;
    announcedTooMuch.pace = Reply::Pace::Trickle;
    // No length, and bytes for as long as the client reads: only counting what arrived ends it.
    Reply endless;
    endless.sendLength = false;
    endless.pace = Reply::Pace::Endless;
    const Case cases[] = {
        {"exactly the limit with Content-Length", exactWithLength, true},
        {"exactly the limit without Content-Length", exactWithoutLength, true},
        {"one byte past the limit without Content-Length", onePastWithoutLength, false},
        {"Content-Length over the limit", announcedTooMuch, false},
        {"an endless body without Content-Length", endless, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(cacheFolder()).removeRecursively();
        LocalHttpServer server(https, [&](const Request &request) { return request.path == primaryPath ? c.reply : status(404); });
        ASSERT_TRUE(server.start());
        MoreAppsLoader loader = loaderFor(server);
        // Both time-outs are set far beyond the wait given to awaited. With the usual limits a
        // body that was never cut off would end in a time-out, which brings no feed either and
        // would look like a refusal.
        loader.requestTimeout = 120s;
        loader.resourceTimeout = 120s;
        const auto result = awaited(loader.refreshIfStale(), 20);
        ASSERT_TRUE(result.has_value()) << "the download was not cut off";
        EXPECT_EQ(*result, c.accepted ? std::optional<MoreAppsFeed>(feed) : std::nullopt);
        // An accepted body ends the check after one request. A refused one sends the loader on to
        // the fallback, which answers 404.
        EXPECT_EQ(server.requests().size(), c.accepted ? 1 : 2);
        if (c.reply.pace == Reply::Pace::Trickle) {
            // At one byte every 50 ms, 100 bytes would take five seconds, so a smaller count shows
            // that the loader stopped at the announced length.
            EXPECT_LT(server.bodyBytesSent(), 100);
        }
    }
}

TEST_F(LoaderTest, slowServersHitTheTimeOuts)
{
    struct Case {
        const char *name;
        Reply::Pace pace;
        std::chrono::milliseconds requestTimeout;
        std::chrono::milliseconds resourceTimeout;
    };
    // Each case has one short limit and sets the other to 120 seconds, so only the short one can
    // end the request. With a byte every 50 ms the wait for the next byte stays short, and the 700
    // ms for the whole request run out after about 14 bytes.
    const Case cases[] = {
        {"silent: the wait for the next bytes", Reply::Pace::Silent, 300ms, 120s},
        {"a byte every 50 ms: the limit on the whole request", Reply::Pace::Trickle, 120s, 700ms},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(cacheFolder()).removeRecursively();
        LocalHttpServer server(https, [&](const Request &) {
            // The body is a valid feed, so a loader that waited for all of it would bring a feed
            // and fail the test.
            Reply slow = feedReply(newFeed);
            slow.pace = c.pace;
            return slow;
        });
        ASSERT_TRUE(server.start());
        MoreAppsLoader loader = loaderFor(server);
        loader.requestTimeout = c.requestTimeout;
        loader.resourceTimeout = c.resourceTimeout;
        // What the loader asked and how each ended, seen from its side: on a loaded machine a short
        // limit can end an exchange before its request has reached the server at all.
        auto asked = std::make_shared<QList<std::pair<QByteArray, HttpExchange::Result>>>();
        // The initializer copies the real transport before the assignment replaces it. A wrapper
        // that looked up loader.transport at call time would call itself.
        loader.transport = [send = loader.transport, asked](const HttpExchange::Request &request) {
            const QByteArray path = request.url.path().toUtf8();
            // The result is noted before it is passed on, and the second request starts only after
            // the first has failed, so the list keeps the order of the requests.
            return send(request).then([asked, path](const HttpExchange::Result &result) {
                asked->append({path, result});
                return result;
            });
        };
        EXPECT_EQ(awaited(loader.refreshIfStale(), 20), broughtNothing);
        const HttpExchange::Result timedOut = HttpExchange::Failure{u"The request timed out."_s};
        EXPECT_EQ(*asked, (QList<std::pair<QByteArray, HttpExchange::Result>>{{primaryPath, timedOut}, {fallbackPath, timedOut}}));
        // Both feeds timed out, and the check still counts: no further request for a day.
        clock = clock.addSecs(3600);
        EXPECT_EQ(awaited(loader.refreshIfStale()), broughtNothing);
        EXPECT_EQ(asked->size(), 2);
    }
}

TEST_F(LoaderTest, aDownloadThatCannotBeStoredIsStillReturned)
{
    // A file where the cache's parent folder should be: nothing can be created below it.
    TestFiles::write(home.path() + u"/Caches"_s, {});
    LocalHttpServer server(https, [&](const Request &) { return feedReply(newFeed); });
    ASSERT_TRUE(server.start());
    const MoreAppsLoader loader = loaderFor(server);
    // Creating the folder fails for the check's record and again for the download. Neither failure
    // is reported, and the feed is passed on all the same.
    EXPECT_EQ(awaited(loader.refreshIfStale()), brought(newFeed));
    EXPECT_EQ(loader.readCache(), std::nullopt);
    // Nothing recorded the check, so the next refresh tries again.
    EXPECT_TRUE(loader.isStale());
}

TEST_F(LoaderTest, localFeedComesFromTheCacheThenTheResourceCopy)
{
    // The clock and the transport stay unset: an empty std::function throws when called, so this
    // also shows that loadLocal needs neither.
    MoreAppsLoader loader;
    loader.cacheDirectory = cacheFolder();
    loader.hosts = FeedFixtures::hosts();
    const MoreAppsFeed bundledFeed = FeedFixtures::feed(4);
    loader.bundled = [&] { return std::optional<QByteArray>(bundledFeed.toJson()); };

    EXPECT_EQ(loader.loadLocal(), (MoreAppsLoader::LocalFeed{bundledFeed, MoreAppsSource::Bundled}));
    // The cache is read with the primary's limit: 201 entries are too many.
    storeCache(FeedFixtures::feed(201).toJson(), {});
    EXPECT_EQ(loader.loadLocal(), (MoreAppsLoader::LocalFeed{bundledFeed, MoreAppsSource::Bundled}));
    storeCache(cachedFeed.toJson(), {});
    EXPECT_EQ(loader.loadLocal(), (MoreAppsLoader::LocalFeed{cachedFeed, MoreAppsSource::Cache}));
    // An unfinished JSON object is a rejected cache, so the loader turns to the resource copy,
    // which is rejected as well.
    storeCache("{", {});
    loader.bundled = [] { return std::optional<QByteArray>("not a feed"); };
    EXPECT_EQ(loader.loadLocal(), (MoreAppsLoader::LocalFeed{std::nullopt, MoreAppsSource::None}));
    // A resource that cannot be read has to end like one with unusable content: no feed, and None
    // as its source.
    loader.bundled = [] { return std::nullopt; };
    EXPECT_EQ(loader.loadLocal(), (MoreAppsLoader::LocalFeed{std::nullopt, MoreAppsSource::None}));
}

TEST(MoreAppsLoader, defaultsAndResourceCopy)
{
    const MoreAppsHosts hosts = FeedFixtures::hosts();
    // Only the fields and the resource copy are looked at below, so the test makes no request to
    // the default addresses.
    MoreAppsLoader loader = MoreAppsLoader::standard(hosts, u"com.orbex42.Zentrova"_s);
    EXPECT_EQ(loader.primaryURL(), QUrl(u"https://orbex42.com/mac/more-apps-2.json"_s));
    EXPECT_EQ(loader.feeds,
              (QList<MoreAppsFeedSource>{{QUrl(u"https://orbex42.com/mac/more-apps-2.json"_s), 200},
                                         {QUrl(u"https://orbex42.com/mac/more-apps.json"_s), 60}}));
    // Only the end of the path is compared, since the cache folder before it depends on the user
    // and the platform.
    EXPECT_TRUE(loader.cacheDirectory.endsWith(u"/com.orbex42.Zentrova/MoreApps"_s));
    EXPECT_TRUE(MoreAppsLoader::defaultCacheDirectory({}).endsWith(u"/MoreAppsList/MoreApps"_s));
    // With the list empty, primaryURL has to build the address from siteHost and still give the
    // same one.
    loader.feeds.clear();
    EXPECT_EQ(loader.primaryURL(), QUrl(u"https://orbex42.com/mac/more-apps-2.json"_s));

    // The resource copy is a valid feed for the maker's hosts, with Spanish texts for every entry.
    const std::optional<MoreAppsFeed> bundled = loader.readBundled();
    ASSERT_TRUE(bundled.has_value());
    EXPECT_GE(bundled->apps.size(), 5);
    for (const MoreAppsEntry &entry : bundled->apps)
        EXPECT_NE(entry.detailIn(u"es"_s), entry.detail) << entry.id.toStdString();
}

TEST(MoreAppsLoader, metaRecordAndSourceWords)
{
    // 0.25 has an exact binary form, so the time can be compared for equality after its trip
    // through JSON.
    const MoreAppsLoader::Meta meta{u"\"a\""_s, std::nullopt, 793000000.25, u"https://orbex42.com/mac/more-apps.json"_s};
    EXPECT_EQ(MoreAppsLoader::Meta::fromJson(meta.toJson()), meta);
    EXPECT_FALSE(meta.toJson().contains("lastModified"));
    // A text where a number belongs rejects the whole record, while the null two lines below
    // counts as an absent field and gives an empty record.
    EXPECT_EQ(MoreAppsLoader::Meta::fromJson(R"({"checkedAt":"yesterday"})"), std::nullopt);
    EXPECT_EQ(MoreAppsLoader::Meta::fromJson("[]"), std::nullopt);
    EXPECT_EQ(MoreAppsLoader::Meta::fromJson(R"({"url":null})"), MoreAppsLoader::Meta{});

    // Turns each source into its word and back, so two sources sharing one word would fail here.
    for (const MoreAppsSource source :
         {MoreAppsSource::Network, MoreAppsSource::Cache, MoreAppsSource::Bundled, MoreAppsSource::None})
        EXPECT_EQ(MoreAppsSources::fromRawValue(MoreAppsSources::rawValue(source)), source);
    EXPECT_EQ(MoreAppsSources::rawValue(MoreAppsSource::Bundled), u"bundled"_s);
    // The words are matched by case, so one with a capital letter is not recognised.
    EXPECT_EQ(MoreAppsSources::fromRawValue(u"Cache"_s), std::nullopt);
}
