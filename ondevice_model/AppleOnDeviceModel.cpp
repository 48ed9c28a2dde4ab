/*
 * Translates between the program's own requests and the platform's on-device language model. A
 * request is turned away early when the model is unavailable; otherwise its options and schema are
 * converted, a conversation is made for it, and the reply comes back as plain text or JSON text.
 * Errors from building the schema and from both kinds of reply go through one classification,
 * which looks at the error's type first and falls back to its text. Availability and system
 * version are read again on each call, since the object keeps only the shared platform.
 */
#include "ondevice_model/AppleOnDeviceModel.h"

#include "text/Text.h"

using namespace Qt::StringLiterals;

using namespace FoundationModels;

AppleOnDeviceModel::AppleOnDeviceModel(std::shared_ptr<Platform> platform)
    : m_platform(std::move(platform))
{
}

AIAvailability AppleOnDeviceModel::availability() const
{
    // Asked again on each call and not kept, so a model that becomes ready later is noticed
    // without making a new object.
    const Availability platform = m_platform->availability();
    if (!platform.unavailableReason)
        return AIAvailability::available();
    switch (*platform.unavailableReason) {
    case UnavailableReason::DeviceNotEligible:
        return AIAvailability::unavailable(AIUnavailableReason::DeviceNotEligible);
    case UnavailableReason::AppleIntelligenceNotEnabled:
        return AIAvailability::unavailable(AIUnavailableReason::AppleIntelligenceOff);
    case UnavailableReason::ModelNotReady:
        return AIAvailability::unavailable(AIUnavailableReason::ModelNotReady);
    // Leaves the switch to share the Unknown result below, which also catches a value that no case
    // names.
    case UnavailableReason::Other:
        break;
    }
    return AIAvailability::unavailable(AIUnavailableReason::Unknown);
}

qint64 AppleOnDeviceModel::contextSize() const
{
    // The model reports its window only from 26.4; earlier systems all have this one.
    if (!m_platform->operatingSystemVersion().isAtLeast(26, 4))
        return 4096;
    // Asked only from 26.4 on: 26.3.9 still gets the fixed 4096, 26.4.0 gets the platform's
    // number.
    return m_platform->contextSize();
}

AIResult<QString> AppleOnDeviceModel::respond(const AIRequest &request, std::stop_token cancel)
{
    const AIAvailability available = availability();
    // Checked before anything is converted, so an unavailable model costs neither a schema nor a
    // session.
    if (available.reason)
        return AIFailure{AIFailure::Kind::Unavailable, AIUnavailableReasons::message(*available.reason)};

    // Read once, so the form of the options and the classification of errors go by the same
    // version throughout the call.
    const OperatingSystemVersion system = m_platform->operatingSystemVersion();
    const std::optional<SamplingMode> sampling =
        request.greedy ? std::optional<SamplingMode>(SamplingMode::Greedy) : std::nullopt;
    // macOS 27 renamed the initializer's sampling argument; the settings are the same.
    const GenerationOptions options = system.isAtLeast(27)
        ? GenerationOptions::withSamplingMode(sampling, std::nullopt, request.maxTokens)
        : GenerationOptions::withSampling(sampling, std::nullopt, request.maxTokens);

    std::optional<GenerationSchema> schema;
    if (request.schema) {
        // The root name starts the name of the nested nodes: a choice in the field "kind" becomes
        // "Answer_kindChoice". The platform can reject a schema here, for instance a choice with
        // no options, and the call then ends before a session exists.
        auto made = GenerationSchema::make(generationSchema(*request.schema, QStringLiteral("Answer")), {});
        if (const auto *error = std::get_if<Error>(&made))
            return failure(*error, system);
        // The error is ruled out by now, so the get finds a schema; `made` is not const so that it
        // can be moved out.
        schema = std::get<GenerationSchema>(std::move(made));
    }

    // Owned by this call alone and destroyed when it returns, so no earlier prompt or answer
    // reaches the next request.
    const std::unique_ptr<LanguageModelSession> session = m_platform->makeSession(request.instructions);
    if (!schema) {
        const auto reply = session->respond(request.prompt, options, std::move(cancel));
        if (const auto *error = std::get_if<Error>(&reply))
            return failure(*error, system);
        return std::get<QString>(reply);
    }
    // This overload answers with generated content instead of a string. The token may be moved
    // here as well as above because only one of the two calls runs.
    const auto reply = session->respond(request.prompt, *schema, /*includeSchemaInPrompt=*/true, options,
                                        std::move(cancel));
    if (const auto *error = std::get_if<Error>(&reply))
        return failure(*error, system);
    return std::get<GeneratedContent>(reply).jsonString;
}

void AppleOnDeviceModel::prewarm(const QString &instructions)
{
    // The session is a temporary that ends with this statement; respond() makes its own.
    m_platform->makeSession(instructions)->prewarm(std::nullopt);
}

