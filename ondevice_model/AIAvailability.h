#pragma once
/// Whether a language model can answer now, and if not, why.
///
/// Example: AIAvailability::available().gated(/*enabled=*/false) equals
/// AIAvailability::unavailable(AIUnavailableReason::TurnedOff).

#include "ondevice_model/AIUnavailableReason.h"

#include <optional>

struct AIAvailability {
    /// Absent when the model is available.
    std::optional<AIUnavailableReason> reason;

    static AIAvailability available();
    static AIAvailability unavailable(AIUnavailableReason reason);

    bool isAvailable() const;

    /// With `enabled` false, `available` becomes unavailable for TurnedOff; an unavailable value
    /// keeps its own reason. With `enabled` true the value is returned unchanged.
    AIAvailability gated(bool enabled) const;

    bool operator==(const AIAvailability &) const = default;
};
