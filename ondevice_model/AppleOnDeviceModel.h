#pragma once
/// The AIModel over the platform's on-device language model (macOS 26 and later). Each request gets
/// a fresh conversation with the default model and its instructions, answered as free text or as
/// JSON constrained by a platform schema built from the request's AISchema; every platform error
/// becomes an AIFailure. Holds nothing but the platform it talks to; created only by OnDeviceAI,
/// after the system has been found new enough.
///
/// Example: AppleOnDeviceModel::generationSchema(AISchema::choice({u"a"_s}), u"Answer"_s) is the
/// choice node named "AnswerChoice".

#include "ondevice_model/AIModel.h"
#include "platform/foundation_models/FoundationModels.h"

#include <memory>

class AppleOnDeviceModel final : public AIModel {
public:
    explicit AppleOnDeviceModel(std::shared_ptr<FoundationModels::Platform> platform);

    /// The default model's availability: DeviceNotEligible, AppleIntelligenceOff, ModelNotReady or
    /// Unknown for any other platform reason (never OlderMacOS or TurnedOff).
    AIAvailability availability() const override;

    /// The platform model's context size from macOS 26.4, 4096 before.
    qint64 contextSize() const override;

    /// An unavailable model fails with Unavailable and its reason's sentence before any
    /// conversation is made. Otherwise one new conversation answers with the request's token limit
    /// and greedy decoding when asked (no sampling mode at all otherwise); with a schema, the root
    /// node is named "Answer", the schema goes into the prompt, and the answer is the generated
    /// content's JSON text.
    AIResult<QString> respond(const AIRequest &request, std::stop_token cancel) override;

    /// Makes a conversation with these instructions and asks it to prepare, without a prompt prefix.
    void prewarm(const QString &instructions) override;

    /// The platform schema node for `schema`, named after `name`: a choice becomes the node
    /// name + "Choice"; a list's items are named name + "Item" (no minimum; the maximum only when
    /// given); an object is the node `name` whose field f is named name + "_" + f, optional exactly
    /// when the field's schema is optional (that one level is dropped; optional elsewhere is
    /// dropped too); an integer carries its range as a guide.
    static FoundationModels::DynamicGenerationSchema generationSchema(const AISchema &schema, const QString &name);

    /// The one classification of platform errors: cancellation gives Cancelled with an empty
    /// message; everything else carries the error's description cut to 200 characters, the kind
    /// taken from its case (macOS 27's own error type only on macOS 27 and later), from the
    /// description's start ("assetsUnavailable", "concurrentRequests") or from a type name holding
    /// "ParsingError"; any other error is Error with "<type name>: <description>".
    static AIFailure failure(const FoundationModels::Error &error, const FoundationModels::OperatingSystemVersion &system);

private:
    std::shared_ptr<FoundationModels::Platform> m_platform;
};
