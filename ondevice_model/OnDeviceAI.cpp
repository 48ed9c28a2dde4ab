#include "ondevice_model/OnDeviceAI.h"

#include "ondevice_model/AppleOnDeviceModel.h"

// The framework is linked weakly: on an older system, or where it is missing, none of its symbols
// may be touched, so this test stands before every use.
static bool isSupported(const FoundationModels::Platform &platform)
{
    return platform.hasFramework() && platform.operatingSystemVersion().isAtLeast(26);
}

AIAvailability OnDeviceAI::availability(const std::shared_ptr<FoundationModels::Platform> &platform)
{
    if (!isSupported(*platform))
        return AIAvailability::unavailable(AIUnavailableReason::OlderMacOS);
    return AppleOnDeviceModel(platform).availability();
}

std::shared_ptr<AIModel> OnDeviceAI::model(const std::shared_ptr<FoundationModels::Platform> &platform)
{
    if (!isSupported(*platform))
        return nullptr;
    auto adapter = std::make_shared<AppleOnDeviceModel>(platform);
    if (!adapter->availability().isAvailable())
        return nullptr;
    return adapter;
}

std::shared_ptr<AIModel> OnDeviceAI::appleModel(const std::shared_ptr<FoundationModels::Platform> &platform)
{
    if (!isSupported(*platform))
        return nullptr;
    return std::make_shared<AppleOnDeviceModel>(platform);
}
