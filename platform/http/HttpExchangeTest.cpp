#include "platform/http/HttpExchange.h"

#include "LocalHttpServer.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <gmock/gmock.h>
#include <zlib.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Sends the request and turns the event loop until its answer is in.
HttpExchange::Result exchange(const HttpExchange::Request &request)
{
    QFuture<HttpExchange::Result> future = HttpExchange::send(request);
    EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
    return future.isFinished() ? future.result() : HttpExchange::Result{HttpExchange::Failure{u"(unfinished)"_s}};
}

QString failureOf(const HttpExchange::Result &result)
{
    const auto *failure = std::get_if<HttpExchange::Failure>(&result);
    return failure ? failure->description : u"(answered)"_s;
}

// The answer without its header fields, for comparing status, address and body.
HttpExchange::Result withoutHeaders(HttpExchange::Result result)
{
    if (auto *response = std::get_if<HttpExchange::Response>(&result))
        response->headers.clear();
    return result;
}

// `count` zero bytes as a gzip body. Zeros pack about a thousand to one: a quarter of a gigabyte
// takes a quarter of a megabyte, the shape of a decompression bomb.
QByteArray gzipOfZeros(qint64 count)
{
    z_stream stream{};
    // 16 + the window bits asks for the gzip wrapper; run-length matching is all zeros need.
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_RLE), Z_OK);
    const QByteArray zeros(1024 * 1024, '\0');
    QByteArray out;
    char buffer[16 * 1024];
    for (qint64 left = count;;) {
        const qint64 chunk = std::min<qint64>(left, zeros.size());
        left -= chunk;
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
        stream.avail_in = uInt(chunk);
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        int status = Z_OK;
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer);
            stream.avail_out = sizeof buffer;
            status = deflate(&stream, flush);
            out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
        if (left == 0)
            break;
    }
    deflateEnd(&stream);
    return out;
}

} // namespace

TEST(HttpExchange, anyStatusIsAnAnswerWithItsBody)
{
    LocalHttpServer server([](const LocalHttpServer::Request &request) {
        if (request.path == "/missing")
            return LocalHttpServer::answer(404, "not here");
        if (request.path == "/broken")
            return LocalHttpServer::answer(500, "oops");
        return LocalHttpServer::answer(200, "<rss/>");
    });
    ASSERT_TRUE(server.start());

    EXPECT_EQ(withoutHeaders(exchange({server.url(u"/feed.xml"_s)})), HttpExchange::Result(HttpExchange::Response{200, server.url(u"/feed.xml"_s), "<rss/>"}));
    EXPECT_EQ(withoutHeaders(exchange({server.url(u"/missing"_s)})), HttpExchange::Result(HttpExchange::Response{404, server.url(u"/missing"_s), "not here"}));
    EXPECT_EQ(withoutHeaders(exchange({server.url(u"/broken"_s)})), HttpExchange::Result(HttpExchange::Response{500, server.url(u"/broken"_s), "oops"}));

    EXPECT_EQ(withoutHeaders(exchange({server.url(u"/feed.xml"_s), "HEAD"})), HttpExchange::Result(HttpExchange::Response{200, server.url(u"/feed.xml"_s), {}}));
    ASSERT_EQ(server.requests().size(), 4);
    EXPECT_EQ(server.requests().last().method, "HEAD");
    EXPECT_FALSE(server.requests().last().headers.contains("cookie"));
}

TEST(HttpExchange, followsARedirectToTheFinalAnswer)
{
    LocalHttpServer server([&server](const LocalHttpServer::Request &request) {
        if (request.path == "/old")
            return LocalHttpServer::redirect(server.url(u"/new"_s), 301);
        return LocalHttpServer::answer(200, "moved");
    });
    ASSERT_TRUE(server.start());
    EXPECT_EQ(withoutHeaders(exchange({server.url(u"/old"_s)})), HttpExchange::Result(HttpExchange::Response{200, server.url(u"/new"_s), "moved"}));

    LocalHttpServer loop([&loop](const LocalHttpServer::Request &) { return LocalHttpServer::redirect(loop.url(u"/again"_s)); });
    ASSERT_TRUE(loop.start());
    EXPECT_FALSE(std::holds_alternative<HttpExchange::Response>(exchange({loop.url(u"/again"_s)})))
        << "an endless redirect fails";
}

TEST(HttpExchange, refusedAndOversizedExchangesFail)
{
    EXPECT_THAT(failureOf(exchange({LocalHttpServer::refusingUrl(u"/feed.xml"_s)})).toStdString(),
                testing::HasSubstr("refused"));

    LocalHttpServer large([](const LocalHttpServer::Request &) { return LocalHttpServer::answer(200, QByteArray(2049, 'x')); });
    ASSERT_TRUE(large.start());
    EXPECT_EQ(failureOf(exchange({.url = large.url(u"/feed.xml"_s), .timeout = 5s, .maxBodyBytes = 2048})), u"The answer is larger than 2048 bytes."_s);
    EXPECT_TRUE(std::holds_alternative<HttpExchange::Response>(exchange({.url = large.url(u"/feed.xml"_s), .timeout = 5s, .maxBodyBytes = 2049})))
        << "a body of exactly the limit is read";
    EXPECT_TRUE(std::holds_alternative<HttpExchange::Response>(exchange({.url = large.url(u"/feed.xml"_s), .method = "HEAD", .timeout = 5s, .maxBodyBytes = 10})))
        << "the length a HEAD answer announces is not a body";
}

