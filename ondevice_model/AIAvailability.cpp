/*
 * The whole state is one optional reason: none means available, and gating adds TurnedOff only
 * where no reason is set yet.
 */
#include "ondevice_model/AIAvailability.h"

AIAvailability AIAvailability::available()
{
    return {};
}

AIAvailability AIAvailability::unavailable(AIUnavailableReason reason)
{
    return {reason};
}

bool AIAvailability::isAvailable() const
{
    return !reason.has_value();
}

AIAvailability AIAvailability::gated(bool enabled) const
{
    if (enabled || reason)
        return *this;
    return unavailable(AIUnavailableReason::TurnedOff);
}