// Walks the schema recursively and lengthens the name at each step: a list of choices in the field
// "days" goes from "Answer" through "Answer_days" and "Answer_daysItem" to
// "Answer_daysItemChoice". The inner schema of a list or an optional is dereferenced unchecked, so
// it must be set.
DynamicGenerationSchema AppleOnDeviceModel::generationSchema(const AISchema &schema, const QString &name)
{
    switch (schema.kind) {
    case AISchema::Kind::Choice:
        return DynamicGenerationSchema::choice(name + u"Choice"_s, std::nullopt, schema.choices);
    case AISchema::Kind::Array:
        return DynamicGenerationSchema::array(generationSchema(*schema.inner, name + u"Item"_s), std::nullopt, schema.max);
    case AISchema::Kind::Object: {
        std::vector<DynamicGenerationSchema::Property> properties;
        for (const AIField &field : schema.fields) {
            // Optionality moves from the field's schema to the property's flag, so the inner
            // schema is what gets converted.
            const bool isOptional = field.schema.kind == AISchema::Kind::Optional;
            const AISchema &value = isOptional ? *field.schema.inner : field.schema;
            properties.emplace_back(field.name, field.description, generationSchema(value, name + u'_' + field.name),
                                    isOptional);
        }
        return DynamicGenerationSchema::object(name, std::nullopt, std::move(properties));
    }
    // Reached for an optional that is not directly a field, such as a list item. There is no flag
    // to carry it there, so a list of optional numbers becomes a list of numbers.
    case AISchema::Kind::Optional:
        return generationSchema(*schema.inner, name);
    case AISchema::Kind::Integer: {
        QList<DynamicGenerationSchema::Guide> guides;
        // A range of 1 to 31 gives the single guide {1, 31}; without a range the list stays empty.
        if (schema.range)
            guides.append({schema.range->lower, schema.range->upper});
        return DynamicGenerationSchema::value(DynamicGenerationSchema::ValueType::Integer, guides);
    }
    case AISchema::Kind::String:
        return DynamicGenerationSchema::value(DynamicGenerationSchema::ValueType::Text, {});
    case AISchema::Kind::Number:
        return DynamicGenerationSchema::value(DynamicGenerationSchema::ValueType::Double, {});
    case AISchema::Kind::Bool:
        return DynamicGenerationSchema::value(DynamicGenerationSchema::ValueType::Boolean, {});
    }
    return DynamicGenerationSchema::value(DynamicGenerationSchema::ValueType::Text, {});
}

static AIFailure::Kind kindOf(LanguageModelError::Case errorCase)
{
    switch (errorCase) {
    case LanguageModelError::Case::ContextSizeExceeded:
        return AIFailure::Kind::Context;
    case LanguageModelError::Case::RateLimited:
        return AIFailure::Kind::RateLimited;
    case LanguageModelError::Case::GuardrailViolation:
        return AIFailure::Kind::Guardrail;
    case LanguageModelError::Case::Refusal:
        return AIFailure::Kind::Refusal;
    case LanguageModelError::Case::UnsupportedLanguageOrLocale:
        return AIFailure::Kind::Language;
    case LanguageModelError::Case::Timeout:
        return AIFailure::Kind::Timeout;
    case LanguageModelError::Case::Other:
        break;
    }
    return AIFailure::Kind::Error;
}

static AIFailure::Kind kindOf(GenerationError::Case errorCase)
{
    switch (errorCase) {
    case GenerationError::Case::ExceededContextWindowSize:
        return AIFailure::Kind::Context;
    case GenerationError::Case::AssetsUnavailable:
        return AIFailure::Kind::Unavailable;
    case GenerationError::Case::GuardrailViolation:
        return AIFailure::Kind::Guardrail;
    case GenerationError::Case::UnsupportedLanguageOrLocale:
        return AIFailure::Kind::Language;
    case GenerationError::Case::DecodingFailure:
        return AIFailure::Kind::Decoding;
    // Both mean that the model is busy for now, so callers see one kind.
    case GenerationError::Case::RateLimited:
    case GenerationError::Case::ConcurrentRequests:
        return AIFailure::Kind::RateLimited;
    case GenerationError::Case::Refusal:
        return AIFailure::Kind::Refusal;
    case GenerationError::Case::Other:
        break;
    }
    return AIFailure::Kind::Error;
}

AIFailure AppleOnDeviceModel::failure(const Error &error, const OperatingSystemVersion &system)
{
    // Must come before the std::get of OtherError further down, which would throw for a
    // cancellation.
    if (std::holds_alternative<CancellationError>(error))
        return AIFailure::cancelled();
    // Only the description is cut; a type name put in front of it at the end comes on top of the
    // 200.
    const QString message = Text::graphemePrefix(describe(error), 200);
    // The newer error type exists only from macOS 27; an older system never reports one.
    if (const auto *languageModel = std::get_if<LanguageModelError>(&error); languageModel && system.isAtLeast(27))
        return {kindOf(languageModel->errorCase), message};
    if (const auto *generation = std::get_if<GenerationError>(&error))
        return {kindOf(generation->errorCase), message};

    // Errors of other types are known only by their text and type name.
    const QString typeName = std::holds_alternative<LanguageModelError>(error)
        ? QStringLiteral("FoundationModels.LanguageModelError")
        : std::get<OtherError>(error).typeName;
    // Compares only the start, so details after the word, as in "assetsUnavailable(model)", do not
    // matter.
    if (message.startsWith(u"assetsUnavailable"))
        return {AIFailure::Kind::Unavailable, message};
    if (message.startsWith(u"concurrentRequests"))
        return {AIFailure::Kind::RateLimited, message};
    if (typeName.contains(u"ParsingError"))
        return {AIFailure::Kind::Decoding, message};
    return {AIFailure::Kind::Error, typeName + u": "_s + message};
}