TEST(HttpExchange, onlyWebAddressesAreSent)
{
    EXPECT_EQ(failureOf(exchange({QUrl(u"file:///etc/passwd"_s)})), u"Only http and https addresses can be fetched: file:///etc/passwd"_s);
    EXPECT_THAT(failureOf(exchange({QUrl()})).toStdString(), testing::StartsWith("Only http and https"));
}

TEST(HttpExchange, headersGoOutAndComeBackButCookiesDoNot)
{
    LocalHttpServer server([](const LocalHttpServer::Request &) {
        LocalHttpServer::Reply reply = LocalHttpServer::answer(200, "{}");
        reply.headers = {{"ETag", "\"v7\""}, {"Set-Cookie", "seen=1"}};
        return reply;
    });
    ASSERT_TRUE(server.start());
    const HttpExchange::Request request{.url = server.url(u"/feed.json"_s),
                                        .headers = {{"Accept", "application/json"}, {"If-None-Match", "\"v6\""}}};
    const HttpExchange::Result first = exchange(request);
    const auto *response = std::get_if<HttpExchange::Response>(&first);
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(response->header("etag"), QByteArray("\"v7\"")) << "names compare without case";
    EXPECT_EQ(response->header("Last-Modified"), std::nullopt);

    EXPECT_TRUE(std::holds_alternative<HttpExchange::Response>(exchange(request)));
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests().at(0).headers.value("accept"), "application/json");
    EXPECT_EQ(server.requests().at(0).headers.value("if-none-match"), "\"v6\"");
    EXPECT_FALSE(server.requests().at(1).headers.contains("cookie")) << "the first answer's cookie was not kept";
}

