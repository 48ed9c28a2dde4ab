#include "tasks/IdleTracker.h"

#include <optional>

// The rule's threshold in seconds, or nothing when it does not fit in 64 bits.
static std::optional<qint64> thresholdSeconds(const EventRule &rule)
{
    const qint64 minutes = rule.idleMinutes ? std::max<qint64>(*rule.idleMinutes, 1) : 10;
    qint64 seconds = 0;
    if (__builtin_mul_overflow(minutes, 60, &seconds))
        return std::nullopt;
    return seconds;
}

QStringList IdleTracker::due(const QList<EventRule> &rules, double idleSeconds)
{
    QStringList start;
    for (const EventRule &rule : rules) {
        if (rule.event != AgentEvent::Idle)
            continue;
        const std::optional<qint64> threshold = thresholdSeconds(rule);
        // A NaN idle time compares false and so counts as below the threshold.
        if (threshold && idleSeconds >= double(*threshold)) {
            if (!fired.contains(rule.label)) {
                fired.insert(rule.label);
                start.append(rule.label);
            }
        } else {
            fired.remove(rule.label);
        }
    }
    return start;
}
