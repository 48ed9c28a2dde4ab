/*
 * Tells whether a task carries conditions and words them for display, going by presence and not
 * value, so an idle time of 0 still counts as a condition.
 */
#include "tasks/TaskConditions.h"

bool TaskConditions::isEmpty() const
{
    return !acPower && !network && !idleMinutes && !window;
}

QStringList TaskConditions::summary() const
{
    QStringList lines;
    if (acPower)
        lines.append(QStringLiteral("Only on AC power"));
    if (network)
        lines.append(QStringLiteral("Only when a network is reachable"));
    if (idleMinutes) {
        // 1 gives "1 minute", while 0 or 30 gives "minutes".
        lines.append(QStringLiteral("Only when the Mac has been idle ") + QString::number(*idleMinutes)
                     + (*idleMinutes == 1 ? QStringLiteral(" minute") : QStringLiteral(" minutes")));
    }
    if (window)
        lines.append(QStringLiteral("Only ") + window->summary());
    return lines;
}
