#pragma once
/// The entry point to the platform's on-device model: whether it can be used on this Mac, and the
/// model itself only when it can. Nothing is cached; every call asks again. On a system older than
/// macOS 26, or one without the platform's model framework (this machine), the model is
/// unavailable for OlderMacOS and the platform model is not touched.
///
/// Example:
///     if (const auto model = OnDeviceAI::model()) ScheduleAsker asker(model, std::chrono::seconds(15));
///     else showSentence(AIUnavailableReasons::message(*OnDeviceAI::availability().reason));

#include "ondevice_model/AIAvailability.h"
#include "ondevice_model/AIModel.h"
#include "platform/foundation_models/FoundationModels.h"

#include <memory>

namespace OnDeviceAI {

/// Unavailable for OlderMacOS before macOS 26 or without the framework; otherwise the platform
/// model's own availability (never TurnedOff).
AIAvailability availability(const std::shared_ptr<FoundationModels::Platform> &platform = FoundationModels::Platform::current());

/// The platform model when the system is new enough and the model is available now; otherwise none.
std::shared_ptr<AIModel> model(const std::shared_ptr<FoundationModels::Platform> &platform = FoundationModels::Platform::current());

/// The platform model on a system new enough for it, whatever its availability; otherwise none.
std::shared_ptr<AIModel> appleModel(const std::shared_ptr<FoundationModels::Platform> &platform = FoundationModels::Platform::current());

} // namespace OnDeviceAI
