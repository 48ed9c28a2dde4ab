#pragma once
/// Why a language model cannot be used, each reason with the sentence the user reads.
///
/// Example: AIUnavailableReasons::message(AIUnavailableReason::TurnedOff) gives
/// "Turned off in Settings."; AIUnavailableReasons::fromText(u"modelNotReady") gives ModelNotReady.

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

enum class AIUnavailableReason {
    OlderMacOS,           ///< "olderMacOS": the system is older than macOS 26
    DeviceNotEligible,    ///< "deviceNotEligible": the hardware cannot run the platform model
    AppleIntelligenceOff, ///< "appleIntelligenceOff": the platform feature is switched off
    ModelNotReady,        ///< "modelNotReady": the model is not yet on the machine
    TurnedOff,            ///< "turnedOff": switched off in this program's own settings
    Unknown,              ///< "unknown": any other reason the platform gives
};

namespace AIUnavailableReasons {

/// Every reason, in declaration order.
const QList<AIUnavailableReason> &all();

/// The user's sentence for the reason.
QString message(AIUnavailableReason reason);

/// True when the user can still make the model usable on this Mac (Apple Intelligence off, model
/// not ready, turned off here).
bool isFixable(AIUnavailableReason reason);

/// The stored form ("olderMacOS", "modelNotReady" ...), also its JSON string.
QString text(AIUnavailableReason reason);

/// The reason whose stored form equals `text` exactly (case-sensitive); nothing for any other text.
std::optional<AIUnavailableReason> fromText(QStringView text);

} // namespace AIUnavailableReasons
