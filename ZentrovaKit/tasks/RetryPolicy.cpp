/*
 * Words a retry policy as one phrase, with a singular "time" for a count of 1 and no upper limit
 * applied.
 */
#include "tasks/RetryPolicy.h"

#include "launchd/Words.h"

std::optional<QString> RetryPolicy::summary() const
{
    if (count <= 0)
        return std::nullopt;
    return QStringLiteral("If it fails, try again up to ") + QString::number(count)
        + (count == 1 ? QStringLiteral(" time") : QStringLiteral(" times")) + QStringLiteral(", ")
        + Words::duration(double(delaySeconds)) + QStringLiteral(" apart");
}
