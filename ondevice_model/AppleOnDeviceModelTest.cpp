/*
 * Runs the adapter and the OnDeviceAI entry points against a scripted platform, so that no real
 * model is needed. A test sets the platform's version, availability and replies, passes it in as a
 * shared pointer, and afterwards compares both the result and the platform's log. Because the test
 * keeps its own pointer, it can change the platform between calls and see whether the code
 * notices. The log also shows what was not done, such as a conversation that was never made.
 */
#include "ondevice_model/AppleOnDeviceModel.h"

#include "ondevice_model/AITestSupport.h"
#include "ondevice_model/OnDeviceAI.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace FM = FoundationModels;
using Kind = AIFailure::Kind;

namespace {

// What the adapter did with the platform, in order.
struct PlatformLog {
    // The read counters let a test prove that the platform was not asked at all, which the
    // returned value alone could not show.
    int availabilityReads = 0;
    int contextSizeReads = 0;
    // Gains one entry for each makeSession call, so its length also counts the conversations,
    // those made for prewarming included.
    QStringList sessions; ///< instructions of each conversation made
    int prewarms = 0;
    // Empty until a session is asked to respond; a later request overwrites it, so it shows the
    // last one.
    std::optional<FM::GenerationOptions> options;
    // Written only by the structured overload of respond, so an empty value after a request shows
    // that the free-text overload was used.
    std::optional<FM::GenerationSchema> schema;
    bool includeSchemaInPrompt = false;
    QString prompt;
};

// A platform whose version, model availability and answers the test sets.
class ScriptedPlatform final : public FM::Platform {
public:
    // The defaults describe a system that is just new enough, has the framework and reports no
    // reason against the model, so a test changes only what it is about.
    FM::OperatingSystemVersion version{26, 0, 0};
    bool framework = true;
    FM::Availability modelAvailability;
    // Deliberately different from the adapter's fixed 4096, so a test can tell which of the two
    // numbers it received.
    qint64 modelContextSize = 8192;
    // Holds either an answer or an error; putting an error here makes the free-text request fail
    // with it.
    std::variant<QString, FM::Error> textReply = u"text answer"_s;
    std::variant<FM::GeneratedContent, FM::Error> structuredReply = FM::GeneratedContent{uR"({"kind":"Every day"})"_s};
    // Mutable because availability() and contextSize() are const and still have to count their
    // calls.
    mutable PlatformLog log;

    FM::OperatingSystemVersion operatingSystemVersion() const override { return version; }
    bool hasFramework() const override { return framework; }
    FM::Availability availability() const override
    {
        ++log.availabilityReads;
        return modelAvailability;
    }
    qint64 contextSize() const override
    {
        ++log.contextSizeReads;
        return modelContextSize;
    }
    std::unique_ptr<FM::LanguageModelSession> makeSession(const QString &instructions) override
    {
        // Logged when the session is made, not when it is used, so a conversation that never gets
        // a prompt is visible too.
        log.sessions.append(instructions);
        return std::make_unique<Session>(*this);
    }

private:
    // Writes into the log of the platform that made it, through a plain reference, so a session
    // must not outlive its platform. The adapter keeps to this: its sessions end within the call
    // while it still holds the platform.
    class Session final : public FM::LanguageModelSession {
    public:
        explicit Session(ScriptedPlatform &platform)
            : m_platform(platform)
        {
        }
        void prewarm(const std::optional<QString> &promptPrefix) override
        {
            // The check sits inside the fake, so it applies to whichever test causes a prewarm.
            EXPECT_EQ(promptPrefix, std::nullopt);
            ++m_platform.log.prewarms;
        }
        std::variant<QString, FM::Error> respond(const QString &prompt, const FM::GenerationOptions &options,
                                                 std::stop_token cancel) override
        {
            // Recorded before the token is looked at, so a cancelled request still leaves its
            // prompt and options in the log.
            m_platform.log.prompt = prompt;
            m_platform.log.options = options;
            // A stop requested beforehand wins over the scripted reply, even when that reply is an
            // error.
            if (cancel.stop_requested())
                return FM::CancellationError{};
            return m_platform.textReply;
        }
        std::variant<FM::GeneratedContent, FM::Error> respond(const QString &prompt, const FM::GenerationSchema &schema,
                                                              bool includeSchemaInPrompt,
                                                              const FM::GenerationOptions &options,
                                                              std::stop_token cancel) override
        {
            m_platform.log.prompt = prompt;
            m_platform.log.options = options;
            // Kept as the platform received it, so a test can compare the root node the adapter
            // built.
            m_platform.log.schema = schema;
            m_platform.log.includeSchemaInPrompt = includeSchemaInPrompt;
            if (cancel.stop_requested())
                return FM::CancellationError{};
            return m_platform.structuredReply;
        }

