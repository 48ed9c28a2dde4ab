/*
 * Checks what a caller of AISession gets back and what the model sees, using a FakeModel that
 * records its requests and a HeldModel whose call blocks until it is released or cancelled. The
 * timing tests bound the elapsed time loosely, so that a slow machine passes while a wait ended by
 * the wrong event does not. The lifetime tests drop their own references to the model in a set
 * order, then wait for its destruction on another thread. The structured tests share Pick, which
 * supplies both the schema and the decoder.
 */
#include "ondevice_model/AISession.h"

#include "ondevice_model/AITestSupport.h"
#include "ondevice_model/FakeModel.h"

#include <QJsonObject>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <thread>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

struct Pick {
    QString kind;
    std::optional<QString> time;
    bool operator==(const Pick &) const = default;

    static AISchema aiSchema()
    {
        return AISchema::object({
            AIField(u"kind"_s, AISchema::choice({u"Every day"_s, u"At login"_s})),
            AIField(u"time"_s, AISchema::optional(AISchema::choice({u"none"_s, u"9"_s}))),
        });
    }

    // Never takes the error branch of the variant. In a session the schema check has already run,
    // so `kind` is a string by now, and a `time` that is absent or null both end as nullopt.
    static std::variant<Pick, QString> fromJson(const QJsonValue &value)
    {
        const QJsonObject object = value.toObject();
        Pick pick{object.value(u"kind").toString(), std::nullopt};
        if (object.value(u"time").isString())
            pick.time = object.value(u"time").toString();
        return pick;
    }
};
// Without this the two-argument respond<Pick>(prompt, maxTokens) would drop out of overload
// resolution, with a less direct error at the call.
static_assert(AIGenerable<Pick>);

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Pick.
void PrintTo(const Pick &pick, std::ostream *out)
{
    *out << "Pick(" << pick.kind.toStdString() << ", " << pick.time.value_or(u"-"_s).toStdString() << ')';
}

const AISession::Decoder<Pick> kDecodePick = &Pick::fromJson;

// `destroyed` becomes ready when the model's destructor runs, which lets a test wait for the last
// reference to go even when another thread holds it.
struct Held {
    std::shared_ptr<HeldModel> model;
    std::future<void> destroyed;
};

Held heldModel(bool ignoresCancellation)
{
    std::promise<void> destroyed;
    // The future must be taken before the promise is moved into the model: a moved-from promise
    // has no shared state, and get_future would throw.
    Held held{nullptr, destroyed.get_future()};
    held.model = std::make_shared<HeldModel>(ignoresCancellation, std::move(destroyed));
    return held;
}

} // namespace

TEST(AISession, answerInsideTheLimit)
{
    const auto model = std::make_shared<FakeModel>(u"fine"_s, 20ms);
    const AISession session(model, u"Be brief."_s, 15s);
    const auto started = Clock::now();
    EXPECT_EQ(session.respond(u"Hello"_s, 50), AIResult<QString>(u"fine"_s));
    // Well under the 15 s limit, so the answer itself ended the wait.
    EXPECT_LT(Clock::now() - started, 10s);
    EXPECT_EQ(model->requests(), (QList<AIRequest>{{u"Be brief."_s, u"Hello"_s, std::nullopt, 50, true}}));
}

TEST(AISession, modelThatNeverAnswersIsCutOffAtTheLimit)
{
    struct Case {
        std::chrono::milliseconds limit;
        const char16_t *message;
    };
    // The limit is written in seconds with at least one decimal: 1000 ms gives "1.0", 50 ms gives
    // "0.05".
    const Case cases[] = {
        {0ms, u"no answer in 0.0 seconds"},
        {50ms, u"no answer in 0.05 seconds"},
        {1000ms, u"no answer in 1.0 seconds"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.message).toStdString());
        Held held = heldModel(/*ignoresCancellation=*/false);
        const auto started = Clock::now();
        EXPECT_EQ(AISession(held.model, QString(), c.limit).respond(u"Hello"_s, 50),
                  AIResult<QString>(AIFailure{AIFailure::Kind::Timeout, QString::fromUtf16(c.message)}));
        // The lower bound catches a session that gives up before its limit has passed.
        EXPECT_GE(Clock::now() - started, c.limit);
        // The model's call was cancelled, not left running. (With no time at all it may never
        // have started.)
        if (c.limit > 0ms) {
            // The caller gets its Timeout without waiting for the model's thread, so the test
            // first waits for that call to finish; the cancellation flag is only set as the call
            // ends.
            EXPECT_TRUE(held.model->waitUntilFinished());
            EXPECT_TRUE(held.model->sawCancellation());
        }
        // The temporary session is already gone, so after this reset only the model's own call can
        // still hold a reference, and it must let go for the future to become ready.
        held.model.reset();
        EXPECT_EQ(held.destroyed.wait_for(10s), std::future_status::ready);
    }
}

TEST(AISession, callerCancelledBeforeTheCallNeverReachesTheModel)
{
    const auto model = std::make_shared<FakeModel>(u"fine"_s);
    std::stop_source cancel;
    cancel.request_stop();
    EXPECT_EQ(AISession(model, QString(), 15s).respond(u"Hello"_s, 50, cancel.get_token()),
              AIResult<QString>(AIFailure::cancelled()));
    EXPECT_TRUE(model->requests().isEmpty());
}

