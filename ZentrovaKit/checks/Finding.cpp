/*
 * Checks the range before casting a raw integer, since the cast itself refuses nothing.
 */
#include "checks/Finding.h"

std::optional<Finding::Severity> Finding::severityFromRaw(int raw)
{
    if (raw < static_cast<int>(Severity::Problem) || raw > static_cast<int>(Severity::Ok))
        return std::nullopt;
    return static_cast<Severity>(raw);
}