    private:
        ScriptedPlatform &m_platform;
    };
};

// In order: instructions, prompt, no schema, a limit of 80 tokens, greedy decoding. Tests that
// need something else copy it and change one field.
const AIRequest kTextRequest{u"Be brief."_s, u"Hello"_s, std::nullopt, 80, true};

// Both fields are optional choices, so converting it exercises the optional flag and the choice
// names together.
AISchema scheduleSchema()
{
    return AISchema::object({
        AIField(u"time"_s, AISchema::optional(AISchema::choice({u"none"_s, u"9"_s})), u"the time of day it runs at, or none"_s),
        AIField(u"kind"_s, AISchema::optional(AISchema::choice({u"Every day"_s, u"At login"_s})), u"what starts the task"_s),
    });
}

} // namespace

// Passes no scripted platform, so the outcome depends on the machine that runs the test: it passes
// only where OnDeviceAI finds no usable platform.
TEST(OnDeviceAI, thisMachineHasNoPlatformModel)
{
    EXPECT_EQ(OnDeviceAI::availability(), AIAvailability::unavailable(AIUnavailableReason::OlderMacOS));
    EXPECT_EQ(OnDeviceAI::model(), nullptr);
    EXPECT_EQ(OnDeviceAI::appleModel(), nullptr);
}

