#pragma once
/// A job row's status, worst first: sorting by the raw value (0 to 5) puts broken jobs on top.
///
/// Example: RowStatuses::fromRaw(3) gives RowStatus::Off; 6 gives nothing.

#include <optional>

enum class RowStatus { Broken = 0, Failed = 1, NotLoaded = 2, Off = 3, Running = 4, Ready = 5 };

namespace RowStatuses {

/// The status of a raw value 0 to 5; nothing for any other number.
inline std::optional<RowStatus> fromRaw(int raw)
{
    if (raw < 0 || raw > 5)
        return std::nullopt;
    return RowStatus(raw);
}

} // namespace RowStatuses