TEST(AISession, callerCancelledDuringTheCallGetsCancelledAtOnce)
{
    Held held = heldModel(/*ignoresCancellation=*/false);
    // With a limit of 60 s, a reply within 10 s can only come from the cancellation.
    const AISession session(held.model, QString(), 60s);
    std::stop_source cancel;
    const auto started = Clock::now();
    auto reply = std::async(std::launch::async, [&] { return session.respond(u"Hello"_s, 50, cancel.get_token()); });
    // Cancelling before the model's call has begun could take the early exit tested above instead.
    // If this assertion fails, the future's destructor still waits for the task, and as `reply` is
    // declared last, the session and stop source it refers to outlive it.
    ASSERT_TRUE(held.model->waitUntilStarted());
    cancel.request_stop();
    EXPECT_EQ(reply.get(), AIResult<QString>(AIFailure::cancelled()));
    EXPECT_LT(Clock::now() - started, 10s);
    EXPECT_TRUE(held.model->waitUntilFinished());
    EXPECT_TRUE(held.model->sawCancellation());
}

// A model that goes on after cancellation must neither hold up the caller nor be destroyed under
// its own running call: the call keeps the model alive until it returns, and its late answer is
// dropped.
TEST(AISession, modelIgnoringCancellationOutlivesTheCallerSafely)
{
    struct Case {
        const char *name;
        std::chrono::milliseconds limit;
        bool cancelCaller;
        AIFailure outcome;
    };
    const Case cases[] = {
        {"caller cancels", 60s, true, AIFailure::cancelled()},
        {"time limit", 50ms, false, {AIFailure::Kind::Timeout, u"no answer in 0.05 seconds"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Held held = heldModel(/*ignoresCancellation=*/true);
        // Watches the model without keeping it alive.
        std::weak_ptr<HeldModel> model = held.model;
        // Held by pointer so that the session can be destroyed while the model's call is still
        // running.
        auto session = std::make_unique<AISession>(held.model, QString(), c.limit);
        std::stop_source cancel;
        auto reply = std::async(std::launch::async, [&] { return session->respond(u"Hello"_s, 50, cancel.get_token()); });
        ASSERT_TRUE(held.model->waitUntilStarted());
        if (c.cancelCaller)
            cancel.request_stop();
        EXPECT_EQ(reply.get(), AIResult<QString>(c.outcome));
        // Zero finished calls shows that the reply came while the model was still blocked.
        EXPECT_EQ(held.model->finished(), 0);

        session.reset();
        held.model.reset();
        // The session's and the test's references are gone, so the running call alone keeps the
        // model alive here.
        ASSERT_FALSE(model.expired());
        // The temporary from lock() keeps the model alive until release() has returned, even if
        // the woken call drops its own reference first.
        model.lock()->release();
        EXPECT_EQ(held.destroyed.wait_for(10s), std::future_status::ready);
    }
}

TEST(AISession, structuredAnswersAreCheckedThenDecoded)
{
    // Both texts are longer than their cuts: 130 characters against 120 for a reply that is not
    // JSON, 250 against 200 for a decoder's error.
    const QString longReply = QString(u'x').repeated(130);
    const QString longError = QString(u'e').repeated(250);
    struct Case {
        const char *name;
        QString reply;
        AISession::Decoder<Pick> decode;
        AIResult<Pick> outcome;
    };
    // The first row also shows that a member the schema doesn't name, `note`, is accepted, and the
    // last that `time` may be absent. In "two values" a valid object followed by more text counts
    // as not JSON.
    const Case cases[] = {
        {"answer", uR"({"kind": "At login", "time": "9", "note": 1})"_s, kDecodePick, Pick{u"At login"_s, u"9"_s}},
        {"not JSON", u"maybe"_s, kDecodePick, AIFailure{AIFailure::Kind::Decoding, u"not JSON: maybe"_s}},
        {"not JSON, cut", longReply, kDecodePick,
         AIFailure{AIFailure::Kind::Decoding, u"not JSON: "_s + longReply.left(120)}},
        {"two values", uR"({"kind": "At login"}, {})"_s, kDecodePick,
         AIFailure{AIFailure::Kind::Decoding, uR"(not JSON: {"kind": "At login"}, {})"_s}},
        {"outside the schema", uR"({"kind": "Hourly"})"_s, kDecodePick,
         AIFailure{AIFailure::Kind::Decoding, u"answer.kind: \u201CHourly\u201D isn't one of the choices"_s}},
        {"missing field", uR"({"time": null})"_s, kDecodePick,
         AIFailure{AIFailure::Kind::Decoding, u"answer.kind: missing"_s}},
        {"does not decode", uR"({"kind": "Every day"})"_s,
         [&](const QJsonValue &) -> std::variant<Pick, QString> { return longError; },
         AIFailure{AIFailure::Kind::Decoding, longError.left(200)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto model = std::make_shared<FakeModel>(c.reply);
        const AISession session(model, u"Pick."_s, 15s);
        EXPECT_EQ(session.respond<Pick>(u"Sentence: x"_s, Pick::aiSchema(), 80, c.decode), c.outcome);
        // One request even when the answer is rejected: the session doesn't ask again. The
        // assertion also guards first() against an empty list.
        ASSERT_EQ(model->requests().size(), 1);
        EXPECT_EQ(model->requests().first(), (AIRequest{u"Pick."_s, u"Sentence: x"_s, Pick::aiSchema(), 80, true}));
    }
}

TEST(AISession, typeCarryingItsOwnSchema)
{
    const auto model = std::make_shared<FakeModel>(uR"({"kind": "Every day", "time": "none"})"_s);
    EXPECT_EQ(AISession(model, QString(), 15s).respond<Pick>(u"p"_s, 80), (AIResult<Pick>(Pick{u"Every day"_s, u"none"_s})));
    EXPECT_EQ(model->requests().first().schema, Pick::aiSchema());
}

TEST(AISession, modelFailurePassesUnchanged)
{
    const AIFailure refusal{AIFailure::Kind::Refusal, u"I can't help with that."_s};
    bool decoded = false;
    const AISession session(std::make_shared<FakeModel>(refusal), QString(), 15s);
    EXPECT_EQ(session.respond<Pick>(u"p"_s, Pick::aiSchema(), 80,
                                    [&](const QJsonValue &value) {
                                        // Needs no synchronisation, because respond decodes on the
                                        // calling thread after the model's reply is in.
                                        decoded = true;
                                        return Pick::fromJson(value);
                                    }),
              AIResult<Pick>(refusal));
    EXPECT_FALSE(decoded);
    EXPECT_EQ(AISession(std::make_shared<FakeModel>(refusal), QString(), 15s).respond(u"p"_s, 10),
              AIResult<QString>(refusal));
}

TEST(AISession, bareJsonValuesAreAnswers)
{
    // Whitespace around a bare value is accepted, while an empty reply is not JSON and leaves
    // nothing after the message's prefix.
    EXPECT_EQ(AISession::checkedJson(u" \"every day\" "_s, AISchema::string()), AIResult<QJsonValue>(u"every day"_s));
    EXPECT_EQ(AISession::checkedJson(u"3"_s, AISchema::integer()), AIResult<QJsonValue>(3));
    EXPECT_EQ(AISession::checkedJson(u"null"_s, AISchema::optional(AISchema::string())), AIResult<QJsonValue>(QJsonValue()));
    EXPECT_EQ(AISession::checkedJson(QString(), AISchema::string()),
              AIResult<QJsonValue>(AIFailure{AIFailure::Kind::Decoding, u"not JSON: "_s}));
}

TEST(AISession, promptBudget)
{
    const auto model = std::make_shared<FakeModel>(AIAvailability::available(), 4096, std::nullopt, false,
                                                   [](const AIRequest &) -> AIResult<QString> { return QString(); });
    // 31 characters of instructions count as 31 / 3 = 10 tokens, rounded down.
    const AISession session(model, QString(u'i').repeated(31), 15s);
    EXPECT_EQ(session.promptBudget(100, 200), (4096 - 100 - 200 - 10 - 50) * 3);
    // 4096 − 4036 − 10 − 50 leaves exactly 0 tokens; one reserved token fewer leaves 1, hence 3
    // characters in the next line.
    EXPECT_EQ(session.promptBudget(4000, 36), 0);
    EXPECT_EQ(session.promptBudget(4000, 35), 3);
}

// Answer, time limit and cancellation arriving at about the same moment, many times over: every
// question ends with exactly one of them. Run under ThreadSanitizer this also checks the race for
// data races.
TEST(AISession, simultaneousOutcomesGiveExactlyOneResult)
{
    // The model's delay, the time limit and the canceller's sleep are all 2 ms, so that any of the
    // three may come first in a given round.
    auto model = std::make_shared<FakeModel>(u"fine"_s, 2ms);
    const std::weak_ptr<FakeModel> watched = model;
    auto session = std::make_unique<AISession>(model, QString(), 2ms);
    const AIResult<QString> allowed[] = {u"fine"_s, AIFailure{AIFailure::Kind::Timeout, u"no answer in 0.002 seconds"_s},
                                         AIFailure::cancelled()};
    for (int i = 0; i < 100; ++i) {
        std::stop_source cancel;
        std::thread canceller([&cancel] {
            std::this_thread::sleep_for(2ms);
            cancel.request_stop();
        });
        const AIResult<QString> outcome = session->respond(u"p"_s, 10, cancel.get_token());
        // Joined before the check because the thread refers to `cancel`, which ends with this
        // round; destroying a joinable thread would also terminate the program.
        canceller.join();
        EXPECT_NE(std::find(std::begin(allowed), std::end(allowed), outcome), std::end(allowed));
    }
    session.reset();
    model.reset();
    // Calls that lost the race may still be finishing in the background, so expiry is polled for;
    // it shows that none of the 100 rounds keeps a reference for good.
    EXPECT_TRUE(eventually([&] { return watched.expired(); }));
}
