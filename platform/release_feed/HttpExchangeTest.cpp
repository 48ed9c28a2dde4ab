/*
 * Checks HttpExchange::send from outside, against small servers whose answers each test scripts in
 * a lambda. The tests go through one helper that waits for the future and another that reduces a
 * result to its failure text, so each expectation compares plain values. Between them they cover
 * ordinary answers, redirects, refusals, time-outs, the body limit and the address check.
 */
#include "platform/release_feed/HttpExchange.h"

#include "LocalHttpServer.h"

#include <QElapsedTimer>
#include <QTest>
#include <gmock/gmock.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Sends the request and turns the event loop until its answer is in.
HttpExchange::Result exchange(const HttpExchange::Request &request)
{
    QFuture<HttpExchange::Result> future = HttpExchange::send(request);
    // The reply is delivered through the event loop, so the wait has to keep it turning. Ten
    // seconds is above every time limit set explicitly below (at most 5 s).
    EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
    // Calling result() on an unfinished future would block the very thread that must finish it, so
    // a stuck exchange becomes an ordinary failure value.
    return future.isFinished() ? future.result() : HttpExchange::Result{HttpExchange::Failure{u"(unfinished)"_s}};
}

QString failureOf(const HttpExchange::Result &result)
{
    const auto *failure = std::get_if<HttpExchange::Failure>(&result);
    // An unexpected answer yields a text no expectation matches, so the test fails with a readable
    // difference instead of dereferencing null.
    return failure ? failure->description : u"(answered)"_s;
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

    EXPECT_EQ(exchange({server.url(u"/feed.xml"_s)}), HttpExchange::Result(HttpExchange::Response{200, server.url(u"/feed.xml"_s), "<rss/>"}));
    EXPECT_EQ(exchange({server.url(u"/missing"_s)}), HttpExchange::Result(HttpExchange::Response{404, server.url(u"/missing"_s), "not here"}));
    EXPECT_EQ(exchange({server.url(u"/broken"_s)}), HttpExchange::Result(HttpExchange::Response{500, server.url(u"/broken"_s), "oops"}));

    EXPECT_EQ(exchange({server.url(u"/feed.xml"_s), "HEAD"}), HttpExchange::Result(HttpExchange::Response{200, server.url(u"/feed.xml"_s), {}}));
    // Three GETs and one HEAD have been sent by now, which makes the last recorded request the
    // HEAD one.
    ASSERT_EQ(server.requests().size(), 4);
    EXPECT_EQ(server.requests().last().method, "HEAD");
    EXPECT_FALSE(server.requests().last().headers.contains("cookie"));
}

TEST(HttpExchange, followsARedirectToTheFinalAnswer)
{
    // The server is captured by reference because its address is needed only when a request
    // arrives, after start().
    LocalHttpServer server([&server](const LocalHttpServer::Request &request) {
        if (request.path == "/old")
            return LocalHttpServer::redirect(server.url(u"/new"_s), 301);
        return LocalHttpServer::answer(200, "moved");
    });
    ASSERT_TRUE(server.start());
    EXPECT_EQ(exchange({server.url(u"/old"_s)}), HttpExchange::Result(HttpExchange::Response{200, server.url(u"/new"_s), "moved"}));

    // Each answer points back to the same address, so the chain runs past the ten redirects that
    // send allows.
    LocalHttpServer loop([&loop](const LocalHttpServer::Request &) { return LocalHttpServer::redirect(loop.url(u"/again"_s)); });
    ASSERT_TRUE(loop.start());
    EXPECT_FALSE(std::holds_alternative<HttpExchange::Response>(exchange({loop.url(u"/again"_s)})))
        << "an endless redirect fails";
}

TEST(HttpExchange, refusedSilentAndOversizedExchangesFail)
{
    EXPECT_THAT(failureOf(exchange({LocalHttpServer::refusingUrl(u"/feed.xml"_s)})).toStdString(),
                testing::HasSubstr("refused"));

    LocalHttpServer silent([](const LocalHttpServer::Request &) { return LocalHttpServer::silence(); });
    ASSERT_TRUE(silent.start());
    QElapsedTimer clock;
    clock.start();
    // The transfer time-out and the whole-exchange timer are both 300 ms here; whichever ends the
    // exchange, the text is the same.
    EXPECT_EQ(failureOf(exchange({silent.url(u"/feed.xml"_s), "HEAD", 300ms})), u"The request timed out."_s);
    EXPECT_GE(clock.elapsed(), 270) << "Qt's timers may fire up to 5% early, no more";

    // One byte over the first limit: 2049 > 2048 fails, while the next request raises the limit to
    // 2049 and passes because send compares with a strict "greater than".
    LocalHttpServer large([](const LocalHttpServer::Request &) { return LocalHttpServer::answer(200, QByteArray(2049, 'x')); });
    ASSERT_TRUE(large.start());
    EXPECT_EQ(failureOf(exchange({large.url(u"/feed.xml"_s), "GET", 5s, 2048})), u"The answer is larger than 2048 bytes."_s);
    EXPECT_TRUE(std::holds_alternative<HttpExchange::Response>(exchange({large.url(u"/feed.xml"_s), "GET", 5s, 2049})))
        << "a body of exactly the limit is read";
    EXPECT_TRUE(std::holds_alternative<HttpExchange::Response>(exchange({large.url(u"/feed.xml"_s), "HEAD", 5s, 10})))
        << "the length a HEAD answer announces is not a body";
}

TEST(HttpExchange, onlyWebAddressesAreSent)
{
    EXPECT_EQ(failureOf(exchange({QUrl(u"file:///etc/passwd"_s)})), u"Only http and https addresses can be fetched: file:///etc/passwd"_s);
    // A default QUrl is invalid and has no scheme, so only the fixed start of the message is
    // checked.
    EXPECT_THAT(failureOf(exchange({QUrl()})).toStdString(), testing::StartsWith("Only http and https"));
}
