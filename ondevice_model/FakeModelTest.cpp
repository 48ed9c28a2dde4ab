/*
 * Checks a scripted model from the outside: it builds models with a fixed reply, a failure or a
 * script, calls `respond`, and compares the outcome and the request log. One test also calls
 * `respond` from a second thread, so that the stop request can arrive during the wait. The last
 * test covers the JSON text alone and needs no model.
 */
#include "ondevice_model/FakeModel.h"

#include "ondevice_model/AITestSupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <atomic>
#include <future>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

const AIRequest kRequest{u"Be brief."_s, u"Sentence: at 9"_s, std::nullopt, 80, true};

} // namespace

TEST(FakeModel, answersFromItsScriptAndLogsEveryRequest)
{
    FakeModel model(u"hello"_s);
    EXPECT_EQ(model.contextSize(), 4096);
    EXPECT_EQ(model.availability(), AIAvailability::available());
    AIRequest second = kRequest;
    second.prompt = u"again"_s;
    // Empty braces give a stop token without a source, so no stop can be requested on these calls.
    EXPECT_EQ(model.respond(kRequest, {}), AIResult<QString>(u"hello"_s));
    EXPECT_EQ(model.respond(second, {}), AIResult<QString>(u"hello"_s));
    EXPECT_EQ(model.requests(), (QList<AIRequest>{kRequest, second}));

    const AIFailure refusal{AIFailure::Kind::Refusal, u"no"_s};
    FakeModel refusing(refusal);
    EXPECT_EQ(refusing.contextSize(), 4096);
    EXPECT_EQ(refusing.respond(kRequest, {}), AIResult<QString>(refusal));
}

TEST(FakeModel, unavailableModelFailsWithItsReasonAndStillLogs)
{
    bool replied = false;
    FakeModel model(AIAvailability::unavailable(AIUnavailableReason::ModelNotReady), 100, std::nullopt, false,
                    [&](const AIRequest &) -> AIResult<QString> {
                        replied = true;
                        return u"x"_s;
                    });
    EXPECT_EQ(model.respond(kRequest, {}),
              AIResult<QString>(AIFailure{AIFailure::Kind::Unavailable,
                                          u"Apple Intelligence is still getting ready (its model is downloading)."_s}));
    // The script would have set the flag, so a false value shows that it was not run.
    EXPECT_FALSE(replied);
    EXPECT_EQ(model.requests().size(), 1);
    EXPECT_EQ(model.contextSize(), 100);
}

TEST(FakeModel, alreadyCancelledCallerGetsCancelledWithoutTheScript)
{
    std::atomic<int> replies = 0;
    FakeModel model(AIAvailability::available(), 4096, std::nullopt, false, [&](const AIRequest &) -> AIResult<QString> {
        ++replies;
        return u"x"_s;
    });
    std::stop_source cancel;
    cancel.request_stop();
    EXPECT_EQ(model.respond(kRequest, cancel.get_token()), AIResult<QString>(AIFailure::cancelled()));
    EXPECT_EQ(replies, 0);
    EXPECT_EQ(model.requests().size(), 1);
}

TEST(FakeModel, cancellationCutsTheDelayShortUnlessIgnored)
{
    FakeModel slow(u"late"_s, 60s, /*ignoresCancellation=*/false);
    std::stop_source cancel;
    const auto started = Clock::now();
    // The task uses `slow` and `cancel` by reference. The future is declared after both, so it is
    // destroyed first, and its destructor waits for the task even when the assertion below returns
    // early.
    auto reply = std::async(std::launch::async, [&] { return slow.respond(kRequest, cancel.get_token()); });
    // The logged request shows that the call has begun, so the stop request comes after that and
    // not before the call.
    ASSERT_TRUE(eventually([&] { return slow.requests().size() == 1; }));
    cancel.request_stop();
    EXPECT_EQ(reply.get(), AIResult<QString>(AIFailure::cancelled()));
    // Far below the 60-second delay and far above a normal wake-up, so passing means the wait was
    // cut short.
    EXPECT_LT(Clock::now() - started, 10s);

    // Ignoring cancellation, the call waits out its whole delay and then answers.
    FakeModel stubborn(u"late"_s, 200ms, /*ignoresCancellation=*/true);
    std::stop_source cancelled;
    cancelled.request_stop();
    const auto before = Clock::now();
    EXPECT_EQ(stubborn.respond(kRequest, cancelled.get_token()), AIResult<QString>(u"late"_s));
    EXPECT_GE(Clock::now() - before, 200ms);
}

TEST(FakeModel, jsonIsCompactWithSortedKeys)
{
    // Keys given as b, a and z, y must come out sorted at both levels.
    EXPECT_EQ(FakeModel::json(QJsonObject{{u"b"_s, 1}, {u"a"_s, QJsonObject{{u"z"_s, true}, {u"y"_s, u"t"_s}}}}),
              uR"({"a":{"y":"t","z":true},"b":1})"_s);
    EXPECT_EQ(FakeModel::json(u"9 (2)"_s), u"\"9 (2)\""_s);
    EXPECT_EQ(FakeModel::json(QJsonArray{1, 2.5}), u"[1,2.5]"_s);
    EXPECT_EQ(FakeModel::json(QJsonValue(QJsonValue::Undefined)), u"null"_s);
}