// An old version and a missing framework are separate grounds for refusal, yet both have to give
// OlderMacOS and no model.
TEST(OnDeviceAI, olderSystemsNeverTouchThePlatformModel)
{
    struct Case {
        const char *name;
        FM::OperatingSystemVersion version;
        bool framework;
    };
    // The second row lies just below the first accepted major version; the third has an accepted
    // version, so only the missing framework can refuse it.
    const Case cases[] = {
        {"macOS 15", {15, 6, 1}, true},
        {"macOS 25.9", {25, 9, 0}, true},
        {"no framework", {26, 0, 0}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto platform = std::make_shared<ScriptedPlatform>();
        platform->version = c.version;
        platform->framework = c.framework;
        EXPECT_EQ(OnDeviceAI::availability(platform), AIAvailability::unavailable(AIUnavailableReason::OlderMacOS));
        EXPECT_EQ(OnDeviceAI::model(platform), nullptr);
        EXPECT_EQ(OnDeviceAI::appleModel(platform), nullptr);
        // The refusal must come from the version and framework alone, without reading the model's
        // availability or making a conversation.
        EXPECT_EQ(platform->log.availabilityReads, 0);
        EXPECT_TRUE(platform->log.sessions.isEmpty());
    }
}

TEST(OnDeviceAI, platformAvailabilityDecidesOnNewSystems)
{
    struct Case {
        std::optional<FM::UnavailableReason> platform;
        AIAvailability availability;
    };
    // One row for each platform reason plus the available case; Other is the one that turns into
    // Unknown.
    const Case cases[] = {
        {std::nullopt, AIAvailability::available()},
        {FM::UnavailableReason::DeviceNotEligible, AIAvailability::unavailable(AIUnavailableReason::DeviceNotEligible)},
        {FM::UnavailableReason::AppleIntelligenceNotEnabled,
         AIAvailability::unavailable(AIUnavailableReason::AppleIntelligenceOff)},
        {FM::UnavailableReason::ModelNotReady, AIAvailability::unavailable(AIUnavailableReason::ModelNotReady)},
        {FM::UnavailableReason::Other, AIAvailability::unavailable(AIUnavailableReason::Unknown)},
    };
    for (const Case &c : cases) {
        // The available row has no reason to name, so it gets a fixed label in failure messages.
        SCOPED_TRACE(c.availability.reason ? AIUnavailableReasons::text(*c.availability.reason).toStdString() : "available");
        const auto platform = std::make_shared<ScriptedPlatform>();
        platform->modelAvailability = {c.platform};
        EXPECT_EQ(OnDeviceAI::availability(platform), c.availability);
        // model() gives an object exactly when the model is available, while appleModel() gives
        // one in each of these rows, whatever the availability.
        EXPECT_EQ(OnDeviceAI::model(platform) != nullptr, c.availability.isAvailable());
        EXPECT_NE(OnDeviceAI::appleModel(platform), nullptr);
    }

    // Nothing is cached: a model that becomes ready is found on the next call.
    const auto platform = std::make_shared<ScriptedPlatform>();
    // The same platform object serves both calls, so the changed availability is the only
    // difference between them.
    platform->modelAvailability = {FM::UnavailableReason::ModelNotReady};
    EXPECT_EQ(OnDeviceAI::model(platform), nullptr);
    // Empty braces clear the reason, which makes the model available.
    platform->modelAvailability = {};
    EXPECT_NE(OnDeviceAI::model(platform), nullptr);
}

TEST(AppleOnDeviceModel, unavailableModelFailsWithoutAConversation)
{
    const auto platform = std::make_shared<ScriptedPlatform>();
    platform->modelAvailability = {FM::UnavailableReason::AppleIntelligenceNotEnabled};
    // Compares the whole sentence, so rewording the user's message for this reason means changing
    // this test too.
    EXPECT_EQ(AppleOnDeviceModel(platform).respond(kTextRequest, {}),
              AIResult<QString>(AIFailure{
                  Kind::Unavailable, u"Turn on Apple Intelligence in System Settings \u203A Apple Intelligence & Siri."_s}));
    // Shows that the failure came before makeSession and not from a reply.
    EXPECT_TRUE(platform->log.sessions.isEmpty());
}

TEST(AppleOnDeviceModel, contextSizeFromSystem26Point4)
{
    const auto platform = std::make_shared<ScriptedPlatform>();
    // The highest version tried below the limit; the patch number 9 must not lift it to 26.4.
    platform->version = {26, 3, 9};
    EXPECT_EQ(AppleOnDeviceModel(platform).contextSize(), 4096);
    // Confirms that 4096 did not come from asking the platform.
    EXPECT_EQ(platform->log.contextSizeReads, 0);
    platform->version = {26, 4, 0};
    EXPECT_EQ(AppleOnDeviceModel(platform).contextSize(), 8192);
}

// Covers both ways of building the options, each with and without greedy decoding. The expected
// value is made with the factory that belongs to the row's version, so using the wrong one shows
// up as a difference.
TEST(AppleOnDeviceModel, freeTextInAFreshConversationWithTheRequestsOptions)
{
    using Options = FM::GenerationOptions;
    struct Case {
        const char *name;
        FM::OperatingSystemVersion version;
        bool greedy;
        Options options;
    };
    // Minor versions are mixed in, 26.2 and 27.1, because only the major version may decide which
    // factory is used.
    const Case cases[] = {
        {"macOS 26 greedy", {26, 0, 0}, true, Options::withSampling(FM::SamplingMode::Greedy, std::nullopt, 80)},
        {"macOS 26 sampled", {26, 2, 0}, false, Options::withSampling(std::nullopt, std::nullopt, 80)},
        {"macOS 27 greedy", {27, 0, 0}, true, Options::withSamplingMode(FM::SamplingMode::Greedy, std::nullopt, 80)},
        {"macOS 27 sampled", {27, 1, 0}, false, Options::withSamplingMode(std::nullopt, std::nullopt, 80)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto platform = std::make_shared<ScriptedPlatform>();
        platform->version = c.version;
        AIRequest request = kTextRequest;
        request.greedy = c.greedy;
        AppleOnDeviceModel model(platform);
        EXPECT_EQ(model.respond(request, {}), AIResult<QString>(u"text answer"_s));
        // The same object is asked a second time on purpose: two entries in the session list show
        // that the first conversation was not reused.
        EXPECT_EQ(model.respond(request, {}), AIResult<QString>(u"text answer"_s));
        EXPECT_EQ(platform->log.sessions, (QStringList{u"Be brief."_s, u"Be brief."_s}));
        EXPECT_EQ(platform->log.prompt, u"Hello"_s);
        EXPECT_EQ(platform->log.options, c.options);
        // Without a schema in the request, the structured overload must stay untouched.
        EXPECT_EQ(platform->log.schema, std::nullopt);
    }
}

// Checks how the schema travels: converted under the name "Answer", marked for inclusion in the
// prompt, and answered with JSON text.
TEST(AppleOnDeviceModel, structuredAnswerUsesTheSchemaNamedAnswer)
{
    const auto platform = std::make_shared<ScriptedPlatform>();
    AIRequest request = kTextRequest;
    request.schema = scheduleSchema();
    // The scripted JSON comes back unchanged; it has no "time", and the adapter adds nothing for
    // it.
    EXPECT_EQ(AppleOnDeviceModel(platform).respond(request, {}), AIResult<QString>(uR"({"kind":"Every day"})"_s));
    // An assertion that stops the test, because the checks below dereference the optional.
    ASSERT_TRUE(platform->log.schema);
    EXPECT_TRUE(platform->log.includeSchemaInPrompt);
    // The expected root comes from the same conversion function, so this proves only the name and
    // the handover. The shape of the nodes is checked by the next test.
    EXPECT_EQ(platform->log.schema->root, AppleOnDeviceModel::generationSchema(scheduleSchema(), u"Answer"_s));
}

// Compares whole trees written out by hand, so a change to the naming or to the handling of
// optionals shows here. Choice names follow the path: the field "time" gives "Answer_time", and
// the choice node adds "Choice".
TEST(AppleOnDeviceModel, generationSchemaNamesNodesAfterTheirPath)
{
    using Node = FM::DynamicGenerationSchema;
    using Property = Node::Property;
    const Node text = Node::value(Node::ValueType::Text, {});

    // The schedule question: an object of optional choices, each property optional.
    EXPECT_EQ(AppleOnDeviceModel::generationSchema(scheduleSchema(), u"Answer"_s),
              Node::object(u"Answer"_s, std::nullopt,
                           {Property(u"time"_s, u"the time of day it runs at, or none"_s,
                                     Node::choice(u"Answer_timeChoice"_s, std::nullopt, {u"none"_s, u"9"_s}), true),
                            Property(u"kind"_s, u"what starts the task"_s,
                                     Node::choice(u"Answer_kindChoice"_s, std::nullopt, {u"Every day"_s, u"At login"_s}),
                                     true)}));

    // Each field covers a different case: a list without a maximum, an optional integer with a
    // range, a list of optional items with a maximum of 3, and two plain values.
    const AISchema nested = AISchema::object({
        AIField(u"days"_s, AISchema::array(AISchema::choice({u"Mon"_s}))),
        AIField(u"count"_s, AISchema::optional(AISchema::integer(AISchema::Range{1, 31}))),
        AIField(u"list"_s, AISchema::array(AISchema::optional(AISchema::number()), 3)),
        AIField(u"flag"_s, AISchema::boolean()),
        AIField(u"note"_s, AISchema::string()),
    });
    // The optional around "count" becomes the property's flag, whereas the one around the items of
    // "list" vanishes, leaving plain Double items and a property that is not optional. The item
    // name shows only in "days", because value nodes carry no name.
    EXPECT_EQ(AppleOnDeviceModel::generationSchema(nested, u"Answer"_s),
              Node::object(u"Answer"_s, std::nullopt,
                           {Property(u"days"_s, std::nullopt,
                                     Node::array(Node::choice(u"Answer_daysItemChoice"_s, std::nullopt, {u"Mon"_s}),
                                                 std::nullopt, std::nullopt),
                                     false),
                            Property(u"count"_s, std::nullopt, Node::value(Node::ValueType::Integer, {{1, 31}}), true),
                            Property(u"list"_s, std::nullopt,
                                     Node::array(Node::value(Node::ValueType::Double, {}), std::nullopt, 3), false),
                            Property(u"flag"_s, std::nullopt, Node::value(Node::ValueType::Boolean, {}), false),
                            Property(u"note"_s, std::nullopt, text, false)}));
    // Without a range there is no guide, and the given name "N" leaves no trace in a value node.
    EXPECT_EQ(AppleOnDeviceModel::generationSchema(AISchema::integer(), u"N"_s), Node::value(Node::ValueType::Integer, {}));
}

TEST(AppleOnDeviceModel, schemaThePlatformRejectsFailsTheCall)
{
    const auto platform = std::make_shared<ScriptedPlatform>();
    AIRequest request = kTextRequest;
    // A choice without options converts without complaint; it is the platform's schema
    // construction that refuses it.
    request.schema = AISchema::object({AIField(u"kind"_s, AISchema::choice({}))});
    // The description starts with neither known word and the type name does not hold
    // "ParsingError", so the failure ends as Error with the type name in front.
    EXPECT_EQ(AppleOnDeviceModel(platform).respond(request, {}),
              AIResult<QString>(AIFailure{Kind::Error, u"FoundationModels.GenerationSchema.SchemaError: "
                                                       u"emptyTypeChoices: Answer_kindChoice offers nothing to choose"_s}));
}

TEST(AppleOnDeviceModel, platformErrorsAreClassified)
{
    using Generation = FM::GenerationError::Case;
    using LanguageModel = FM::LanguageModelError::Case;
    const FM::OperatingSystemVersion macOS26{26, 0, 0};
    const FM::OperatingSystemVersion macOS27{27, 0, 0};
    // With 230 plain letters, 30 more than the limit, the cut is visible, and the first 200
    // characters are also the first 200 graphemes.
    const QString longText = QString(u'd').repeated(230);
    struct Case {
        const char *name;
        FM::Error error;
        FM::OperatingSystemVersion system;
        AIFailure failure;
    };
    // Rows for GenerationError come first, then LanguageModelError on macOS 27, then the cases
    // told apart by text or type name. The same Timeout error appears under both systems: on 27 it
    // keeps its kind, on 26 it becomes Error with its type name in front.
    const Case cases[] = {
        {"cancelled", FM::CancellationError{}, macOS26, AIFailure::cancelled()},
        {"context", FM::GenerationError{Generation::ExceededContextWindowSize, u"too long"_s}, macOS26,
         {Kind::Context, u"too long"_s}},
        {"assets", FM::GenerationError{Generation::AssetsUnavailable, u"a"_s}, macOS26, {Kind::Unavailable, u"a"_s}},
        {"guardrail", FM::GenerationError{Generation::GuardrailViolation, u"g"_s}, macOS26, {Kind::Guardrail, u"g"_s}},
        {"language", FM::GenerationError{Generation::UnsupportedLanguageOrLocale, u"l"_s}, macOS26,
         {Kind::Language, u"l"_s}},
        {"decoding", FM::GenerationError{Generation::DecodingFailure, u"d"_s}, macOS26, {Kind::Decoding, u"d"_s}},
        {"rate limited", FM::GenerationError{Generation::RateLimited, u"r"_s}, macOS26, {Kind::RateLimited, u"r"_s}},
        {"concurrent", FM::GenerationError{Generation::ConcurrentRequests, u"c"_s}, macOS26, {Kind::RateLimited, u"c"_s}},
        {"refusal", FM::GenerationError{Generation::Refusal, u"no"_s}, macOS26, {Kind::Refusal, u"no"_s}},
        {"unknown case", FM::GenerationError{Generation::Other, u"new"_s}, macOS26, {Kind::Error, u"new"_s}},
        {"message cut", FM::GenerationError{Generation::Refusal, longText}, macOS26, {Kind::Refusal, longText.left(200)}},
        {"27 context", FM::LanguageModelError{LanguageModel::ContextSizeExceeded, u"c"_s}, macOS27, {Kind::Context, u"c"_s}},
        {"27 rate", FM::LanguageModelError{LanguageModel::RateLimited, u"r"_s}, macOS27, {Kind::RateLimited, u"r"_s}},
        {"27 guardrail", FM::LanguageModelError{LanguageModel::GuardrailViolation, u"g"_s}, macOS27,
         {Kind::Guardrail, u"g"_s}},
        {"27 refusal", FM::LanguageModelError{LanguageModel::Refusal, u"n"_s}, macOS27, {Kind::Refusal, u"n"_s}},
        {"27 language", FM::LanguageModelError{LanguageModel::UnsupportedLanguageOrLocale, u"l"_s}, macOS27,
         {Kind::Language, u"l"_s}},
        {"27 timeout", FM::LanguageModelError{LanguageModel::Timeout, u"t"_s}, macOS27, {Kind::Timeout, u"t"_s}},
        {"27 unknown case", FM::LanguageModelError{LanguageModel::Other, u"o"_s}, macOS27, {Kind::Error, u"o"_s}},
        {"newer error type on 26", FM::LanguageModelError{LanguageModel::Timeout, u"t"_s}, macOS26,
         {Kind::Error, u"FoundationModels.LanguageModelError: t"_s}},
        {"assets by text", FM::OtherError{u"X.Y"_s, u"assetsUnavailable(model)"_s}, macOS26,
         {Kind::Unavailable, u"assetsUnavailable(model)"_s}},
        {"busy by text", FM::OtherError{u"X.Y"_s, u"concurrentRequests"_s}, macOS26,
         {Kind::RateLimited, u"concurrentRequests"_s}},
        {"parsing", FM::OtherError{u"FoundationModels.GeneratedContent.ParsingError"_s, u"bad"_s}, macOS26,
         {Kind::Decoding, u"bad"_s}},
        {"anything else", FM::OtherError{u"Foundation.URLError"_s, u"offline"_s}, macOS26,
         {Kind::Error, u"Foundation.URLError: offline"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AppleOnDeviceModel::failure(c.error, c.system), c.failure);
    }

    // Errors of the conversation go through the same classification.
    const auto platform = std::make_shared<ScriptedPlatform>();
    // The table calls failure() directly; this goes through respond() to show that a reply's error
    // takes the same path.
    platform->textReply = FM::GenerationError{Generation::GuardrailViolation, u"unsafe"_s};
    EXPECT_EQ(AppleOnDeviceModel(platform).respond(kTextRequest, {}), AIResult<QString>(AIFailure{Kind::Guardrail, u"unsafe"_s}));
    std::stop_source cancel;
    // Stopped before the call, so the scripted session answers with a cancellation although the
    // guardrail error is still set, and the adapter turns it into Cancelled.
    cancel.request_stop();
    EXPECT_EQ(AppleOnDeviceModel(platform).respond(kTextRequest, cancel.get_token()), AIResult<QString>(AIFailure::cancelled()));
}

// No prompt is sent here; the one logged conversation comes from prewarm itself.
TEST(AppleOnDeviceModel, prewarmMakesAConversationWithTheInstructions)
{
    const auto platform = std::make_shared<ScriptedPlatform>();
    AppleOnDeviceModel(platform).prewarm(u"Pick phrases."_s);
    EXPECT_EQ(platform->log.sessions, QStringList{u"Pick phrases."_s});
    EXPECT_EQ(platform->log.prewarms, 1);
}