// The clock starts before the request, so no scheduling delay can make an exchange look shorter
// than the limit that ended it. The limit on the whole exchange never ends it early. The wait for
// the next bytes is Qt's own coarse timer, which may fire up to 5% early and, rounding its end
// down to a whole millisecond, up to a millisecond more.
TEST(HttpExchange, eachTimeLimitEndsTheExchangeItBounds)
{
    struct Case {
        const char *name;
        LocalHttpServer::Reply::Pace pace;
        std::chrono::milliseconds timeout;
        std::chrono::milliseconds resourceTimeout;
        QByteArray method = "GET";
    };
    const Case cases[] = {
        {"silence: the wait for the next bytes", LocalHttpServer::Reply::Pace::Silent, 300ms, 60s},
        {"a byte every 50 ms: the limit on the whole exchange", LocalHttpServer::Reply::Pace::Trickle, 60s, 500ms},
        {"silence after a HEAD request: both limits at once", LocalHttpServer::Reply::Pace::Silent, 300ms, 300ms, "HEAD"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LocalHttpServer server([&](const LocalHttpServer::Request &) {
            LocalHttpServer::Reply reply = LocalHttpServer::answer(200, QByteArray(1000, 'x'));
            reply.pace = c.pace;
            return reply;
        });
        ASSERT_TRUE(server.start());
        QElapsedTimer clock;
        clock.start();
        const HttpExchange::Request request{.url = server.url(u"/slow"_s), .method = c.method, .timeout = c.timeout, .resourceTimeout = c.resourceTimeout};
        EXPECT_EQ(failureOf(exchange(request)), u"The request timed out."_s);
        const std::chrono::nanoseconds earliest = std::min<std::chrono::nanoseconds>(c.resourceTimeout, c.timeout - c.timeout / 20 - 1ms);
        EXPECT_GE(clock.nsecsElapsed(), earliest.count());
        EXPECT_LT(clock.elapsed(), 5000);
    }
}

TEST(HttpExchange, aBodyOverTheLimitIsCutOffWhileItArrives)
{
    struct Case {
        const char *name;
        LocalHttpServer::Reply reply;
    };
    // A huge announced length, then one byte every 50 ms: only stopping at the announcement ends
    // this before the test's wait does.
    LocalHttpServer::Reply announcedTooMuch = LocalHttpServer::answer(200, QByteArray(2048, 'x'));
    announcedTooMuch.announcedLength = 10'000'000;
    announcedTooMuch.pace = LocalHttpServer::Reply::Pace::Trickle;
    // No length, and bytes for as long as the client reads: only counting what arrived ends it.
    LocalHttpServer::Reply endless;
    endless.sendLength = false;
    endless.pace = LocalHttpServer::Reply::Pace::Endless;
    const Case cases[] = {{"Content-Length over the limit", announcedTooMuch}, {"an endless body without a length", endless}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LocalHttpServer server([&](const LocalHttpServer::Request &) { return c.reply; });
        ASSERT_TRUE(server.start());
        const HttpExchange::Request request{.url = server.url(u"/big"_s), .timeout = 60s, .resourceTimeout = 60s, .maxBodyBytes = 100'000};
        EXPECT_EQ(failureOf(exchange(request)), u"The answer is larger than 100000 bytes."_s);
        if (c.reply.pace == LocalHttpServer::Reply::Pace::Trickle) {
            EXPECT_LT(server.bodyBytesSent(), 100) << "stopped at the announcement, not at the limit";
        }
    }
}

// A compressed body counts by what it unpacks to, and one that cannot be unpacked (damaged, or a
// small body that unpacks to far more than the limit) ends the exchange as soon as that shows,
// with its own sentence, not after a time limit. The body limit is 100,000 bytes here. (A gzip
// body cut off in the middle is not among them: Qt hands on what it unpacked as the whole body.)
TEST(HttpExchange, aCompressedBodyCountsUnpackedAndABombFailsAtOnce)
{
    const QString notUnpacked = u"The answer's compressed body is damaged or unpacks to more than 100000 bytes."_s;
    struct Case {
        const char *name;
        QByteArray gzip;
        QString failure; ///< empty: answered with the unpacked body
    };
    const Case cases[] = {
        {"unpacks to exactly the limit", gzipOfZeros(100'000), {}},
        {"unpacks to one byte more", gzipOfZeros(100'001), notUnpacked},
        {"a quarter of a megabyte unpacking to a quarter of a gigabyte", gzipOfZeros(256 * 1024 * 1024), notUnpacked},
        {"not gzip at all", QByteArray("<rss><channel/></rss>"), notUnpacked},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LocalHttpServer server([&](const LocalHttpServer::Request &) {
            LocalHttpServer::Reply reply = LocalHttpServer::answer(200, c.gzip);
            reply.headers.append({QByteArray("Content-Encoding"), QByteArray("gzip")});
            return reply;
        });
        ASSERT_TRUE(server.start());
        QElapsedTimer clock;
        clock.start();
        const HttpExchange::Result result =
            exchange({.url = server.url(u"/feed.xml"_s), .timeout = 60s, .resourceTimeout = 60s, .maxBodyBytes = 100'000});
        if (c.failure.isEmpty()) {
            const auto *response = std::get_if<HttpExchange::Response>(&result);
            ASSERT_NE(response, nullptr) << failureOf(result).toStdString();
            EXPECT_EQ(response->body, QByteArray(100'000, '\0'));
        } else {
            EXPECT_EQ(failureOf(result), c.failure);
        }
        // Each ends at once; only a time limit (a minute here) would take longer.
        EXPECT_LT(clock.elapsed(), 5000);
    }
}

// A 4xx status that Qt has no name for (it reports the same error as for a body it cannot unpack)
// is still an answer, body and all.
TEST(HttpExchange, anUnnamedClientErrorStatusIsAnAnswer)
{
    LocalHttpServer server([](const LocalHttpServer::Request &) { return LocalHttpServer::answer(422, "unprocessable"); });
    ASSERT_TRUE(server.start());
    EXPECT_EQ(withoutHeaders(exchange({server.url(u"/feed.xml"_s)})),
              HttpExchange::Result(HttpExchange::Response{422, server.url(u"/feed.xml"_s), "unprocessable"}));
}

TEST(HttpExchange, httpsTrustsATestAuthorityOnlyWhenAsked)
{
    // Two servers: the manager keeps the trust a connection to one host and port was made with.
    const auto handler = [](const LocalHttpServer::Request &) { return LocalHttpServer::answer(200, "secure"); };
    LocalHttpServer unknown(LocalHttpServer::Scheme::Https, handler);
    LocalHttpServer trusted(LocalHttpServer::Scheme::Https, handler);
    ASSERT_TRUE(unknown.start());
    ASSERT_TRUE(trusted.start());
    EXPECT_THAT(failureOf(exchange({.url = unknown.url(u"/feed.json"_s)})).toStdString(), testing::HasSubstr("SSL handshake failed"))
        << "the system does not know the test authority";
    ASSERT_EQ(LocalHttpServer::authority().size(), 1);
    const HttpExchange::Request request{.url = trusted.url(u"/feed.json"_s), .alsoTrusted = LocalHttpServer::authority()};
    EXPECT_EQ(withoutHeaders(exchange(request)), HttpExchange::Result(HttpExchange::Response{200, request.url, "secure"}));
}

TEST(HttpExchange, aRequestFromAnotherThreadIsAnswered)
{
    LocalHttpServer server([](const LocalHttpServer::Request &) { return LocalHttpServer::answer(200, "<rss/>"); });
    ASSERT_TRUE(server.start());
    const QUrl address = server.url(u"/feed.xml"_s);
    QFuture<HttpExchange::Result> future;
    std::unique_ptr<QThread> worker(QThread::create([&] { future = HttpExchange::send({address}); }));
    worker->start();
    ASSERT_TRUE(worker->wait(5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
    EXPECT_EQ(withoutHeaders(future.result()), HttpExchange::Result(HttpExchange::Response{200, address, "<rss/>"}));
}
