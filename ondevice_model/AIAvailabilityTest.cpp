/*
 * Pins down the small values around a model call: the reasons a model is unavailable, the kinds of
 * failure, and the request. Tables spell out each stored text by hand and check it in both
 * directions, so a changed text fails here even when writing and reading still agree with each
 * other. The remaining checks cover equality and gating, which callers rely on when they compare
 * these values whole.
 */
#include "ondevice_model/AIAvailability.h"
#include "ondevice_model/AIFailure.h"
#include "ondevice_model/AIRequest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Reason = AIUnavailableReason;

TEST(AIUnavailableReason, sentencesFixabilityAndStoredForms)
{
    struct Case {
        Reason reason;
        const char16_t *text;
        const char16_t *message;
        bool fixable;
    };
    const Case cases[] = {
        {Reason::OlderMacOS, u"olderMacOS", u"Needs macOS 26 or later.", false},
        {Reason::DeviceNotEligible, u"deviceNotEligible", u"This Mac can\u2019t run Apple Intelligence.", false},
        {Reason::AppleIntelligenceOff, u"appleIntelligenceOff",
         u"Turn on Apple Intelligence in System Settings \u203A Apple Intelligence & Siri.", true},
        {Reason::ModelNotReady, u"modelNotReady", u"Apple Intelligence is still getting ready (its model is downloading).",
         true},
        {Reason::TurnedOff, u"turnedOff", u"Turned off in Settings.", true},
        {Reason::Unknown, u"unknown", u"Apple Intelligence isn\u2019t available right now.", false},
    };
    // Collects the reasons in table order for the comparison with all() below, so a reason added
    // to all() needs a row here at the same position.
    QList<Reason> order;
    for (const Case &c : cases) {
        // Names the row in a failure message, since all rows fail on the same source lines.
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        order.append(c.reason);
        EXPECT_EQ(AIUnavailableReasons::text(c.reason), QString::fromUtf16(c.text));
        EXPECT_EQ(AIUnavailableReasons::message(c.reason), QString::fromUtf16(c.message));
        EXPECT_EQ(AIUnavailableReasons::isFixable(c.reason), c.fixable);
        EXPECT_EQ(AIUnavailableReasons::fromText(c.text), c.reason);
    }
    EXPECT_EQ(AIUnavailableReasons::all(), order);
    // Lookup is exact: a capital first letter or an empty text gives nothing rather than Unknown.
    EXPECT_EQ(AIUnavailableReasons::fromText(u"AppleIntelligenceOff"), std::nullopt);
    EXPECT_EQ(AIUnavailableReasons::fromText(u""), std::nullopt);
}

TEST(AIAvailability, equalityAndGating)
{
    const auto notReady = AIAvailability::unavailable(Reason::ModelNotReady);
    EXPECT_EQ(notReady, AIAvailability::unavailable(Reason::ModelNotReady));
    EXPECT_NE(notReady, AIAvailability::unavailable(Reason::Unknown));
    EXPECT_NE(notReady, AIAvailability::available());
    EXPECT_TRUE(AIAvailability::available().isAvailable());
    EXPECT_FALSE(notReady.isAvailable());

    EXPECT_EQ(AIAvailability::available().gated(false), AIAvailability::unavailable(Reason::TurnedOff));
    // A reason already present survives the switch being off: the result stays DeviceNotEligible
    // and does not become TurnedOff.
    EXPECT_EQ(AIAvailability::unavailable(Reason::DeviceNotEligible).gated(false),
              AIAvailability::unavailable(Reason::DeviceNotEligible));
    EXPECT_EQ(AIAvailability::available().gated(true), AIAvailability::available());
    EXPECT_EQ(notReady.gated(true), notReady);
}

TEST(AIFailure, kindsStoredAsTheirNames)
{
    using Kind = AIFailure::Kind;
    struct Case {
        Kind kind;
        const char16_t *text;
        bool transient;
    };
    // No list of all kinds is compared with this table, so a new kind has to be given its row by
    // hand.
    const Case cases[] = {
        {Kind::Refusal, u"refusal", false},         {Kind::Guardrail, u"guardrail", false},
        {Kind::Context, u"context", false},         {Kind::RateLimited, u"rateLimited", true},
        {Kind::Unavailable, u"unavailable", true},  {Kind::Language, u"language", false},
        {Kind::Decoding, u"decoding", false},       {Kind::Timeout, u"timeout", true},
        {Kind::Cancelled, u"cancelled", false},     {Kind::Error, u"error", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_EQ(AIFailure::kindText(c.kind), QString::fromUtf16(c.text));
        EXPECT_EQ(AIFailure::kindFromText(c.text), c.kind);
        EXPECT_EQ(AIFailure::isTransient(c.kind), c.transient);
    }
    EXPECT_EQ(AIFailure::kindFromText(u"RateLimited"), std::nullopt);

    // Stored in JSON as a plain string.
    const QByteArray json = QJsonDocument(QJsonArray{AIFailure::kindText(Kind::RateLimited)}).toJson(QJsonDocument::Compact);
    // Compact output has no spaces or line breaks, so the bytes can be compared whole.
    EXPECT_EQ(json, "[\"rateLimited\"]");
    EXPECT_EQ(AIFailure::kindFromText(QJsonDocument::fromJson("[\"cancelled\"]").array().first().toString()),
              Kind::Cancelled);

    // The message takes part in equality, so a cancelled failure matches only while its message is
    // empty.
    EXPECT_EQ(AIFailure::cancelled(), (AIFailure{Kind::Cancelled, QString()}));
}

TEST(AIRequest, comparedFieldByField)
{
    const AIRequest request{u"i"_s, u"p"_s, AISchema::string(), 80, true};
    AIRequest other = request;
    EXPECT_EQ(request, other);
    // One field is changed at a time and then restored from the request, so each inequality can
    // come only from that field.
    other.greedy = false;
    EXPECT_NE(request, other);
    other = request;
    // A request without a schema differs from one that has any schema, even the plain string one.
    other.schema.reset();
    EXPECT_NE(request, other);
    AIRequest plain = other;
    EXPECT_EQ(plain, other);
}
